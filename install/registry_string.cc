#include "install/registry_string.h"

#include <algorithm>
#include <vector>

#include "core/context.h"

namespace ombrix {

bool ReadRegistryString(const Context& ctx, const Text& sub_key, const Text& name, Text* value) {
  platform::RegKey key(ctx.os.registry);
  if (key.Open(platform::RegRoot::LocalMachine, sub_key, platform::reg::kRead) != 0) return false;
  std::uint32_t type = 0;
  std::uint32_t size = 0;
  if (key.Query(name, &type, nullptr, &size) != 0 || type != platform::reg::kSz) return false;
  std::vector<std::uint8_t> data(size);
  if (key.Query(name, &type, data.data(), &size) != 0 || type != platform::reg::kSz) return false;
  // The data need not end in a null, nor hold an even number of bytes.
  Text text;
  for (std::size_t i = 0; i + 1 < std::min<std::size_t>(size, data.size()); i += 2) {
    const auto c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (c == 0) break;
    text += c;
  }
  *value = std::move(text);
  return true;
}

}  // namespace ombrix
