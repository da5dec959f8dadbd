// The machine-identifier library, loaded by its full path, and its exports.
#pragma once

#include "platform/library.h"

namespace ombrix::platform::win32 {

class Win32MachineIdModule : public MachineIdModule {
 public:
  ModuleHandle Load(const Text& path) override;
  ExportAddress Export(ModuleHandle module, const char* name) override;
  void Free(ModuleHandle module) override;
  std::int32_t CallInitialization(ExportAddress entry, const Text& database_path,
                                  const Text& product_word, const Text& product_version) override;
  std::int32_t CallGetMachineId(ExportAddress entry, Text* id) override;
  void CallDestroy(ExportAddress entry) override;
};

}  // namespace ombrix::platform::win32
