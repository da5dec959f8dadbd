#include "platform/fake/fake_library.h"

#include <cstring>
#include <stdexcept>

namespace ombrix::fake {

namespace {

constexpr const char* kExportNames[] = {"KezRLInitialization", "KezRLGetMachineId", "KezRLDestroy"};

// Each export of a module gets its own address: the module's handle plus the
// export's position, so a call through a wrong or stale address is caught.
platform::ExportAddress AddressOf(platform::ModuleHandle module, const char* name) {
  for (std::size_t i = 0; i < std::size(kExportNames); ++i) {
    if (std::strcmp(kExportNames[i], name) == 0) return module + 0x10 * (i + 1);
  }
  return 0;
}

}  // namespace

platform::ModuleHandle FakeMachineIdModule::Load(const Text& path) {
  loaded_paths.push_back(path);
  if (load_fails) return 0;
  const platform::ModuleHandle module = next_handle_;
  next_handle_ += 0x1000;
  modules_.insert(module);
  ++loaded_now;
  return module;
}

platform::ExportAddress FakeMachineIdModule::Export(platform::ModuleHandle module,
                                                    const char* name) {
  if (modules_.count(module) == 0 || missing_exports.count(name) != 0) return 0;
  return AddressOf(module, name);
}

void FakeMachineIdModule::Free(platform::ModuleHandle module) {
  if (modules_.erase(module) == 0) throw std::logic_error("FreeLibrary of a module not loaded");
  --loaded_now;
  ++frees;
}

void FakeMachineIdModule::CheckEntry(platform::ExportAddress entry, const char* name) const {
  for (platform::ModuleHandle module : modules_) {
    if (missing_exports.count(name) == 0 && AddressOf(module, name) == entry) return;
  }
  throw std::logic_error(std::string("call through an address that is not ") + name);
}

std::int32_t FakeMachineIdModule::CallInitialization(platform::ExportAddress entry,
                                                     const Text& database_path,
                                                     const Text& product_word,
                                                     const Text& product_version) {
  CheckEntry(entry, "KezRLInitialization");
  initializations.push_back({database_path, product_word, product_version});
  return initialization_status;
}

std::int32_t FakeMachineIdModule::CallGetMachineId(platform::ExportAddress entry, Text* id) {
  CheckEntry(entry, "KezRLGetMachineId");
  ++get_machine_id_calls;
  if (get_machine_id_status >= 0) *id = machine_id.value_or(Text());
  return get_machine_id_status;
}

void FakeMachineIdModule::CallDestroy(platform::ExportAddress entry) {
  CheckEntry(entry, "KezRLDestroy");
  ++destroy_calls;
}

}  // namespace ombrix::fake
