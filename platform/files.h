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
// GetDriveTypeW's answers the stub tells apart.
inline constexpr std::uint32_t kDriveUnknown = 0;
inline constexpr std::uint32_t kDriveNoRootDir = 1;
inline constexpr std::uint32_t kDriveFixed = 3;
inline constexpr std::uint32_t kDriveRemote = 4;
// FILE_PERSISTENT_ACLS: a volume flag; without it (FAT, FAT32) nothing on
// the volume has an owner or access list.
inline constexpr std::uint32_t kPersistentAcls = 0x8;
inline constexpr int kCsidlAppData = 0x1A;
inline constexpr int kCsidlCommonAppData = 0x23;
// MAX_PATH - 14: the longest folder GetTempFileNameW accepts, so that the
// name it writes (folder, prefix, four digits, ".TMP") fits in MAX_PATH.
inline constexpr std::size_t kTempFileFolderLimit = 246;

// How FileSystem::OpenIn opens a name in a folder the run holds.
enum class InFolder {
  kCreateNew,        // GENERIC_WRITE, no sharing; fails when the name is taken
  kReplace,          // GENERIC_WRITE, no sharing; a file there is emptied, else created
  kReadSharingRead,  // GENERIC_READ, FILE_SHARE_READ; the file must exist
};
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
  // One WriteFile call.
  virtual std::uint32_t Write(FileHandle file, const void* data, std::size_t size) = 0;
  // One ReadFile call; *read is 0 at the end of the file.
  virtual std::uint32_t Read(FileHandle file, void* data, std::size_t size, std::size_t* read) = 0;
  virtual void Close(FileHandle file) = 0;
  // Opens the file with FILE_FLAG_DELETE_ON_CLOSE (read, share read and
  // delete) and keeps the handle until the process ends: `file` is a whole
  // path when `folder` is 0, else one name in that held folder, opened as
  // OpenIn opens it.
  virtual bool KeepOpenDeleteOnClose(FileHandle folder, const Text& file) = 0;

  // Creates a folder with the security descriptor `security` (SDDL; empty:
  // the default one) and opens it in the same step (NtCreateFile, FILE_CREATE
  // of a directory), sharing reading and writing but not deletion; the
  // handle is kept until the process ends, so nobody can rename, remove or
  // swap the folder meanwhile. *folder is that handle, lent for OpenIn,
  // DeleteIn and SetAttributesOf: the platform closes it at the end of the
  // process. 0 or the Win32 error (ERROR_ALREADY_EXISTS when the name is
  // taken, by a folder, a file or a link).
  virtual std::uint32_t CreateAndHoldDirectory(const Text& path, const Text& security,
                                               FileHandle* folder) = 0;
  // Opens an existing folder and holds it as CreateAndHoldDirectory does.
  // With `administrators_only` the entry at the path's end is opened itself
  // (a reparse point is not followed) and refused with ERROR_ACCESS_DENIED
  // unless it is a real folder that only an administrator can have made as
  // it is: owned by SYSTEM or the Administrators, with an access list that
  // lets nobody else change it or what is inside (no write, append, attribute
  // or extended-attribute write, delete, child delete, WRITE_DAC or
  // WRITE_OWNER for anyone else). A file there gives ERROR_DIRECTORY.
  virtual std::uint32_t OpenAndHoldDirectory(const Text& path, bool administrators_only,
                                             FileHandle* folder) = 0;
  // The flags GetVolumeInformationW gives for the volume that holds the
  // entry at `path`, read through the entry itself (FILE_OPEN_REPARSE_POINT:
  // a junction there is not followed) with NtQueryVolumeInformationFile
  // (FileFsAttributeInformation). 0 or the Win32 error.
  virtual std::uint32_t VolumeFlagsOf(const Text& path, std::uint32_t* flags) = 0;
  // Renames the entry at `path` to `new_name` (one path component) in the
  // same folder, with everything inside it kept. The entry is opened itself
  // (DELETE, sharing everything, FILE_OPEN_REPARSE_POINT), so a junction or
  // link is renamed, never what it leads to, and renamed through that handle
  // (NtSetInformationFile, FileRenameInformation, not replacing). 0 or the
  // Win32 error: ERROR_ALREADY_EXISTS when `new_name` is taken,
  // ERROR_SHARING_VIOLATION while a handle to the entry lacks delete
  // sharing, ERROR_ACCESS_DENIED when refused, also for a folder with
  // anything inside it open.
  virtual std::uint32_t MoveAside(const Text& path, const Text& new_name) = 0;
  // Opens the file `name` (one path component) in the held `folder`:
  // NtCreateFile relative to that handle, so no name above it is looked up
  // again, and with FILE_OPEN_REPARSE_POINT and FILE_NON_DIRECTORY_FILE, so
  // a link or junction at the name is never followed. 0 or the Win32 error.
  virtual std::uint32_t OpenIn(FileHandle folder, const Text& name, file::InFolder how,
                               FileHandle* file) = 0;
  // Deletes `name` in the held `folder` as OpenIn finds it (DELETE, sharing
  // everything, FILE_DELETE_ON_CLOSE): a link is removed itself, never what
  // it leads to. 0 or the Win32 error (ERROR_FILE_NOT_FOUND: nothing there).
  virtual std::uint32_t DeleteIn(FileHandle folder, const Text& name) = 0;
  // Sets the attributes of a held folder through its handle.
  virtual bool SetAttributesOf(FileHandle folder, std::uint32_t attributes) = 0;

  virtual bool DeleteFile(const Text& path) = 0;
  // GetFileAttributesExW's last-write time as UTC calendar time.
  virtual std::optional<SystemTime> LastWriteTime(const Text& path) = 0;

  // Drive letters. A letter the user's logon session defined (a network
  // drive, a SUBST letter) is that session's own: a process of an elevated
  // token, or of another account, runs in another one and does not see it.
  // QueryDosDeviceW of the device "X:": the first target, "\??\C:\dir"
  // for a SUBST letter, "\Device\..." otherwise. 0 or the Win32 error.
  virtual std::uint32_t QueryDosDevice(const Text& device, Text* target) = 0;
  // GetDriveTypeW of the root "X:\": one of the file::kDrive values, or another.
  virtual std::uint32_t DriveType(const Text& root) = 0;
  // WNetGetUniversalNameW (mpr.dll, UNIVERSAL_NAME_INFO_LEVEL): the UNC form
  // of a path on a network drive. 0 or the Win32 error (ERROR_NOT_CONNECTED
  // for a path on no network drive, ERROR_NOT_SUPPORTED where the network
  // provider has no UNC names).
  virtual std::uint32_t UniversalName(const Text& path, Text* unc) = 0;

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
  [[nodiscard]] std::uint32_t OpenIn(FileHandle folder, const Text& name, file::InFolder how) {
    return capability().OpenIn(folder, name, how, Receive());
  }
  std::uint32_t Write(const void* data, std::size_t size) {
    return capability().Write(get(), data, size);
  }
  std::uint32_t Read(void* data, std::size_t size, std::size_t* read) {
    return capability().Read(get(), data, size, read);
  }
};

}  // namespace ombrix::platform
