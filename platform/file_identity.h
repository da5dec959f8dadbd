// Which file an open descriptor of the C runtime is, as the file system
// tells files apart: on Linux the device and inode, on Windows the volume
// serial number and the file index. Two names that reach one file (a case
// variant, an 8.3 alias, a hard link) give one identity.
#pragma once

#include <cstdint>

namespace ombrix::platform {

struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  bool operator==(const FileIdentity& other) const {
    return volume == other.volume && index == other.index;
  }
  bool operator<(const FileIdentity& other) const {
    return volume != other.volume ? volume < other.volume : index < other.index;
  }
};

// False, with errno set, when the system cannot tell.
bool IdentityOfDescriptor(int fd, FileIdentity* identity);

}  // namespace ombrix::platform
