// An in-memory file system with the Win32 answers the stub relies on:
// temporary names, sharing violations, missing folders, attributes, INI
// files and read-only views.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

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
  // The entry a path names, lower-case, through junctions and links.
  Text Resolve(const Text& path) const { return Key(path); }
  bool DirectoryExists(const Text& path) const;
  std::uint32_t DirectoryAttributes(const Text& path) const;
  std::vector<Text> FilesIn(const Text& directory) const;
  // Every name (lower-case, hard links included) whose file holds `data`.
  std::vector<Text> FilesHolding(const Bytes& data) const;
  // A junction the system or an administrator made (the user cannot change it).
  void AddJunction(const Text& path, const Text& target);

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
  // Opening these files for writing fails with ERROR_SHARING_VIOLATION (held by another process).
  std::set<Text> locked;
  // Creating files or folders in these folders fails with ERROR_ACCESS_DENIED.
  std::set<Text> read_only_directories;
  // Writes to these files fail with ERROR_DISK_FULL after creating them.
  std::set<Text> failing_writes;
  std::set<Text> kept_delete_on_close;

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
  // Volumes without persistent access lists (FAT32), by drive ("D:"):
  // everything on them reads as open to everyone, with no owner.
  std::set<Text> volumes_without_acls;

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
  // Opens the entry with FILE_WRITE_ATTRIBUTES | READ_CONTROL only and keeps
  // the handle. Share modes consider read, write, append, execute and delete
  // access only: this handle meets no sharing check and no later open meets
  // it. The right stays with it when the owner or the DACL changes, and it
  // may still make the folder, while empty, a junction.
  std::uint32_t UserKeepAttributesHandle(const Text& path);
  // Opens the entry for reading, sharing reading and writing but not
  // deletion, and keeps the handle: nobody can rename or remove it meanwhile.
  std::uint32_t UserKeepHandleWithoutDeleteSharing(const Text& path);
  // An on-access scanner or the indexer: opens the file for reading, sharing
  // everything, and keeps the handle until UserClose. Deleting the file
  // meanwhile succeeds, but its name stays, pending deletion: every open or
  // create of it gives ERROR_ACCESS_DENIED until the last handle closes.
  std::uint32_t UserOpenSharingAll(const Text& path, platform::FileHandle* handle);
  void UserClose(platform::FileHandle handle) { Close(handle); }
  bool DeletePending(const Text& path) const { return delete_pending_.count(Key(path)) != 0; }
  // A hard link at `link` to the file `target`: the same file under a second
  // name, as older Windows let anyone make to a file they may open.
  std::uint32_t UserMakeHardLink(const Text& link, const Text& target);
  // Called with the (lower-case) path each time the stub starts holding a
  // folder (made or found): what other programs do between its check of
  // the folder and its use.
  std::function<void(const Text& path)> after_held;
  // Called with the (lower-case) path when a handle open for writing closes:
  // what other programs do right after the stub has written a file.
  std::function<void(const Text& path)> after_written;
  // Called with the (lower-case) old name right after MoveAside has renamed
  // an entry: what other programs do before the stub makes a folder there.
  std::function<void(const Text& path)> after_moved_aside;
  // Every entry MoveAside renamed, from its old to its new name (lower-case,
  // the entry itself: a junction not followed), in order.
  std::vector<std::pair<Text, Text>> moved_aside;
  // Every file DeleteFile or DeleteIn removed, in order.
  std::vector<Text> deleted;
  // Every entry the stub created, wrote, deleted or changed the attributes
  // of, as the call resolved it (lower-case, through junctions and links).
  std::vector<Text> changed;
  // Folders CreateAndHoldDirectory made: lower-case path -> security descriptor.
  std::map<Text, Text> private_directories;
  // Creating a held folder here fails with ERROR_ACCESS_DENIED.
  std::set<Text> denied_private_directories;

  // Drive letters of the user's logon session beside the local ones: a
  // network drive (with the UNC root of its share, or none where its
  // provider has no UNC names) or a SUBST letter. Names on them lead where
  // they lead in the user's session; once `elevated_session` is set (the
  // process runs with an elevated token) they are not seen at all, as
  // Windows keeps such letters to the logon session that defined them.
  // Every other letter is a local fixed drive that every session sees.
  struct DriveLetter {
    Text device;  // QueryDosDevice's first target
    std::uint32_t type = platform::file::kDriveRemote;
    Text share;     // WNetGetUniversalName's root; empty: none
    Text leads_to;  // where names on the letter are in the user's session
  };
  // "Z:" -> what it is.
  void AddNetworkDrive(const Text& letter, const Text& share, bool has_unc = true);
  // `target` as SUBST is given it: "C:\dir" or "\\server\share\dir".
  void AddSubst(const Text& letter, const Text& target);
  bool elevated_session = false;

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
  std::uint32_t Write(platform::FileHandle file, const void* data, std::size_t size) override;
  std::uint32_t Read(platform::FileHandle file, void* data, std::size_t size,
                     std::size_t* read) override;
  void Close(platform::FileHandle file) override;
  bool KeepOpenDeleteOnClose(platform::FileHandle folder, const Text& file) override;
  std::uint32_t CreateAndHoldDirectory(const Text& path, const Text& security,
                                       platform::FileHandle* folder) override;
  std::uint32_t OpenAndHoldDirectory(const Text& path, bool administrators_only,
                                     platform::FileHandle* folder) override;
  std::uint32_t VolumeFlagsOf(const Text& path, std::uint32_t* flags) override;
  std::uint32_t OpenIn(platform::FileHandle folder, const Text& name, platform::file::InFolder how,
                       platform::FileHandle* file) override;
  std::uint32_t DeleteIn(platform::FileHandle folder, const Text& name) override;
  std::uint32_t MoveAside(const Text& path, const Text& new_name) override;
  bool SetAttributesOf(platform::FileHandle folder, std::uint32_t attributes) override;
  bool DeleteFile(const Text& path) override;
  std::optional<platform::SystemTime> LastWriteTime(const Text& path) override;
  std::uint32_t QueryDosDevice(const Text& device, Text* target) override;
  std::uint32_t DriveType(const Text& root) override;
  std::uint32_t UniversalName(const Text& path, Text* unc) override;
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
  // The session letter a path starts with, or null.
  const DriveLetter* SessionLetterOf(const Text& path) const;
  // A lower-case path with its session letters replaced by where they lead;
  // on a letter this session does not see, a name no entry has.
  Text OffSessionLetters(Text literal) const;
  std::map<Text, DriveLetter> drive_letters_;  // lower-case "z:"
  // The entry a path names: every junction on the way followed, and a hard
  // link at its end taken to the file it shares.
  Text Key(const Text& path) const;
  // The name itself: junctions followed, a hard link not.
  Text NameKey(const Text& path) const;
  // The entry itself at the path's end, a junction not followed (as opened
  // with FILE_FLAG_OPEN_REPARSE_POINT); the folders above it followed.
  Text EntryKey(const Text& path) const;
  static Text Parent(const Text& key);
  bool ParentWritable(const Text& key, std::uint32_t* error) const;
  std::uint32_t MakeDirectory(const Text& key);
  // Every entry at or below `source` goes to the same place below `target`,
  // and so do the handles open on them: they stay with what they opened.
  void MoveTree(const Text& source, const Text& target);
  // Removes one name of a file (a link, or the file, whose bytes then stay
  // with its links); 0, ERROR_FILE_NOT_FOUND or ERROR_SHARING_VIOLATION.
  std::uint32_t RemoveName(const Text& name);
  // The folder a held handle stands for; empty if none.
  Text HeldFolderOf(platform::FileHandle folder) const;
  void Hold(const Text& key, std::uint32_t access, std::uint32_t share,
            platform::FileHandle* folder);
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
  std::map<Text, Acl> acls_;
  std::set<Text> write_dac_handles_;
  std::set<Text> attributes_handles_;
  std::map<Text, Text> hard_links_;  // link name -> the file it shares
  // Folders the stub created or opened and holds without delete sharing:
  // the access and sharing bits of its handle.
  struct HeldFolder {
    std::uint32_t access;
    std::uint32_t share;
    platform::FileHandle handle;
  };
  std::map<Text, HeldFolder> held_directories_;
  std::map<Text, Text> junctions_;  // entry -> target
  // Files deleted while a handle sharing deletion was open: their names stay
  // until the last handle closes.
  std::set<Text> delete_pending_;
  std::map<platform::FileHandle, OpenFile> handles_;
  std::map<std::uintptr_t, Bytes> mapped_;
  platform::FileHandle next_handle_ = 0x10;
  std::uint32_t next_unique_ = 0x1A2B;
  std::size_t views_ = 0;
};

}  // namespace ombrix::fake
