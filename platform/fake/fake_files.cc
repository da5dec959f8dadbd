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
                          Text(u"C:\\Users\\Tester\\Downloads"), Text(u"C:\\windows\\Temp")}) {
    AddDirectory(dir);
  }
  // Users may create folders in the machine's application-data folder and
  // the Windows temporary folder but not remove those of others; the system's own folders are
  // closed to them.
  SetAcl(u"C:\\ProgramData", {Owner::kSystem, false, true});
  SetAcl(u"C:\\windows\\Temp", {Owner::kSystem, false, true});
  for (const Text& dir : {Text(u"C:"), Text(u"C:\\Users"), Text(u"C:\\windows")}) {
    SetAcl(dir, {Owner::kSystem, false, false});
  }
}

FakeFileSystem::Acl FakeFileSystem::AclOf(const Text& path) const {
  const Text key = Key(path);
  for (const Text& volume : volumes_without_acls) {
    if (key.rfind(Folded(volume) + u"\\", 0) == 0) return {Owner::kOtherUser, true, true};
  }
  auto it = acls_.find(key);
  return it == acls_.end() ? Acl{} : it->second;
}

void FakeFileSystem::SetMadeByStub(const Text& key) {
  acls_[key] = {Owner::kAdministrators, UserMayChange(Parent(key)), false};
}

bool FakeFileSystem::UserMayAddTo(const Text& folder) const {
  const Acl acl = AclOf(folder);
  return acl.user_may_change || acl.user_may_add;
}

bool FakeFileSystem::UserMayRemove(const Text& key) const {
  return UserMayChange(key) || UserMayChange(Parent(key));
}

std::uint32_t FakeFileSystem::SharingConflict(const Text& key, std::uint32_t access,
                                              std::uint32_t share) const {
  for (const auto& held : locked) {
    if (Key(held) == key) return platform::error::kSharingViolation;
  }
  for (const auto& [handle, open] : handles_) {
    if (open.key == key && ((access & ~open.share) != 0 || (open.access & ~share) != 0)) {
      return platform::error::kSharingViolation;
    }
  }
  if (auto held = held_directories_.find(key);
      held != held_directories_.end() &&
      ((access & ~held->second.share) != 0 || (held->second.access & ~share) != 0)) {
    return platform::error::kSharingViolation;
  }
  return 0;
}

bool FakeFileSystem::OpenInside(const Text& key) const {
  const Text prefix = key + u"\\";
  auto inside = [&](const Text& other) { return Key(other).rfind(prefix, 0) == 0; };
  for (const auto& [handle, open] : handles_) {
    if (inside(open.key)) return true;
  }
  for (const auto& [folder, held] : held_directories_) {
    if (inside(folder)) return true;
  }
  return std::any_of(locked.begin(), locked.end(), inside) ||
         std::any_of(kept_delete_on_close.begin(), kept_delete_on_close.end(), inside);
}

Text FakeFileSystem::Literal(const Text& path) {
  Text key = Folded(path);
  while (key.size() > 3 && key.back() == u'\\') key.pop_back();
  return key;
}

Text FakeFileSystem::Key(const Text& path) const {
  const Text name = NameKey(path);
  auto link = hard_links_.find(name);
  return link == hard_links_.end() ? name : link->second;
}

Text FakeFileSystem::NameKey(const Text& path) const {
  Text key = EntryKey(path);
  // A junction's target may be a junction too; Windows gives up after a few.
  for (int hop = 0; hop < 32; ++hop) {
    auto junction = junctions_.find(key);
    if (junction == junctions_.end()) break;
    key = junction->second;
  }
  return key;
}

const FakeFileSystem::DriveLetter* FakeFileSystem::SessionLetterOf(const Text& path) const {
  if (path.size() < 2 || path[1] != u':') return nullptr;
  auto it = drive_letters_.find(Folded(path.substr(0, 2)));
  return it == drive_letters_.end() ? nullptr : &it->second;
}

Text FakeFileSystem::OffSessionLetters(Text literal) const {
  // A SUBST letter may lead onto another session letter.
  for (int hop = 0; hop < 8; ++hop) {
    const DriveLetter* letter = SessionLetterOf(literal);
    if (letter == nullptr) return literal;
    if (elevated_session) return u"<unseen>\\" + literal;
    Text base = letter->leads_to;
    while (!base.empty() && base.back() == u'\\') base.pop_back();
    literal = Literal(base + literal.substr(2));
  }
  return literal;
}

