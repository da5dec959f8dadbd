// Files, folders and paths as the stub uses them. Calls mirror Win32 and
// return Win32 error numbers (0 = success) unless said otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/owner.h"
#include "platform/system.h"
#include "platform/text.h"

namespace ombrix::platform {

using FileHandle = std::uintptr_t;

namespace file {
// MAX_PATH: the longest path the classic calls take, terminator included.
inline constexpr std::uint32_t kMaxPath = 260;
inline constexpr std::uint32_t kAttributeHidden = 0x2;
inline constexpr std::uint32_t kAttributeSystem = 0x4;
inline constexpr std::uint32_t kAttributeDirectory = 0x10;
inline constexpr std::uint32_t kAttributeNormal = 0x80;
inline constexpr std::uint32_t kInvalidAttributes = 0xFFFFFFFF;
inline constexpr int kCsidlAppData = 0x1A;
inline constexpr int kCsidlCommonAppData = 0x23;
// MAX_PATH - 14: the longest folder GetTempFileNameW accepts, so that the
// name it writes (folder, prefix, four digits, ".TMP") fits in MAX_PATH.
inline constexpr std::size_t kTempFileFolderLimit = 246;
}  // namespace file

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // GetModuleFileNameW(NULL) into `capacity` characters; empty on failure or truncation.
  virtual Text ModuleFileName(std::uint32_t capacity) = 0;
  // GetTempPathW into `capacity` characters: returns its result (0 on failure,
  // above capacity when the buffer is too small) and the path.
  virtual std::uint32_t GetTempPath(std::uint32_t capacity, Text* path) = 0;
  // GetTempFileNameW(dir, prefix, 0) into MAX_PATH characters: creates the
  // file; 0 on failure, also for a `dir` longer than kTempFileFolderLimit.
  virtual std::uint32_t GetTempFileName(const Text& dir, const Text& prefix, Text* path) = 0;
  // SHGetFolderPathW(NULL, csidl, NULL, 0): an HRESULT.
  virtual std::int32_t GetFolderPath(int csidl, Text* path) = 0;
  // GetWindowsDirectoryW into 260 characters; empty on failure.
  virtual Text WindowsDirectory() = 0;
  // GetSystemWindowsDirectoryW into 260 characters: the shared Windows
  // folder, never a terminal-server user's own; empty on failure.
  virtual Text SystemWindowsDirectory() = 0;
  virtual bool SetCurrentDirectory(const Text& path) = 0;
  virtual Text CurrentDirectory() = 0;
  // ExpandEnvironmentStringsW into `capacity` characters: its result.
  virtual std::uint32_t ExpandEnvironmentStrings(const Text& text, std::uint32_t capacity,
                                                 Text* expanded) = 0;

  // CreateFileW(GENERIC_WRITE, no sharing, CREATE_ALWAYS, normal).
  virtual std::uint32_t CreateForWrite(const Text& path, FileHandle* file) = 0;
  // CreateFileW(GENERIC_READ, share read/write/delete, OPEN_EXISTING).
  virtual std::uint32_t OpenForRead(const Text& path, FileHandle* file) = 0;
  // CreateFileW(GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING). While the
  // handle is open nobody can write, delete or rename the file, nor rename a
  // folder above it; others may still open it for reading.
  virtual std::uint32_t OpenShareReadOnly(const Text& path, FileHandle* file) = 0;
  // 0 when the open file is the one `path` names through real folders only,
  // on a fixed local drive: its real name, with every junction or mount point
  // on the way resolved, is `path` (case aside) on the same volume. Else
  // ERROR_ACCESS_DENIED (or the failing call's error). Folders above an open
  // file can neither be renamed nor, not being empty, become reparse points,
  // so a path found bound stays bound while the handle is open.
  virtual std::uint32_t CheckFinalPath(FileHandle file, const Text& path) = 0;
  // One WriteFile call.
  virtual std::uint32_t Write(FileHandle file, const void* data, std::size_t size) = 0;
  // One ReadFile call; *read is 0 at the end of the file.
  virtual std::uint32_t Read(FileHandle file, void* data, std::size_t size, std::size_t* read) = 0;
  virtual void Close(FileHandle file) = 0;
  // Opens the file with FILE_FLAG_DELETE_ON_CLOSE (read, share read and
  // delete) and keeps the handle until the process ends.
  virtual bool KeepOpenDeleteOnClose(const Text& path) = 0;

