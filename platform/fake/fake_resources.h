// The executable's resources as a test sets them up.
#pragma once

#include <map>

#include "platform/error_codes.h"
#include "platform/resources.h"

namespace ombrix::fake {

class FakeResources : public platform::Resources {
 public:
  void Add(const Text& name, Bytes data) { rcdata_[name] = {std::move(data), 0}; }
  // The resource exists by name but loading it fails with this last error (0 allowed).
  void AddFailing(const Text& name, std::uint32_t last_error) {
    rcdata_[name] = {{}, last_error + 1};
  }
  void Remove(const Text& name) { rcdata_.erase(name); }
  void AddString(std::uint32_t id, const Text& text) { strings_[id] = text; }

  std::uint32_t FindRcData(const Text& name, platform::ResourceData* data) override;
  std::vector<Text> RcDataNames() override;
  Text LoadString(std::uint32_t id, std::uint32_t capacity) override;

  // ERROR_RESOURCE_NAME_NOT_FOUND, the last error of a missing resource.

 private:
  struct Entry {
    Bytes data;
    std::uint32_t failure_plus_one;  // 0: loads fine
  };
  std::map<Text, Entry> rcdata_;
  std::map<std::uint32_t, Text> strings_;
};

}  // namespace ombrix::fake