void FakeFileSystem::AddNetworkDrive(const Text& letter, const Text& share, bool has_unc) {
  DriveLetter drive;
  drive.device = u"\\Device\\LanmanRedirector\\;" + letter + u"0000000000012345" + share.substr(1);
  if (has_unc) drive.share = share;
  drive.leads_to = share;
  drive_letters_[Folded(letter)] = drive;
}

void FakeFileSystem::AddSubst(const Text& letter, const Text& target) {
  DriveLetter drive;
  const bool share = target.rfind(u"\\\\", 0) == 0;
  drive.device = share ? u"\\??\\UNC\\" + target.substr(2) : u"\\??\\" + target;
  drive.type = platform::file::kDriveFixed;
  drive.leads_to = target;
  drive_letters_[Folded(letter)] = drive;
}

std::uint32_t FakeFileSystem::QueryDosDevice(const Text& device, Text* target) {
  const DriveLetter* letter = SessionLetterOf(device);
  if (letter != nullptr && elevated_session) return platform::error::kFileNotFound;
  *target = letter != nullptr ? letter->device : u"\\Device\\HarddiskVolume2";
  return 0;
}

std::uint32_t FakeFileSystem::DriveType(const Text& root) {
  const DriveLetter* letter = SessionLetterOf(root);
  if (letter == nullptr) return platform::file::kDriveFixed;
  return elevated_session ? platform::file::kDriveNoRootDir : letter->type;
}

std::uint32_t FakeFileSystem::UniversalName(const Text& path, Text* unc) {
  const DriveLetter* letter = SessionLetterOf(path);
  if (letter == nullptr || elevated_session || letter->type != platform::file::kDriveRemote) {
    return platform::error::kNotConnected;
  }
  if (letter->share.empty()) return platform::error::kNotSupported;
  *unc = letter->share + path.substr(2);
  return 0;
}

Text FakeFileSystem::EntryKey(const Text& path) const {
  const Text literal = OffSessionLetters(Literal(path));
  const auto slash = literal.rfind(u'\\');
  if (junctions_.empty() || slash == Text::npos || slash + 1 == literal.size()) return literal;
  return Key(literal.substr(0, slash)) + literal.substr(slash);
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
  for (const auto& [link, target] : hard_links_) {
    if (Parent(link) == dir) names.push_back(link.substr(dir.size() + 1));
  }
  return names;
}

std::vector<Text> FakeFileSystem::FilesHolding(const Bytes& data) const {
  std::vector<Text> names;
  for (const auto& [key, entry] : files_) {
    if (entry.data == data) names.push_back(key);
  }
  for (const auto& [link, target] : hard_links_) {
    if (files_.at(target).data == data) names.push_back(link);
  }
  return names;
}

void FakeFileSystem::AddJunction(const Text& path, const Text& target) {
  const Text key = EntryKey(path);
  const Text destination = Literal(target);
  // A folder moved behind the junction takes what it held, and its rights, along.
  if (directories_.count(key) != 0) MoveTree(key, destination);
  AddDirectory(Parent(key));
  AddDirectory(destination);
  junctions_[key] = destination;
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
  if (fail_temp_file_name || dir.size() > platform::file::kTempFileFolderLimit) return 0;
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
  SetMadeByStub(Key(name));
  changed.push_back(Key(name));
  *path = name;
  return unique;
}

std::int32_t FakeFileSystem::GetFolderPath(int csidl, Text* path) {
  if (auto error = folder_errors.find(csidl); error != folder_errors.end()) return error->second;
  auto it = folders.find(csidl);
  if (it == folders.end()) return platform::hresult::kFileNotFound;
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
  // A name of MAX_PATH characters or more does not reach the file system.
  if (path.size() >= platform::file::kMaxPath) return platform::error::kPathNotFound;
  const Text key = Key(path);
  if (delete_pending_.count(key) != 0) return platform::error::kAccessDenied;
  if (const std::uint32_t conflict = SharingConflict(key, kWrite, 0); conflict != 0)
    return conflict;
  if (directories_.count(key)) return platform::error::kAccessDenied;
  std::uint32_t error = 0;
  if (!ParentWritable(key, &error)) return error;
  // An overwritten file keeps its owner and DACL, as on Windows.
  if (files_.count(key) == 0) SetMadeByStub(key);
  files_[key] = Entry{};
  changed.push_back(key);
  *file = next_handle_++;
  handles_[*file] = {key, kWrite, 0};
  return 0;
}

