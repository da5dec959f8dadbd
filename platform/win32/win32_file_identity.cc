// The Windows side of platform/file_identity.h: the C runtime's st_ino is
// always 0 there, so the identity comes from the handle behind the descriptor.
#include "platform/file_identity.h"

#include <errno.h>
#include <io.h>

#include "platform/win32/windows_api.h"

namespace ombrix::platform {

bool IdentityOfDescriptor(int fd, FileIdentity* identity) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  BY_HANDLE_FILE_INFORMATION information;
  if (handle == INVALID_HANDLE_VALUE || !::GetFileInformationByHandle(handle, &information)) {
    errno = EBADF;
    return false;
  }
  identity->volume = information.dwVolumeSerialNumber;
  identity->index = std::uint64_t{information.nFileIndexHigh} << 32 | information.nFileIndexLow;
  return true;
}

}  // namespace ombrix::platform
