// An in-memory file system with the Win32 answers the stub relies on:
// temporary names, sharing violations, missing folders, attributes, INI
// files and read-only views.
#pragma once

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
  // Opening these files for writing fails with ERROR_SHARING_VIOLATION (held by another process).
  std::set<Text> locked;
  // Creating files or folders in these folders fails with ERROR_ACCESS_DENIED.
  std::set<Text> read_only_directories;
  // Writes to these files fail with ERROR_DISK_FULL after creating them.
  std::set<Text> failing_writes;
  std::set<Text> kept_delete_on_close;
  // Folders whose owner another user is (ProtectAdminOnlyDirectory refuses them).
  std::set<Text> foreign_owned;
  bool AdminOnly(const Text& directory) const { return admin_only_.count(Key(directory)) != 0; }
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
  std::uint32_t Write(platform::FileHandle file, const void* data, std::size_t size) override;
  std::uint32_t Read(platform::FileHandle file, void* data, std::size_t size,
                     std::size_t* read) override;
  void Close(platform::FileHandle file) override;
  bool KeepOpenDeleteOnClose(const Text& path) override;
  std::uint32_t CreatePrivateDirectory(const Text& path, const Text& security) override;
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
  struct OpenFile {
    Text key;
    bool write;
    std::size_t position = 0;
  };
  static Text Key(const Text& path);
  static Text Parent(const Text& key);
  bool ParentWritable(const Text& key, std::uint32_t* error) const;
  std::uint32_t MakeDirectory(const Text& key);

  std::map<Text, Entry> files_;                // lower-case path -> file
  std::map<Text, std::uint32_t> directories_;  // lower-case path -> attributes
  std::set<Text> admin_only_;
  std::map<platform::FileHandle, OpenFile> handles_;
  std::map<std::uintptr_t, Bytes> mapped_;
  platform::FileHandle next_handle_ = 0x10;
  std::uint32_t next_unique_ = 0x1A2B;
  std::size_t views_ = 0;
};

}  // namespace ombrix::fake
