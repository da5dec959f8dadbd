// An in-memory file system with the Win32 answers the stub relies on:
// temporary names, sharing violations, missing folders, attributes, INI
// files and read-only views.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>

#include "platform/files.h"

namespace ombrix::fake {

class FakeFileSystem : public platform::FileSystem {
 public:
  FakeFileSystem();

  struct Entry {
    Bytes data;
    std::uint32_t attributes = platform::file::kAttributeNormal;
    platform::SystemTime last_write{2012, 3, 4, 1, 12, 0, 0, 0};
  };

  // Set-up and inspection for tests. Paths compare without regard to case.
  void AddFile(const Text& path, Bytes data);
  void AddTextFile(const Text& path, const std::string& utf8);
  void AddDirectory(const Text& path);
  std::optional<Entry> GetFile(const Text& path) const;
  bool FileExists(const Text& path) const { return files_.count(Key(path)) != 0; }
  bool DirectoryExists(const Text& path) const;
  std::uint32_t DirectoryAttributes(const Text& path) const;
  std::vector<Text> FilesIn(const Text& directory) const;

  Text module_file_name = u"C:\\Users\\Tester\\Downloads\\OmbrixSetup.exe";
  Text temp_path = u"C:\\Users\\Tester\\AppData\\Local\\Temp\\";
  Text windows_directory = u"C:\\windows";
  Text system_windows_directory = u"C:\\windows";
  Text current_directory = u"C:\\Users\\Tester\\Downloads";
  std::map<int, Text> folders;                // CSIDL -> path
  std::map<int, std::int32_t> folder_errors;  // CSIDL -> HRESULT
  std::map<Text, Text> environment;           // lower-case name -> value
  // Failure injection: no temporary name can be made.
  bool fail_temp_path = false;
  bool fail_temp_file_name = false;
  // Drives ("Z:") that are network drives; UNC paths (\\\\server) are too.
  std::set<Text> remote_drives;
  // Opening these files for writing fails with ERROR_SHARING_VIOLATION (held by another process).
  std::set<Text> locked;
  // Creating files or folders in these folders fails with ERROR_ACCESS_DENIED.
  std::set<Text> read_only_directories;
  // Writes to these files fail with ERROR_DISK_FULL after creating them.
  std::set<Text> failing_writes;
  std::set<Text> kept_delete_on_close;
  bool AdminOnly(const Text& directory) const { return admin_only_.count(Key(directory)) != 0; }

  // Who owns a file or folder. What the stub makes belongs to the
  // Administrators (its token is elevated), what the user's own programs make
  // to the user.
  enum class Owner { kSystem, kAdministrators, kUser, kOtherUser };
  struct Acl {
    Owner owner = Owner::kUser;
    // The DACL lets the user's unelevated programs write the entry, delete
    // or rename it and, for a folder, delete or rename what is inside.
    bool user_may_change = true;
    // A folder in which they may create entries but not remove others' (the
    // machine's application-data folder).
    bool user_may_add = false;
  };
  // Entries the test adds belong to the user, who may change them.
  void SetAcl(const Text& path, Acl acl) { acls_[Key(path)] = acl; }
  Acl AclOf(const Text& path) const;
  // ProtectAdminOnlyDirectory cannot change owners (the privilege is missing).
  bool refuse_ownership = false;

  // The user's other programs, unelevated, acting beside the stub: each call
  // is checked against owners, DACLs and open handles as Windows checks it
  // and returns 0 or the Win32 error.
  // Opens the entry with WRITE_DAC and keeps the handle: the right stays
  // with the handle when the owner or the DACL changes later.
  std::uint32_t UserKeepWriteDacHandle(const Text& path);
  // Rewrites the entry's DACL to give the user full control: the owner's
  // implicit WRITE_DAC, a DACL that grants it, or a kept handle.
  std::uint32_t UserGrantFullControl(const Text& path);
  // DeleteFileW (a folder gives ERROR_ACCESS_DENIED).
  std::uint32_t UserDelete(const Text& path);
  // MoveFileW of a file or a folder with everything inside.
  std::uint32_t UserRename(const Text& from, const Text& to);
  // Opens the file for writing (creating it if need be) and replaces its bytes.
  std::uint32_t UserWrite(const Text& path, Bytes data);
  std::uint32_t UserCreateDirectory(const Text& path);
  // Opens the entry for writing (sharing everything) and keeps the handle.
  std::uint32_t UserKeepWriteHandle(const Text& path);
  // A junction (mount point) at `path` leading to the folder `target`: a new
  // entry where the user may add one, or an empty folder the user may write
  // or holds a write handle to. Names through it resolve to the target.
  std::uint32_t UserMakeJunction(const Text& path, const Text& target);
  // Points the user's junction elsewhere. As on Windows, what is open through
  // it stays open: nothing holds the junction itself.
  std::uint32_t UserRetargetJunction(const Text& path, const Text& target);
  // Called with the (lower-case) path when ProtectAdminOnlyDirectory has
  // protected a folder.
  std::function<void(const Text& path)> after_protected;
  // Called with the (lower-case) path when a handle open for writing closes:
  // what other programs do right after the stub has written a file.
  std::function<void(const Text& path)> after_written;
  // Every file DeleteFile removed, in order.
  std::vector<Text> deleted;
  // Private folders as created: lower-case path -> security descriptor.
  std::map<Text, Text> private_directories;
  // Creating a private folder here fails with ERROR_ACCESS_DENIED.
  std::set<Text> denied_private_directories;

