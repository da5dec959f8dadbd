// The executable's own resources: carried packages (RCDATA) and strings.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/text.h"

namespace ombrix::platform {

// Bytes of a loaded resource; they stay valid for the life of the process.
struct ResourceData {
  const std::uint8_t* data = nullptr;
  std::uint32_t size = 0;
};

class Resources {
 public:
  virtual ~Resources() = default;

  // FindResourceExW(RT_RCDATA, name, language 0), LoadResource, SizeofResource,
  // LockResource. Returns 0 and the bytes, or the thread's last error of the
  // failing call (which may be 0: the caller must still treat it as failure).
  virtual std::uint32_t FindRcData(const Text& name, ResourceData* data) = 0;
  // EnumResourceNamesW(RT_RCDATA): the named resources (numeric ids left
  // out), in the platform's order (ascending by name).
  virtual std::vector<Text> RcDataNames() = 0;
  // LoadStringW into `capacity` characters; a missing string is empty.
  virtual Text LoadString(std::uint32_t id, std::uint32_t capacity) = 0;
};

}  // namespace ombrix::platform
