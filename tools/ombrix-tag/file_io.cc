#include "tools/ombrix-tag/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <io.h>
#include <share.h>
#include <stdio.h>
#else
#include <limits.h>
#include <stdio.h>
#include <unistd.h>
#endif

#include "tools/ombrix-tag/temporary_cleanup.h"

namespace ombrix::tagtool {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kCopyChunk = 1 << 20;
// ".ombrix-tag-" + 16 hex digits + ".tmp": as long for every target, so a
// target whose own name fits has a temporary name that fits too.
constexpr std::size_t kTemporaryNameLength = 32;

fs::path TemporaryBeside(const fs::path& target, std::uint64_t random) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string name = ".ombrix-tag-";
  for (int shift = 60; shift >= 0; shift -= 4) name += kHex[(random >> shift) & 15];
  return target.parent_path() / fs::u8path(name + ".tmp");
}

// The few calls whose names or offsets differ between the two C runtimes.
#ifdef _WIN32
using FileStatus = struct _stati64;
int OpenFile(const fs::path& path, int flags) {
  return _wopen(path.c_str(), flags | _O_BINARY, _S_IREAD | _S_IWRITE);
}
// Others may read the input but not write it while the run holds it open.
int OpenInput(const fs::path& path) {
  return _wsopen(path.c_str(), _O_RDONLY | _O_BINARY, _SH_DENYWR);
}
int OpenToLookAt(const fs::path& path) {
  return _wsopen(path.c_str(), _O_RDONLY | _O_BINARY, _SH_DENYNO);
}
int StatusOf(int fd, FileStatus* status) { return _fstati64(fd, status); }
int StatusOfName(const fs::path& path, FileStatus* status) {
  return _wstati64(path.c_str(), status);
}
std::int64_t ModifiedNs(const FileStatus& status) {
  return static_cast<std::int64_t>(status.st_mtime) * 1000000000;
}
std::int64_t ChangedNs(const FileStatus&) { return 0; }
// Windows has no FIFOs among files; pipes and devices have their own names.
long long ReadAtOffset(int fd, void* out, std::size_t size, std::uint64_t at) {
  if (_lseeki64(fd, static_cast<long long>(at), SEEK_SET) < 0) return -1;
  return _read(fd, out, static_cast<unsigned>(size));
}
long long WriteAtOffset(int fd, const void* data, std::size_t size, std::uint64_t at) {
  if (_lseeki64(fd, static_cast<long long>(at), SEEK_SET) < 0) return -1;
  return _write(fd, data, static_cast<unsigned>(size));
}
int CloseFile(int fd) { return _close(fd); }
// The read-only attribute would keep the next run from replacing the copy.
int SetMode(int, unsigned) { return 0; }
// _wrename is MoveFileExW without MOVEFILE_REPLACE_EXISTING: it replaces
// nothing, and the system decides what name is taken.
int RenameNoReplace(const fs::path& from, const fs::path& to) {
  return _wrename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}
constexpr int kCreateFlags = _O_RDWR | _O_CREAT | _O_EXCL;
// CreateFileW's limit without the \\?\ prefix: MAX_PATH less the zero.
constexpr std::size_t kMaxPath = 259;
#else
using FileStatus = struct stat;
int OpenFile(const fs::path& path, int flags) {
  return open(path.c_str(), flags | O_CLOEXEC, 0666);
}
// Without waiting: opening a FIFO for reading would wait for a writer.
int OpenInput(const fs::path& path) {
  return open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}