std::uint32_t FakeFileSystem::Open(const Text& path, std::uint32_t access, std::uint32_t share,
                                   platform::FileHandle* file) {
  *file = 0;
  const Text key = Key(path);
  if (files_.count(key) == 0)
    return directories_.count(Parent(key)) ? platform::error::kFileNotFound
                                           : platform::error::kPathNotFound;
  if (delete_pending_.count(key) != 0) return platform::error::kAccessDenied;
  if (const std::uint32_t conflict = SharingConflict(key, access, share); conflict != 0)
    return conflict;
  *file = next_handle_++;
  handles_[*file] = {key, access, share};
  return 0;
}

std::uint32_t FakeFileSystem::UserOpenSharingAll(const Text& path, platform::FileHandle* handle) {
  return Open(path, kRead, kAll, handle);
}

std::uint32_t FakeFileSystem::OpenForRead(const Text& path, platform::FileHandle* file) {
  return Open(path, kRead, kAll, file);
}

std::uint32_t FakeFileSystem::OpenShareReadOnly(const Text& path, platform::FileHandle* file) {
  return Open(path, kRead, kRead, file);
}

std::uint32_t FakeFileSystem::Write(platform::FileHandle file, const void* data, std::size_t size) {
  auto it = handles_.find(file);
  if (it == handles_.end() || (it->second.access & kWrite) == 0)
    return platform::error::kInvalidHandle;
  for (const auto& failing : failing_writes) {
    if (Key(failing) == it->second.key) return platform::error::kDiskFull;
  }
  changed.push_back(it->second.key);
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

void FakeFileSystem::Close(platform::FileHandle file) {
  auto it = handles_.find(file);
  if (it == handles_.end()) return;
  const OpenFile closed = it->second;
  handles_.erase(it);
  if (delete_pending_.count(closed.key) != 0) {
    bool last = true;
    for (const auto& [other, open] : handles_) last = last && open.key != closed.key;
    if (last) {
      delete_pending_.erase(closed.key);
      files_.erase(closed.key);
      acls_.erase(closed.key);
    }
  }
  if ((closed.access & kWrite) != 0 && after_written) after_written(closed.key);
}

bool FakeFileSystem::KeepOpenDeleteOnClose(platform::FileHandle folder, const Text& file) {
  const Text dir = folder == 0 ? Text() : HeldFolderOf(folder);
  if (folder != 0 && (dir.empty() || file.find(u'\\') != Text::npos)) return false;
  const Text key = folder == 0 ? Key(file) : Key(dir + u"\\" + Folded(file));
  if (files_.count(key) == 0) return false;
  kept_delete_on_close.insert(key);
  return true;
}

bool FakeFileSystem::DeleteFile(const Text& path) {
  if (RemoveName(NameKey(path)) != 0) return false;
  deleted.push_back(path);
  return true;
}

std::uint32_t FakeFileSystem::MakeDirectory(const Text& key) {
  if (directories_.count(key) || files_.count(key) || hard_links_.count(key))
    return platform::error::kAlreadyExists;
  std::uint32_t error = 0;
  if (!ParentWritable(key, &error)) return error;
  directories_[key] = platform::file::kAttributeDirectory;
  SetMadeByStub(key);
  return 0;
}

Text FakeFileSystem::HeldFolderOf(platform::FileHandle folder) const {
  for (const auto& [key, held] : held_directories_) {
    if (held.handle == folder) return key;
  }
  return Text();
}

void FakeFileSystem::Hold(const Text& key, std::uint32_t access, std::uint32_t share,
                          platform::FileHandle* folder) {
  *folder = next_handle_++;
  held_directories_[key] = {access, share, *folder};
  if (after_held) after_held(key);
}

std::uint32_t FakeFileSystem::CreateAndHoldDirectory(const Text& path, const Text& security,
                                                     platform::FileHandle* folder) {
  *folder = 0;
  // Created at the name itself: a junction or file there takes the name.
  const Text key = EntryKey(path);
  if (denied_private_directories.count(key) != 0) return platform::error::kAccessDenied;
  if (junctions_.count(key) != 0) return platform::error::kAlreadyExists;
  if (const std::uint32_t error = MakeDirectory(key); error != 0) return error;
  changed.push_back(key);
  private_directories[key] = security;
  // A descriptor of its own admits only whom it names; the stub's name the
  // Administrators and SYSTEM as the only writers.
  if (!security.empty()) acls_[key] = {Owner::kAdministrators, false, false};
  Hold(key, kRead, kRead | kWrite, folder);
  return 0;
}

std::uint32_t FakeFileSystem::OpenAndHoldDirectory(const Text& path, bool administrators_only,
                                                   platform::FileHandle* folder) {
  *folder = 0;
  const Text key = administrators_only ? EntryKey(path) : Key(path);
  if (junctions_.count(key) != 0) return platform::error::kAccessDenied;
  if (directories_.count(key) == 0)
    return files_.count(key) || hard_links_.count(key) ? platform::error::kDirectory
                                                       : platform::error::kFileNotFound;
  if (administrators_only) {
    const Acl acl = AclOf(key);
    if ((acl.owner != Owner::kSystem && acl.owner != Owner::kAdministrators) ||
        acl.user_may_change || acl.user_may_add) {
      return platform::error::kAccessDenied;
    }
  }
  if (const std::uint32_t conflict = SharingConflict(key, kRead, kRead | kWrite); conflict != 0)
    return conflict;
  Hold(key, kRead, kRead | kWrite, folder);
  return 0;
}

std::uint32_t FakeFileSystem::VolumeFlagsOf(const Text& path, std::uint32_t* flags) {
  *flags = 0;
  const Text key = EntryKey(path);
  if (files_.count(key) == 0 && directories_.count(key) == 0 && junctions_.count(key) == 0)
    return platform::error::kFileNotFound;
  // Case-preserving, Unicode names, and NTFS's access lists unless not.
  constexpr std::uint32_t kNames = 0x2 | 0x4;
  *flags = kNames | platform::file::kPersistentAcls;
  for (const Text& volume : volumes_without_acls) {
    if (key.rfind(Folded(volume) + u"\\", 0) == 0) *flags = kNames;
  }
  return 0;
}

std::uint32_t FakeFileSystem::OpenIn(platform::FileHandle folder, const Text& name,
                                     platform::file::InFolder how, platform::FileHandle* file) {
  *file = 0;
  const Text dir = HeldFolderOf(folder);
  if (dir.empty()) return platform::error::kInvalidHandle;
  if (name.empty() || name.find_first_of(u"\\/:") != Text::npos)
    return platform::error::kInvalidName;
  // A folder that became a junction while held leads nowhere from its handle.
  if (directories_.count(dir) == 0) return platform::error::kAccessDenied;
  const Text entry = dir + u"\\" + Folded(name);
  // The entry itself: a junction is not followed, and is no file.
  if (junctions_.count(entry) != 0 || directories_.count(entry) != 0)
    return platform::error::kAccessDenied;
  const Text key = Key(entry);
  const bool exists = files_.count(key) != 0;
  if (delete_pending_.count(key) != 0) return platform::error::kAccessDenied;
  if (how == platform::file::InFolder::kReadSharingRead) {
    if (!exists) return platform::error::kFileNotFound;
    if (const std::uint32_t conflict = SharingConflict(key, kRead, kRead); conflict != 0)
      return conflict;
    *file = next_handle_++;
    handles_[*file] = {key, kRead, kRead};
    return 0;
  }
  if (exists && how == platform::file::InFolder::kCreateNew) return platform::error::kAlreadyExists;
  if (const std::uint32_t conflict = SharingConflict(key, kWrite, 0); conflict != 0)
    return conflict;
  for (const auto& read_only : read_only_directories) {
    if (!exists && Key(read_only) == dir) return platform::error::kAccessDenied;
  }
  if (!exists) SetMadeByStub(key);
  files_[key].data.clear();
  changed.push_back(key);
  *file = next_handle_++;
  handles_[*file] = {key, kWrite, 0};
  return 0;
}

std::uint32_t FakeFileSystem::DeleteIn(platform::FileHandle folder, const Text& name) {
  const Text dir = HeldFolderOf(folder);
  if (dir.empty()) return platform::error::kInvalidHandle;
  if (name.empty() || name.find_first_of(u"\\/:") != Text::npos)
    return platform::error::kInvalidName;
  const Text entry = dir + u"\\" + Folded(name);
  if (directories_.count(entry) != 0) return platform::error::kAccessDenied;
  if (junctions_.count(entry) != 0) {
    junctions_.erase(entry);
    changed.push_back(entry);
    deleted.push_back(entry);
    return 0;
  }
  const std::uint32_t error = RemoveName(entry);
  if (error == 0) deleted.push_back(entry);
  return error;
}

std::uint32_t FakeFileSystem::MoveAside(const Text& path, const Text& new_name) {
  if (new_name.empty() || new_name.find_first_of(u"\\/:") != Text::npos)
    return platform::error::kInvalidName;
  // The entry itself: a junction or a hard link is renamed as it stands.
  const Text key = EntryKey(path);
  const bool link = hard_links_.count(key) != 0;
  const bool folder = directories_.count(key) != 0;
  if (!link && !folder && files_.count(key) == 0 && junctions_.count(key) == 0)
    return directories_.count(Parent(key)) ? platform::error::kFileNotFound
                                           : platform::error::kPathNotFound;
  const Text target = Parent(key) + u"\\" + Folded(new_name);
  if (files_.count(target) != 0 || directories_.count(target) != 0 ||
      junctions_.count(target) != 0 || hard_links_.count(target) != 0) {
    return platform::error::kAlreadyExists;
  }
  std::uint32_t error = 0;
  if (!ParentWritable(target, &error)) return error;
  // Its DELETE handle meets every handle to the entry that does not share deletion.
  if (SharingConflict(link ? hard_links_.at(key) : key, kDelete, kAll) != 0)
    return platform::error::kSharingViolation;
  if (folder && OpenInside(key)) return platform::error::kAccessDenied;
  MoveTree(key, target);
  moved_aside.emplace_back(key, target);
  if (after_moved_aside) after_moved_aside(key);
  return 0;
}

bool FakeFileSystem::SetAttributesOf(platform::FileHandle folder, std::uint32_t attributes) {
  const Text dir = HeldFolderOf(folder);
  auto it = directories_.find(dir);
  if (it == directories_.end()) return false;
  it->second = attributes | platform::file::kAttributeDirectory;
  changed.push_back(dir);
  return true;
}

std::uint32_t FakeFileSystem::RemoveName(const Text& name) {
  if (auto link = hard_links_.find(name); link != hard_links_.end()) {
    if (SharingConflict(link->second, kDelete, kAll) != 0)
      return platform::error::kSharingViolation;
    hard_links_.erase(link);
    changed.push_back(name);
    return 0;
  }
  auto file = files_.find(name);
  if (file == files_.end()) return platform::error::kFileNotFound;
  if (delete_pending_.count(name) != 0) return platform::error::kAccessDenied;
  if (SharingConflict(name, kDelete, kAll) != 0) return platform::error::kSharingViolation;
  for (const auto& [handle, open] : handles_) {
    if (open.key != name) continue;
    // Open, sharing deletion: the name stays until the last handle closes.
    delete_pending_.insert(name);
    changed.push_back(name);
    return 0;
  }
  // The bytes stay with the first remaining link, which the others now share.
  Text heir;
  for (auto& [link, target] : hard_links_) {
    if (target != name) continue;
    if (heir.empty()) heir = link;
    target = heir;
  }
  if (!heir.empty()) {
    hard_links_.erase(heir);
    files_[heir] = std::move(file->second);
    acls_[heir] = AclOf(name);
  }
  files_.erase(name);
  acls_.erase(name);
  changed.push_back(name);
  return 0;
}

std::uint32_t FakeFileSystem::UserKeepWriteDacHandle(const Text& path) {
  const Text key = Key(path);
  if (files_.count(key) == 0 && directories_.count(key) == 0) return platform::error::kFileNotFound;
  const Acl acl = AclOf(key);
  if (acl.owner != Owner::kUser && !acl.user_may_change) return platform::error::kAccessDenied;
  write_dac_handles_.insert(key);
  return 0;
}

std::uint32_t FakeFileSystem::UserGrantFullControl(const Text& path) {
  const Text key = Key(path);
  if (files_.count(key) == 0 && directories_.count(key) == 0) return platform::error::kFileNotFound;
  Acl& acl = acls_[key] = AclOf(key);
  if (acl.owner != Owner::kUser && !acl.user_may_change && write_dac_handles_.count(key) == 0) {
    return platform::error::kAccessDenied;
  }
  acl.user_may_change = true;
  // The new ACE is inheritable and reaches what is inside. On Windows the
  // caller pushes it out and needs WRITE_DAC on each child: the fake lets
  // the attacker do more than Windows would.
  const Text prefix = key + u"\\";
  for (auto& [inner, inner_acl] : acls_) {
    if (inner.rfind(prefix, 0) == 0) inner_acl.user_may_change = true;
  }
  return 0;
}

std::uint32_t FakeFileSystem::UserDelete(const Text& path) {
  const Text key = Key(path);
  if (directories_.count(key) != 0) return platform::error::kAccessDenied;
  if (files_.count(key) == 0) return platform::error::kFileNotFound;
  if (!UserMayRemove(key)) return platform::error::kAccessDenied;
  const std::size_t stub_changes = changed.size();
  const std::uint32_t error = RemoveName(NameKey(path));
  changed.resize(stub_changes);
  return error;
}

void FakeFileSystem::MoveTree(const Text& source, const Text& target) {
  auto move_keys = [&](auto& entries) {
    auto moved = entries;
    moved.clear();
    for (auto& [key, value] : entries) {
      const bool inside = key == source || key.rfind(source + u"\\", 0) == 0;
      moved.emplace(inside ? target + key.substr(source.size()) : key, std::move(value));
    }
    entries = std::move(moved);
  };
  move_keys(files_);
  move_keys(directories_);
  move_keys(acls_);
  move_keys(junctions_);
  move_keys(hard_links_);
  move_keys(held_directories_);
  auto moved = [&](const Text& key) {
    const bool inside = key == source || key.rfind(source + u"\\", 0) == 0;
    return inside ? target + key.substr(source.size()) : key;
  };
  for (auto& [link, file] : hard_links_) file = moved(file);
  for (auto& [handle, open] : handles_) open.key = moved(open.key);
  for (std::set<Text>* kept : {&write_dac_handles_, &attributes_handles_}) {
    std::set<Text> renamed;
    for (const Text& key : *kept) renamed.insert(moved(key));
    *kept = std::move(renamed);
  }
}

std::uint32_t FakeFileSystem::UserRename(const Text& from, const Text& to) {
  const Text source = Key(from);
  const Text target = Key(to);
  const bool folder = directories_.count(source) != 0;
  if (!folder && files_.count(source) == 0) return platform::error::kFileNotFound;
  if (files_.count(target) != 0 || directories_.count(target) != 0)
    return platform::error::kAlreadyExists;
  if (directories_.count(Parent(target)) == 0) return platform::error::kPathNotFound;
  if (!UserMayRemove(source) || !UserMayAddTo(Parent(target)))
    return platform::error::kAccessDenied;
  if (const std::uint32_t conflict = SharingConflict(source, kDelete, kAll); conflict != 0)
    return conflict;
  // Windows refuses to rename a folder while anything inside it is open.
  if (folder && OpenInside(source)) return platform::error::kAccessDenied;
  MoveTree(source, target);
  return 0;
}

std::uint32_t FakeFileSystem::UserWrite(const Text& path, Bytes data) {
  const Text key = Key(path);
  if (directories_.count(key) != 0) return platform::error::kAccessDenied;
  if (files_.count(key) != 0) {
    if (!UserMayChange(key)) return platform::error::kAccessDenied;
    if (const std::uint32_t conflict = SharingConflict(key, kWrite, kAll); conflict != 0)
      return conflict;
  } else {
    if (directories_.count(Parent(key)) == 0) return platform::error::kPathNotFound;
    if (!UserMayAddTo(Parent(key))) return platform::error::kAccessDenied;
    acls_[key] = Acl{};
  }
  files_[key].data = std::move(data);
  return 0;
}

std::uint32_t FakeFileSystem::UserCreateDirectory(const Text& path) {
  const Text key = Key(path);
  if (files_.count(key) != 0 || directories_.count(key) != 0)
    return platform::error::kAlreadyExists;
  if (directories_.count(Parent(key)) == 0) return platform::error::kPathNotFound;
  if (!UserMayAddTo(Parent(key))) return platform::error::kAccessDenied;
  directories_[key] = platform::file::kAttributeDirectory;
  acls_[key] = Acl{};
  return 0;
}

std::uint32_t FakeFileSystem::UserKeepWriteHandle(const Text& path) {
  const Text key = Key(path);
  if (files_.count(key) == 0 && directories_.count(key) == 0) return platform::error::kFileNotFound;
  if (!UserMayChange(key)) return platform::error::kAccessDenied;
  if (const std::uint32_t conflict = SharingConflict(key, kWrite, kAll); conflict != 0)
    return conflict;
  handles_[next_handle_++] = {key, kWrite, kAll};
  return 0;
}

std::uint32_t FakeFileSystem::UserMakeJunction(const Text& path, const Text& target) {
  const Text key = EntryKey(path);
  if (files_.count(key) != 0 || junctions_.count(key) != 0) return platform::error::kAlreadyExists;
  if (directories_.count(key) != 0) {
    // FSCTL_SET_REPARSE_POINT needs an empty folder and a handle able to write it.
    const Text prefix = key + u"\\";
    auto inside = [&](const auto& entry) { return entry.first.rfind(prefix, 0) == 0; };
    if (std::any_of(files_.begin(), files_.end(), inside) ||
        std::any_of(directories_.begin(), directories_.end(), inside)) {
      return platform::error::kDirNotEmpty;
    }
    const bool kept = attributes_handles_.count(key) != 0 ||
                      std::any_of(handles_.begin(), handles_.end(), [&](const auto& open) {
                        return open.second.key == key && (open.second.access & kWrite) != 0;
                      });
    if (!kept) {
      if (!UserMayChange(key)) return platform::error::kAccessDenied;
      if (const std::uint32_t conflict = SharingConflict(key, kWrite, kAll); conflict != 0)
        return conflict;
    }
    directories_.erase(key);
  } else {
    if (directories_.count(Parent(key)) == 0) return platform::error::kPathNotFound;
    if (!UserMayAddTo(Parent(key))) return platform::error::kAccessDenied;
    acls_[key] = Acl{};
  }
  junctions_[key] = Key(target);
  return 0;
}

std::uint32_t FakeFileSystem::UserRetargetJunction(const Text& path, const Text& target) {
  auto junction = junctions_.find(EntryKey(path));
  if (junction == junctions_.end()) return platform::error::kFileNotFound;
  if (!UserMayChange(junction->first)) return platform::error::kAccessDenied;
  junction->second = Key(target);
  return 0;
}

std::uint32_t FakeFileSystem::UserKeepAttributesHandle(const Text& path) {
  const Text key = Key(path);
  if (files_.count(key) == 0 && directories_.count(key) == 0) return platform::error::kFileNotFound;
  if (!UserMayChange(key)) return platform::error::kAccessDenied;
  attributes_handles_.insert(key);
  return 0;
}

std::uint32_t FakeFileSystem::UserKeepHandleWithoutDeleteSharing(const Text& path) {
  const Text key = Key(path);
  if (files_.count(key) == 0 && directories_.count(key) == 0) return platform::error::kFileNotFound;
  if (const std::uint32_t conflict = SharingConflict(key, kRead, kRead | kWrite); conflict != 0)
    return conflict;
  handles_[next_handle_++] = {key, kRead, kRead | kWrite};
  return 0;
}

std::uint32_t FakeFileSystem::UserMakeHardLink(const Text& link, const Text& target) {
  const Text file = Key(target);
  const Text name = NameKey(link);
  if (files_.count(file) == 0) return platform::error::kFileNotFound;
  if (files_.count(name) != 0 || directories_.count(name) != 0 || hard_links_.count(name) != 0 ||
      junctions_.count(name) != 0) {
    return platform::error::kAlreadyExists;
  }
  if (directories_.count(Parent(name)) == 0) return platform::error::kPathNotFound;
  if (!UserMayAddTo(Parent(name))) return platform::error::kAccessDenied;
  hard_links_[name] = file;
  return 0;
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
    // An empty file cannot be mapped.
    *error = platform::error::kFileInvalid;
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
