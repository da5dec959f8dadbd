// The machine-identifier library through LoadLibraryW and its exports.
#pragma once

#include "platform/library.h"

namespace ombrix::win32 {

class Win32MachineIdModule : public platform::MachineIdModule {
 public:
  platform::ModuleHandle Load(const Text& path) override;
  platform::ExportAddress Export(platform::ModuleHandle module, const char* name) override;
  void Free(platform::ModuleHandle module) override;
  std::int32_t CallInitialization(platform::ExportAddress entry, const Text& database_path,
                                  const Text& product_word, const Text& product_version) override;
  std::int32_t CallGetMachineId(platform::ExportAddress entry, Text* id) override;
  void CallDestroy(platform::ExportAddress entry) override;
};

}  // namespace ombrix::win32
