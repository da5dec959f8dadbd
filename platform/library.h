// The partner's machine-identifier library: loading it by path, finding its
// exports and calling them. One Windows call per function; what to do with
// the results is the logic's business.
#pragma once

#include <cstdint>

#include "platform/owner.h"
#include "platform/text.h"

namespace ombrix::platform {

using ModuleHandle = std::uintptr_t;
// An export's address; 0 when the module lacks it.
using ExportAddress = std::uintptr_t;

class MachineIdModule {
 public:
  virtual ~MachineIdModule() = default;

  // Loads the library at the full `path`, its own imports taken beside it
  // and from the system directory: 0 on failure.
  virtual ModuleHandle Load(const Text& path) = 0;
  // GetProcAddress by ASCII name: 0 when missing.
  virtual ExportAddress Export(ModuleHandle module, const char* name) = 0;
  // FreeLibrary of a module Load gave.
  virtual void Free(ModuleHandle module) = 0;

  // Calls "KezRLInitialization" at `entry` with the three texts (null
  // terminated) and five null arguments: its status, negative on failure.
  virtual std::int32_t CallInitialization(ExportAddress entry, const Text& database_path,
                                          const Text& product_word,
                                          const Text& product_version) = 0;
  // Calls "KezRLGetMachineId" at `entry` with the address of a pointer that
  // starts as null. On a status of 0 or more, *id receives a copy of the text
  // the pointer designates (empty when the library left it null).
  virtual std::int32_t CallGetMachineId(ExportAddress entry, Text* id) = 0;
  // Calls "KezRLDestroy" at `entry`; its result means nothing.
  virtual void CallDestroy(ExportAddress entry) = 0;
};

// Owns a loaded module.
class LoadedModule : public Owner<MachineIdModule, ModuleHandle, &MachineIdModule::Free> {
 public:
  using Owner::Owner;

  // False when LoadLibraryW fails.
  bool Load(const Text& path) {
    *Receive() = capability().Load(path);
    return IsSet();
  }
  ExportAddress Export(const char* name) const { return capability().Export(get(), name); }
};

}  // namespace ombrix::platform
