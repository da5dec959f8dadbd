#include "platform/fake/fake_files.h"

#include <algorithm>
#include <cstring>

#include "platform/error_codes.h"
#include "platform/fake/fake_util.h"

namespace ombrix::fake {

namespace {
constexpr std::uint32_t kPage = 4096;
}  // namespace

FakeFileSystem::FakeFileSystem() {
  folders[platform::file::kCsidlCommonAppData] = u"C:\\ProgramData";
  folders[platform::file::kCsidlAppData] = u"C:\\Users\\Tester\\AppData\\Roaming";
  environment[u"systemroot"] = u"C:\\windows";
  for (const Text& dir : {Text(u"C:\\ProgramData"), Text(u"C:\\Users\\Tester\\AppData\\Roaming"),
                          Text(u"C:\\Users\\Tester\\AppData\\Local\\Temp"),
                          Text(u"C:\\Users\\Tester\\Downloads"), Text(u"C:\\windows")}) {
    AddDirectory(dir);
  }
}

Text FakeFileSystem::Key(const Text& path) {
  Text key = Folded(path);
  while (key.size() > 3 && key.back() == u'\\') key.pop_back();
  return key;
}

Text FakeFileSystem::Parent(const Text& key) {
  const auto slash = key.rfind(u'\\');
  return slash == Text::npos ? Text() : key.substr(0, slash);
}

bool FakeFileSystem::ParentWritable(const Text& key, std::uint32_t* error) const {
  const Text parent = Parent(key);
  if (!parent.empty() && directories_.count(parent) == 0) {
    *error = platform::error::kPathNotFound;
    return false;
  }
  for (const auto& dir : read_only_directories) {
    if (Key(dir) == parent) {
      *error = platform::error::kAccessDenied;
      return false;
    }
  }
  return true;
}

void FakeFileSystem::AddDirectory(const Text& path) {
  Text key = Key(path);
  while (!key.empty() && key.size() > 2) {
    directories_.emplace(key, platform::file::kAttributeDirectory);
    key = Parent(key);
  }
}

void FakeFileSystem::AddFile(const Text& path, Bytes data) {
  const Text key = Key(path);
  AddDirectory(Parent(key));
  files_[key].data = std::move(data);
}

void FakeFileSystem::AddTextFile(const Text& path, const std::string& utf8) {
  AddFile(path, Bytes(utf8.begin(), utf8.end()));
}

std::optional<FakeFileSystem::Entry> FakeFileSystem::GetFile(const Text& path) const {
  auto it = files_.find(Key(path));
  if (it == files_.end()) return std::nullopt;
  return it->second;
}

bool FakeFileSystem::DirectoryExists(const Text& path) const {
  return directories_.count(Key(path)) != 0;
}

std::uint32_t FakeFileSystem::DirectoryAttributes(const Text& path) const {
  auto it = directories_.find(Key(path));
  return it == directories_.end() ? platform::file::kInvalidAttributes : it->second;
}

std::vector<Text> FakeFileSystem::FilesIn(const Text& directory) const {
  std::vector<Text> names;
  const Text dir = Key(directory);
  for (const auto& [key, entry] : files_) {
    if (Parent(key) == dir) names.push_back(key.substr(dir.size() + 1));
  }
  return names;
}

Text FakeFileSystem::ModuleFileName(std::uint32_t capacity) {
  return module_file_name.size() < capacity ? module_file_name : Text();
}

std::uint32_t FakeFileSystem::GetTempPath(std::uint32_t capacity, Text* path) {
  if (fail_temp_path) return 0;
  const auto length = static_cast<std::uint32_t>(temp_path.size());
  if (length >= capacity) return length + 1;
  *path = temp_path;
  return length;
}

std::uint32_t FakeFileSystem::GetTempFileName(const Text& dir, const Text& prefix, Text* path) {
  if (fail_temp_file_name) return 0;
  Text name = dir;
  if (!name.empty() && name.back() != u'\\') name += u'\\';
  name += prefix.substr(0, 3);
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  const std::uint32_t unique = next_unique_++ & 0xFFFF;
  Text hex;
  for (std::uint32_t v = unique; v != 0; v >>= 4) hex.insert(hex.begin(), kHex[v & 0xF]);
  name += hex + u".TMP";
  std::uint32_t error = 0;
  if (!ParentWritable(Key(name), &error)) return 0;
  files_[Key(name)] = Entry{};
  *path = name;
  return unique;
}

std::int32_t FakeFileSystem::GetFolderPath(int csidl, Text* path) {
  if (auto error = folder_errors.find(csidl); error != folder_errors.end()) return error->second;
  auto it = folders.find(csidl);
  if (it == folders.end()) return static_cast<std::int32_t>(0x80070002);
  *path = it->second;
  return 0;
}

bool FakeFileSystem::SetCurrentDirectory(const Text& path) {
  if (!DirectoryExists(path)) return false;
  current_directory = path;
  return true;
}

std::uint32_t FakeFileSystem::ExpandEnvironmentStrings(const Text& text, std::uint32_t capacity,
                                                       Text* expanded) {
  Text out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'%') {
      const auto end = text.find(u'%', i + 1);
      if (end != Text::npos) {
        auto it = environment.find(Folded(text.substr(i + 1, end - i - 1)));
        if (it != environment.end()) {
          out += it->second;
          i = end;
          continue;
        }
      }
    }
    out += text[i];
  }
  const auto needed = static_cast<std::uint32_t>(out.size() + 1);
  if (needed <= capacity) *expanded = out;
  return needed;
}

