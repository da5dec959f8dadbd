// A registry that another program writes to while the code reads it.
#pragma once

#include <functional>
#include <utility>

#include "platform/platform.h"

namespace ombrix::test {

// The registry as it answers while another program rewrites a value:
// `rewrite` runs after each size query, before the read that follows it.
class RewrittenBetweenQueries : public platform::Registry {
 public:
  RewrittenBetweenQueries(platform::Registry& registry, std::function<void()> rewrite)
      : registry_(registry), rewrite_(std::move(rewrite)) {}
  std::uint32_t OpenKey(platform::RegRoot root, const Text& path, std::uint32_t access,
                        platform::RegHandle* key) override {
    return registry_.OpenKey(root, path, access, key);
  }
  std::uint32_t CreateKey(platform::RegRoot root, const Text& path, std::uint32_t access,
                          platform::RegHandle* key) override {
    return registry_.CreateKey(root, path, access, key);
  }
  std::uint32_t OpenSubKey(platform::RegHandle parent, const Text& path, std::uint32_t access,
                           platform::RegHandle* key) override {
    return registry_.OpenSubKey(parent, path, access, key);
  }
  std::uint32_t QueryValue(platform::RegHandle key, const Text& name, std::uint32_t* type,
                           std::uint8_t* data, std::uint32_t* size) override {
    const std::uint32_t result = registry_.QueryValue(key, name, type, data, size);
    if (data == nullptr) rewrite_();
    return result;
  }
  std::uint32_t SetValue(platform::RegHandle key, const Text& name, std::uint32_t type,
                         const std::uint8_t* data, std::uint32_t size) override {
    return registry_.SetValue(key, name, type, data, size);
  }
  std::uint32_t DeleteValue(platform::RegHandle key, const Text& name) override {
    return registry_.DeleteValue(key, name);
  }
  std::uint32_t DeleteKey(platform::RegHandle key, const Text& subkey) override {
    return registry_.DeleteKey(key, subkey);
  }
  std::uint32_t EnumKey(platform::RegHandle key, std::uint32_t index, std::uint32_t capacity,
                        Text* name) override {
    return registry_.EnumKey(key, index, capacity, name);
  }
  void CloseKey(platform::RegHandle key) override { registry_.CloseKey(key); }

 private:
  platform::Registry& registry_;
  std::function<void()> rewrite_;
};

// `os` with `registry` in place of its own.
inline platform::Platform WithRegistry(const platform::Platform& os, platform::Registry& registry) {
  return {registry, os.files,     os.resources, os.installer, os.system,   os.process,
          os.ui,    os.console,   os.security,  os.library,   os.services, os.shell,
          os.com,   os.scheduler, os.sessions,  os.windows,   os.dialogs};
}

}  // namespace ombrix::test
