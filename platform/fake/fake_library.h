// An in-memory machine-identifier library: tests choose whether it loads,
// which exports it has, what its calls answer, and read what was asked.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/library.h"

namespace ombrix::fake {

class FakeMachineIdModule : public platform::MachineIdModule {
 public:
  struct Initialization {
    Text database_path;
    Text product_word;
    Text product_version;
  };

  // Set up by tests.
  bool load_fails = false;
  std::set<std::string> missing_exports;
  std::int32_t initialization_status = 0;
  std::int32_t get_machine_id_status = 0;
  // nullopt: the library reports success but leaves the pointer null.
  std::optional<Text> machine_id = Text(u"5b2c0e8f14d3a9c7e61f0b2d4c8a7e93");

  // Read by tests.
  std::vector<Text> loaded_paths;
  int loaded_now = 0;
  int frees = 0;
  std::vector<Initialization> initializations;
  int get_machine_id_calls = 0;
  int destroy_calls = 0;

  platform::ModuleHandle Load(const Text& path) override;
  platform::ExportAddress Export(platform::ModuleHandle module, const char* name) override;
  void Free(platform::ModuleHandle module) override;
  std::int32_t CallInitialization(platform::ExportAddress entry, const Text& database_path,
                                  const Text& product_word, const Text& product_version) override;
  std::int32_t CallGetMachineId(platform::ExportAddress entry, Text* id) override;
  void CallDestroy(platform::ExportAddress entry) override;

 private:
  // Throws when `entry` is not the named export of a module that is loaded.
  void CheckEntry(platform::ExportAddress entry, const char* name) const;

  std::set<platform::ModuleHandle> modules_;
  platform::ModuleHandle next_handle_ = 0x10000000;
};

}  // namespace ombrix::fake