std::uint32_t FakeFileSystem::CreateForWrite(const Text& path, platform::FileHandle* file) {
  *file = 0;
  const Text key = Key(path);
  for (const auto& held : locked) {
    if (Key(held) == key) return platform::error::kSharingViolation;
  }
  if (directories_.count(key)) return platform::error::kAccessDenied;
  std::uint32_t error = 0;
  if (!ParentWritable(key, &error)) return error;
  files_[key] = Entry{};
  *file = next_handle_++;
  handles_[*file] = {key, true};
  return 0;
}

std::uint32_t FakeFileSystem::OpenForRead(const Text& path, platform::FileHandle* file) {
  *file = 0;
  const Text key = Key(path);
  if (files_.count(key) == 0)
    return directories_.count(Parent(key)) ? platform::error::kFileNotFound
                                           : platform::error::kPathNotFound;
  *file = next_handle_++;
  handles_[*file] = {key, false};
  return 0;
}

std::uint32_t FakeFileSystem::Write(platform::FileHandle file, const void* data, std::size_t size) {
  auto it = handles_.find(file);
  if (it == handles_.end() || !it->second.write) return platform::error::kInvalidHandle;
  for (const auto& failing : failing_writes) {
    if (Key(failing) == it->second.key) return platform::error::kDiskFull;
  }
  auto& bytes = files_[it->second.key].data;
  const auto* begin = static_cast<const std::uint8_t*>(data);
  bytes.insert(bytes.end(), begin, begin + size);
  return 0;
}

std::uint32_t FakeFileSystem::Read(platform::FileHandle file, void* data, std::size_t size,
                                   std::size_t* read) {
  *read = 0;
  auto it = handles_.find(file);
  if (it == handles_.end()) return platform::error::kInvalidHandle;
  auto entry = files_.find(it->second.key);
  if (entry == files_.end()) return platform::error::kInvalidHandle;
  const auto& bytes = entry->second.data;
  const std::size_t available = bytes.size() - std::min(bytes.size(), it->second.position);
  *read = std::min(size, available);
  if (*read != 0) std::memcpy(data, bytes.data() + it->second.position, *read);
  it->second.position += *read;
  return 0;
}

void FakeFileSystem::Close(platform::FileHandle file) { handles_.erase(file); }

bool FakeFileSystem::KeepOpenDeleteOnClose(const Text& path) {
  if (!FileExists(path)) return false;
  kept_delete_on_close.insert(Key(path));
  return true;
}

bool FakeFileSystem::DeleteFile(const Text& path) {
  const Text key = Key(path);
  for (const auto& held : locked) {
    if (Key(held) == key) return false;
  }
  if (files_.erase(key) == 0) return false;
  deleted.push_back(path);
  return true;
}

std::uint32_t FakeFileSystem::MakeDirectory(const Text& key) {
  if (directories_.count(key) || files_.count(key)) return platform::error::kAlreadyExists;
  std::uint32_t error = 0;
  if (!ParentWritable(key, &error)) return error;
  directories_[key] = platform::file::kAttributeDirectory;
  return 0;
}