  std::size_t OpenFileCount() const { return handles_.size(); }
  std::size_t MappedViewCount() const { return views_; }

  // platform::FileSystem
  Text ModuleFileName(std::uint32_t capacity) override;
  std::uint32_t GetTempPath(std::uint32_t capacity, Text* path) override;
  std::uint32_t GetTempFileName(const Text& dir, const Text& prefix, Text* path) override;
  std::int32_t GetFolderPath(int csidl, Text* path) override;
  Text WindowsDirectory() override { return windows_directory; }
  Text SystemWindowsDirectory() override { return system_windows_directory; }
  bool SetCurrentDirectory(const Text& path) override;
  Text CurrentDirectory() override { return current_directory; }
  std::uint32_t ExpandEnvironmentStrings(const Text& text, std::uint32_t capacity,
                                         Text* expanded) override;
  std::uint32_t CreateForWrite(const Text& path, platform::FileHandle* file) override;
  std::uint32_t OpenForRead(const Text& path, platform::FileHandle* file) override;
  std::uint32_t OpenShareReadOnly(const Text& path, platform::FileHandle* file) override;
  std::uint32_t CheckFinalPath(platform::FileHandle file, const Text& path) override;
  std::uint32_t Write(platform::FileHandle file, const void* data, std::size_t size) override;
  std::uint32_t Read(platform::FileHandle file, void* data, std::size_t size,
                     std::size_t* read) override;
  void Close(platform::FileHandle file) override;
  bool KeepOpenDeleteOnClose(const Text& path) override;
  std::uint32_t CreatePrivateDirectory(const Text& path, const Text& security,
                                       platform::FileHandle* folder) override;
  bool DeleteFile(const Text& path) override;
  std::uint32_t CreateAdminOnlyDirectory(const Text& path) override;
  std::uint32_t ProtectAdminOnlyDirectory(const Text& path) override;
  bool SetFileAttributes(const Text& path, std::uint32_t attributes) override;
  std::optional<platform::SystemTime> LastWriteTime(const Text& path) override;
  std::uint32_t GetPrivateProfileString(const Text& section, const Text& key,
                                        const Text& default_value, std::uint32_t capacity,
                                        const Text& file, Text* value) override;
  bool MapReadOnly(const Text& path, View* view, std::uint32_t* error) override;
  void Unmap(View* view) override;

 private:
  // Access and sharing bits of an open handle.
  enum : std::uint32_t { kRead = 1, kWrite = 2, kDelete = 4, kAll = 7 };
  struct OpenFile {
    Text key;
    std::uint32_t access;
    std::uint32_t share;
    std::size_t position = 0;
  };
  // The lower-case path as written, without a trailing backslash.
  static Text Literal(const Text& path);
  // The entry a path names: every junction on the way followed.
  Text Key(const Text& path) const;
  // The entry itself at the path's end, a junction not followed (as opened
  // with FILE_FLAG_OPEN_REPARSE_POINT); the folders above it followed.
  Text EntryKey(const Text& path) const;
  static Text Parent(const Text& key);
  bool ParentWritable(const Text& key, std::uint32_t* error) const;
  std::uint32_t MakeDirectory(const Text& key);
  // ERROR_SHARING_VIOLATION when an open of `key` for `access`, sharing
  // `share`, meets a handle that does not share that access or whose own
  // access `share` leaves out; else 0.
  std::uint32_t SharingConflict(const Text& key, std::uint32_t access, std::uint32_t share) const;
  // Some handle is open on an entry inside the folder `key`.
  bool OpenInside(const Text& key) const;
  std::uint32_t Open(const Text& path, std::uint32_t access, std::uint32_t share,
                     platform::FileHandle* file);
  // What the stub makes: the Administrators' own, with the parent's DACL.
  void SetMadeByStub(const Text& key);
  bool UserMayChange(const Text& key) const { return AclOf(key).user_may_change; }
  bool UserMayAddTo(const Text& folder) const;
  // DELETE on the entry, or FILE_DELETE_CHILD on its folder.
  bool UserMayRemove(const Text& key) const;

  std::map<Text, Entry> files_;                // lower-case path -> file
  std::map<Text, std::uint32_t> directories_;  // lower-case path -> attributes
  std::set<Text> admin_only_;
  std::map<Text, Acl> acls_;
  std::set<Text> write_dac_handles_;
  // Folders the stub created or protected, open without delete sharing:
  // the access and sharing bits of the stub's handle.
  struct HeldFolder {
    std::uint32_t access;
    std::uint32_t share;
    platform::FileHandle handle = 0;  // lent by CreatePrivateDirectory
  };
  std::map<Text, HeldFolder> held_directories_;
  std::map<Text, Text> junctions_;  // entry -> target
  std::map<platform::FileHandle, OpenFile> handles_;
  std::map<std::uintptr_t, Bytes> mapped_;
  platform::FileHandle next_handle_ = 0x10;
  std::uint32_t next_unique_ = 0x1A2B;
  std::size_t views_ = 0;
};

}  // namespace ombrix::fake