int OpenToLookAt(const fs::path& path) {
  return open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
}
int StatusOf(int fd, FileStatus* status) { return fstat(fd, status); }
int StatusOfName(const fs::path& path, FileStatus* status) { return stat(path.c_str(), status); }
std::int64_t ModifiedNs(const FileStatus& status) {
  return static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
}
std::int64_t ChangedNs(const FileStatus& status) {
  return static_cast<std::int64_t>(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
}
long long ReadAtOffset(int fd, void* out, std::size_t size, std::uint64_t at) {
  return pread(fd, out, size, static_cast<off_t>(at));
}
long long WriteAtOffset(int fd, const void* data, std::size_t size, std::uint64_t at) {
  return pwrite(fd, data, size, static_cast<off_t>(at));
}
int CloseFile(int fd) { return close(fd); }
int SetMode(int fd, unsigned mode) {
  return fchmod(fd, static_cast<mode_t>(mode)) == 0 ? 0 : errno;
}
// renameat2 refuses to replace; a file system without it gets link(), which
// fails when the name exists, and the temporary name's unlink().
int RenameNoReplace(const fs::path& from, const fs::path& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
  if (link(from.c_str(), to.c_str()) != 0) return errno;
  unlink(from.c_str());
  return 0;
}
constexpr int kCreateFlags = O_RDWR | O_CREAT | O_EXCL;
// What the kernel takes as one path, less the zero.
constexpr std::size_t kMaxPath = PATH_MAX - 1;
#endif

// Reads exactly `size` bytes; an early end of file counts as an error.
std::string ReadFully(int fd, const std::string& name, std::uint64_t at, std::uint8_t* out,
                      std::size_t size) {
  while (size > 0) {
    const long long got = ReadAtOffset(fd, out, std::min(size, kCopyChunk), at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return SystemError(name, "cannot read", errno);
    if (got == 0) return name + ": cannot read: the file ended early (did it change?)";
    out += got;
    at += static_cast<std::uint64_t>(got);
    size -= static_cast<std::size_t>(got);
  }
  return "";
}

std::string WriteFully(int fd, const std::string& name, std::uint64_t at, const std::uint8_t* data,
                       std::size_t size) {
  while (size > 0) {
    const long long put = WriteAtOffset(fd, data, std::min(size, kCopyChunk), at);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return SystemError(name, "cannot write", put < 0 ? errno : ENOSPC);
    data += put;
    at += static_cast<std::uint64_t>(put);
    size -= static_cast<std::size_t>(put);
  }
  return "";
}

// What kind of file a status is, for a refusal.
const char* KindOf(const FileStatus& status) {
  if (S_ISDIR(status.st_mode)) return "a directory";
#ifndef _WIN32
  if (S_ISFIFO(status.st_mode)) return "a FIFO";
  if (S_ISSOCK(status.st_mode)) return "a socket";
  if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) return "a device";
#else
  if (S_ISCHR(status.st_mode)) return "a device";
#endif
  return "not a regular file";
}

bool StateOf(int fd, FileState* state, FileStatus* status) {
  if (StatusOf(fd, status) != 0 || !platform::IdentityOfDescriptor(fd, &state->identity)) {
    return false;
  }
  state->size = static_cast<std::uint64_t>(status->st_size);
  state->modified_ns = ModifiedNs(*status);
  state->changed_ns = ChangedNs(*status);
  return true;
}

}  // namespace

std::string SystemError(const std::string& name, const char* what, int error) {
  return name + ": " + what + ": " + std::generic_category().message(error);
}

int Descriptor::Close() {
  if (fd_ < 0) return 0;
  const int result = CloseFile(fd_);
  fd_ = -1;
  return result == 0 ? 0 : errno;
}

std::string InputFile::Open() {
  fd_.Reset(OpenInput(fs::u8path(name_)));
  if (fd_.get() < 0) return SystemError(name_, "cannot open", errno);
  FileStatus status;
  if (!StateOf(fd_.get(), &state_, &status)) return SystemError(name_, "cannot read", errno);
  if (S_ISDIR(status.st_mode)) return SystemError(name_, "cannot read", EISDIR);
  if (!S_ISREG(status.st_mode)) {
    return name_ + ": cannot read: " + KindOf(status) + ", not a regular file";
  }
#ifndef _WIN32
  // Reads of a regular file never wait anyway; the flag goes for clarity.
  fcntl(fd_.get(), F_SETFL, fcntl(fd_.get(), F_GETFL) & ~O_NONBLOCK);
#endif
  size_ = state_.size;
  mode_ = static_cast<unsigned>(status.st_mode) & 0777;
  return "";
}