std::uint32_t FakeFileSystem::CreatePrivateDirectory(const Text& path, const Text& security) {
  const Text key = Key(path);
  if (denied_private_directories.count(key) != 0) return platform::error::kAccessDenied;
  if (const std::uint32_t error = MakeDirectory(key); error != 0) return error;
  private_directories[key] = security;
  return 0;
}

std::uint32_t FakeFileSystem::CreateAdminOnlyDirectory(const Text& path) {
  const Text key = Key(path);
  if (const std::uint32_t error = MakeDirectory(key); error != 0) return error;
  admin_only_.insert(key);
  return 0;
}

std::uint32_t FakeFileSystem::ProtectAdminOnlyDirectory(const Text& path) {
  const Text key = Key(path);
  if (directories_.count(key) == 0)
    return files_.count(key) ? platform::error::kAccessDenied : platform::error::kFileNotFound;
  for (const auto& dir : foreign_owned) {
    if (Key(dir) == key) return platform::error::kAccessDenied;
  }
  admin_only_.insert(key);
  return 0;
}

bool FakeFileSystem::SetFileAttributes(const Text& path, std::uint32_t attributes) {
  const Text key = Key(path);
  if (auto dir = directories_.find(key); dir != directories_.end()) {
    dir->second = attributes | platform::file::kAttributeDirectory;
    return true;
  }
  if (auto file = files_.find(key); file != files_.end()) {
    file->second.attributes = attributes;
    return true;
  }
  return false;
}

std::optional<platform::SystemTime> FakeFileSystem::LastWriteTime(const Text& path) {
  auto it = files_.find(Key(path));
  if (it == files_.end()) return std::nullopt;
  return it->second.last_write;
}

std::uint32_t FakeFileSystem::GetPrivateProfileString(const Text& section, const Text& key,
                                                      const Text& default_value,
                                                      std::uint32_t capacity, const Text& file,
                                                      Text* value) {
  Text path = file;
  if (path.find(u'\\') == Text::npos) path = windows_directory + u"\\" + file;
  Text result = default_value;
  if (auto entry = files_.find(Key(path)); entry != files_.end()) {
    const Text content =
        TextFromUtf8(std::string(entry->second.data.begin(), entry->second.data.end()));
    Text current_section;
    std::size_t start = 0;
    while (start <= content.size()) {
      auto end = content.find(u'\n', start);
      if (end == Text::npos) end = content.size();
      Text line = content.substr(start, end - start);
      start = end + 1;
      while (!line.empty() && (line.back() == u'\r' || line.back() == u' ')) line.pop_back();
      if (line.size() >= 2 && line.front() == u'[' && line.back() == u']') {
        current_section = Folded(line.substr(1, line.size() - 2));
        continue;
      }
      const auto eq = line.find(u'=');
      if (eq != Text::npos && current_section == Folded(section) &&
          Folded(line.substr(0, eq)) == Folded(key)) {
        result = line.substr(eq + 1);
        break;
      }
      if (end == content.size()) break;
    }
  }
  if (capacity == 0) return 0;
  if (result.size() > capacity - 1) result.resize(capacity - 1);
  *value = result;
  return static_cast<std::uint32_t>(result.size());
}

bool FakeFileSystem::MapReadOnly(const Text& path, View* view, std::uint32_t* error) {
  *view = View{};
  auto it = files_.find(Key(path));
  if (it == files_.end()) {
    *error = platform::error::kFileNotFound;
    return false;
  }
  if (it->second.data.empty()) {
    *error = 1006;  // ERROR_FILE_INVALID: an empty file cannot be mapped
    return false;
  }
  Bytes copy = it->second.data;
  copy.resize((copy.size() + kPage - 1) / kPage * kPage, 0);
  const auto id = next_handle_++;
  auto& stored = mapped_[id] = std::move(copy);
  view->data = stored.data();
  view->size = static_cast<std::uint32_t>(stored.size());
  view->file = id;
  view->mapping = id;
  ++views_;
  return true;
}

void FakeFileSystem::Unmap(View* view) {
  if (view->data != nullptr) {
    mapped_.erase(view->file);
    --views_;
  }
  *view = View{};
}

}  // namespace ombrix::fake
