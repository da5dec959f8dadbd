#include "install/registry_string.h"

#include <algorithm>
#include <vector>

#include "core/context.h"
#include "platform/registry.h"

namespace ombrix {

bool ReadRegistryString(const Context& ctx, const Text& sub_key, const Text& name, Text* value) {
  platform::RegKey key(ctx.os.registry);
  if (key.Open(platform::RegRoot::LocalMachine, sub_key, platform::reg::kRead) != 0) return false;
  std::uint32_t type = 0;
  std::uint32_t size = 0;
  if (key.Query(name, &type, nullptr, &size) != 0 || type != platform::reg::kSz) return false;
  std::vector<std::uint8_t> data(size);
  if (key.Query(name, &type, data.data(), &size) != 0 || type != platform::reg::kSz) return false;
  *value = platform::RegistryText(data.data(), std::min<std::size_t>(size, data.size()));
  return true;
}

}  // namespace ombrix
