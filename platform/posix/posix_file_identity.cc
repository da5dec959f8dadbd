// The Linux side of platform/file_identity.h.
#include <sys/stat.h>

#include "platform/file_identity.h"

namespace ombrix::platform {

bool IdentityOfDescriptor(int fd, FileIdentity* identity) {
  struct stat status;
  if (fstat(fd, &status) != 0) return false;
  identity->volume = static_cast<std::uint64_t>(status.st_dev);
  identity->index = static_cast<std::uint64_t>(status.st_ino);
  return true;
}

}  // namespace ombrix::platform