std::string InputFile::Unchanged() const {
  FileStatus named;
  if (StatusOfName(fs::u8path(name_), &named) != 0) {
    return name_ + ": removed or renamed while the copies were written";
  }
#ifndef _WIN32
  // A new file put in its place: the copies are of the one replaced.
  if (static_cast<std::uint64_t>(named.st_dev) != state_.identity.volume ||
      static_cast<std::uint64_t>(named.st_ino) != state_.identity.index) {
    return name_ + ": replaced by another file while the copies were written";
  }
#endif
  FileState now;
  FileStatus status;
  if (!StateOf(fd_.get(), &now, &status)) return SystemError(name_, "cannot read", errno);
  if (!(now == state_)) return name_ + ": changed while the copies were written";
  return "";
}

std::string InputFile::ReadAt(std::uint64_t at, std::uint8_t* out, std::size_t size) {
  return ReadFully(fd_.get(), name_, at, out, size);
}

// An output that was not committed leaves nothing behind.
OutputFile::~OutputFile() {
  fd_.Close();
  std::error_code ignored;
  if (!committed_ && !temporary_.empty()) fs::remove(temporary_, ignored);
  DisarmTemporaryCleanup();
}

std::string OutputFile::Failed(const char* what, int error) const {
  return SystemError(name_, what, error);
}

std::string OutputFile::Create(unsigned mode) {
  // Beside the final name, so the rename stays on one file system.
  const fs::path target = fs::u8path(name_);
  std::random_device random;
  for (int attempt = 0; attempt < 16; ++attempt) {
    const fs::path candidate = TemporaryBeside(target, std::uint64_t{random()} << 32 | random());
    fd_.Reset(OpenFile(candidate, kCreateFlags));
    if (fd_.get() >= 0) {
      temporary_ = candidate;
      ArmTemporaryCleanup(temporary_);
      if (!platform::IdentityOfDescriptor(fd_.get(), &identity_)) {
        return Failed("cannot read back a file beside it", errno);
      }
      if (const int error = SetMode(fd_.get(), mode); error != 0) {
        return Failed("cannot set the permissions of a file beside it", error);
      }
      return "";
    }
    if (errno != EEXIST) return Failed("cannot create a file beside it", errno);
  }
  return Failed("cannot create a file beside it", EEXIST);
}

std::string OutputFile::ReadAt(std::uint64_t at, std::uint8_t* out, std::size_t size) {
  return ReadFully(fd_.get(), name_, at, out, size);
}

std::string OutputFile::WriteAt(std::uint64_t at, const std::uint8_t* data, std::size_t size) {
  if (std::string error = WriteFully(fd_.get(), name_, at, data, size); !error.empty()) {
    return error;
  }
  size_ = std::max(size_, at + size);
  return "";
}

Problem OutputFile::Commit(Replace replace) {
  if (const int error = fd_.Close(); error != 0) {
    return {Verdict::kFileError, Failed("cannot write", error)};
  }
  const fs::path target = fs::u8path(name_);
  if (replace == Replace::kNo) {
    const int error = RenameNoReplace(temporary_, target);
    if (error == EEXIST) return {Verdict::kNameTaken, name_ + ": the name is taken"};
    if (error != 0) return {Verdict::kFileError, Failed("cannot give the copy its name", error)};
  } else {
    std::error_code error;
    fs::rename(temporary_, target, error);
    if (error)
      return {Verdict::kFileError, name_ + ": cannot replace the file: " + error.message()};
  }
  committed_ = true;
  DisarmTemporaryCleanup();
  return {};
}

bool IdentityOfRegularFile(const std::string& name, platform::FileIdentity* identity) {
  const Descriptor fd(OpenToLookAt(fs::u8path(name)));
  if (fd.get() < 0) return false;
  FileStatus status;
  if (StatusOf(fd.get(), &status) != 0) return false;
  if (!S_ISREG(status.st_mode)) {
    errno = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
    return false;
  }
  return platform::IdentityOfDescriptor(fd.get(), identity);
}

std::string PathLengthProblem(const fs::path& target) {
  std::error_code error;
#ifdef _WIN32
  const fs::path full = fs::absolute(target, error);
  if (error) return target.u8string() + ": " + error.message();
#else
  const fs::path& full = target;
#endif
  const std::size_t name = std::max(target.filename().native().size(), kTemporaryNameLength);
  if (full.parent_path().native().size() + 1 + name > kMaxPath) {
    return target.u8string() + ": the path is longer than the system takes (" +
           std::to_string(kMaxPath) + " characters)";
  }
  return "";
}

}  // namespace ombrix::tagtool