  // Creates a folder with the security descriptor `security` (SDDL) and
  // opens it in the same step (NtCreateFile, FILE_CREATE of a directory),
  // without delete sharing; the handle is kept until the process ends, so
  // nobody can rename, remove or swap the folder meanwhile. *folder is that
  // handle, lent for questions such as CheckFinalPath: the platform closes it
  // at the end of the process. 0 or the Win32 error (ERROR_ALREADY_EXISTS
  // when the name is taken).
  virtual std::uint32_t CreatePrivateDirectory(const Text& path, const Text& security,
                                               FileHandle* folder) = 0;

  virtual bool DeleteFile(const Text& path) = 0;
  // Creates a folder with a protected DACL that lets only SYSTEM and the
  // Administrators write (full control) and everyone else read and execute,
  // for a folder that elevated installs read from; made and held as
  // CreatePrivateDirectory does, so it cannot be renamed or swapped while the
  // process runs. 0 or the error (ERROR_ALREADY_EXISTS is 183).
  virtual std::uint32_t CreateAdminOnlyDirectory(const Text& path) = 0;
  // Gives an existing folder that DACL. A folder owned by anyone but SYSTEM
  // or the Administrators first gets the Administrators as its owner (with
  // SeTakeOwnershipPrivilege and SeRestorePrivilege enabled for the call):
  // an owner may always rewrite the DACL. Refuses with ERROR_ACCESS_DENIED a
  // reparse point (it is not followed), a file, and a folder whose owner
  // cannot be changed, and one that another handle may write (it is opened
  // sharing reading only: ERROR_SHARING_VIOLATION). On success the folder
  // stays open, sharing reading only, until the process ends. 0 or the error.
  virtual std::uint32_t ProtectAdminOnlyDirectory(const Text& path) = 0;
  virtual bool SetFileAttributes(const Text& path, std::uint32_t attributes) = 0;
  // GetFileAttributesExW's last-write time as UTC calendar time.
  virtual std::optional<SystemTime> LastWriteTime(const Text& path) = 0;

  // GetPrivateProfileStringW into `capacity` characters: its result (the length copied).
  virtual std::uint32_t GetPrivateProfileString(const Text& section, const Text& key,
                                                const Text& default_value, std::uint32_t capacity,
                                                const Text& file, Text* value) = 0;

  // A read-only view of a whole file (CreateFileW, CreateFileMappingW,
  // MapViewOfFile); `size` is the view's region size (whole pages). False
  // with the failing call's error in *error.
  struct View {
    const std::uint8_t* data = nullptr;
    std::uint32_t size = 0;
    std::uintptr_t file = 0;
    std::uintptr_t mapping = 0;
  };
  virtual bool MapReadOnly(const Text& path, View* view, std::uint32_t* error) = 0;
  virtual void Unmap(View* view) = 0;
};

// Owns an open file handle.
class File : public Owner<FileSystem, FileHandle, &FileSystem::Close> {
 public:
  using Owner::Owner;

  [[nodiscard]] std::uint32_t CreateForWrite(const Text& path) {
    return capability().CreateForWrite(path, Receive());
  }
  [[nodiscard]] std::uint32_t OpenForRead(const Text& path) {
    return capability().OpenForRead(path, Receive());
  }
  [[nodiscard]] std::uint32_t OpenShareReadOnly(const Text& path) {
    return capability().OpenShareReadOnly(path, Receive());
  }
  [[nodiscard]] std::uint32_t CheckFinalPath(const Text& path) {
    return capability().CheckFinalPath(get(), path);
  }
  std::uint32_t Write(const void* data, std::size_t size) {
    return capability().Write(get(), data, size);
  }
  std::uint32_t Read(void* data, std::size_t size, std::size_t* read) {
    return capability().Read(get(), data, size, read);
  }
};

}  // namespace ombrix::platform
