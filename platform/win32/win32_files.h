// Files, folders and paths through kernel32 and shell32.
#pragma once

#include <vector>

#include "platform/files.h"
#include "platform/win32/scoped_handle.h"

namespace ombrix::platform::win32 {

class Win32FileSystem final : public FileSystem {
 public:
  Text ModuleFileName(std::uint32_t capacity) override;
  std::uint32_t GetTempPath(std::uint32_t capacity, Text* path) override;
  std::uint32_t GetTempFileName(const Text& dir, const Text& prefix, Text* path) override;
  std::int32_t GetFolderPath(int csidl, Text* path) override;
  Text WindowsDirectory() override;
  Text SystemWindowsDirectory() override;
  bool SetCurrentDirectory(const Text& path) override;
  Text CurrentDirectory() override;
  std::uint32_t ExpandEnvironmentStrings(const Text& text, std::uint32_t capacity,
                                         Text* expanded) override;

  std::uint32_t CreateForWrite(const Text& path, FileHandle* file) override;
  std::uint32_t OpenForRead(const Text& path, FileHandle* file) override;
  std::uint32_t OpenShareReadOnly(const Text& path, FileHandle* file) override;
  std::uint32_t Write(FileHandle file, const void* data, std::size_t size) override;
  std::uint32_t Read(FileHandle file, void* data, std::size_t size, std::size_t* read) override;
  void Close(FileHandle file) override;
  bool KeepOpenDeleteOnClose(FileHandle folder, const Text& file) override;

  std::uint32_t CreateAndHoldDirectory(const Text& path, const Text& security,
                                       FileHandle* folder) override;
  std::uint32_t VolumeFlagsOf(const Text& path, std::uint32_t* flags) override;
  std::uint32_t OpenAndHoldDirectory(const Text& path, bool administrators_only,
                                     FileHandle* folder) override;
  std::uint32_t OpenIn(FileHandle folder, const Text& name, file::InFolder how,
                       FileHandle* file) override;
  std::uint32_t DeleteIn(FileHandle folder, const Text& name) override;
  std::uint32_t MoveAside(const Text& path, const Text& new_name) override;
  bool SetAttributesOf(FileHandle folder, std::uint32_t attributes) override;
  bool DeleteFile(const Text& path) override;
  std::optional<SystemTime> LastWriteTime(const Text& path) override;

  // In win32_drive_letters.cc.
  std::uint32_t QueryDosDevice(const Text& device, Text* target) override;
  std::uint32_t DriveType(const Text& root) override;
  std::uint32_t UniversalName(const Text& path, Text* unc) override;
  std::uint32_t GetPrivateProfileString(const Text& section, const Text& key,
                                        const Text& default_value, std::uint32_t capacity,
                                        const Text& file, Text* value) override;

  bool MapReadOnly(const Text& path, View* view, std::uint32_t* error) override;
  void Unmap(View* view) override;

 private:
  // Handles held for the rest of the process: the held folders, and the
  // files whose closing deletes them.
  std::vector<ScopedHandle> kept_open_;
};

}  // namespace ombrix::platform::win32
