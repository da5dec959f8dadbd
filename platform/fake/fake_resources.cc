#include "platform/fake/fake_resources.h"
#include "platform/error_codes.h"

namespace ombrix::fake {

std::uint32_t FakeResources::FindRcData(const Text& name, platform::ResourceData* data) {
  *data = {};
  auto it = rcdata_.find(name);
  if (it == rcdata_.end()) return platform::error::kResourceNameNotFound;
  if (it->second.failure_plus_one != 0) return it->second.failure_plus_one - 1;
  data->data = it->second.data.data();
  data->size = static_cast<std::uint32_t>(it->second.data.size());
  return 0;
}

std::vector<Text> FakeResources::RcDataNames() {
  std::vector<Text> names;
  for (const auto& [name, entry] : rcdata_) names.push_back(name);
  return names;
}

Text FakeResources::LoadString(std::uint32_t id, std::uint32_t capacity) {
  auto it = strings_.find(id);
  if (it == strings_.end() || capacity == 0) return Text();
  return it->second.substr(0, capacity - 1);
}

}  // namespace ombrix::fake
