#include "platform/fake/fake_registry.h"

#include <cstring>
#include <stdexcept>

#include "platform/error_codes.h"
#include "platform/fake/fake_util.h"

namespace ombrix::fake {

namespace {
// Access rights beyond reading.
constexpr std::uint32_t kWriteRights =
    0x0002 | 0x0004 | 0x0020 | 0x00010000 | 0x00040000 | 0x00080000;

// The keys WoW64 redirects for a 32-bit program on 64-bit Windows 7 and later
// ("Registry Keys Affected by WOW64"): a key takes the rule of the longest entry
// that heads its path, and a key under no entry is shared.
struct Redirection {
  platform::RegRoot root;
  const char16_t* path;
  bool redirected;
};
constexpr auto kLm = platform::RegRoot::LocalMachine;
constexpr auto kCu = platform::RegRoot::CurrentUser;
constexpr auto kCr = platform::RegRoot::ClassesRoot;
constexpr Redirection kRedirections[] = {
    {kLm, u"Software", true},
    {kLm, u"Software\\Classes", false},
    {kLm, u"Software\\Classes\\CLSID", true},
    {kLm, u"Software\\Classes\\DirectShow", true},
    {kLm, u"Software\\Classes\\Interface", true},
    {kLm, u"Software\\Classes\\Media Type", true},
    {kLm, u"Software\\Classes\\MediaFoundation", true},
    {kLm, u"Software\\Clients", false},
    {kLm, u"Software\\Microsoft\\COM3", false},
    {kLm, u"Software\\Microsoft\\Cryptography\\Calais\\Current", false},
    {kLm, u"Software\\Microsoft\\Cryptography\\Calais\\Readers", false},
    {kLm, u"Software\\Microsoft\\Cryptography\\Services", false},
    {kLm, u"Software\\Microsoft\\CTF\\SystemShared", false},
    {kLm, u"Software\\Microsoft\\CTF\\TIP", false},
    {kLm, u"Software\\Microsoft\\DFS", false},
    {kLm, u"Software\\Microsoft\\Driver Signing", false},
    {kLm, u"Software\\Microsoft\\EnterpriseCertificates", false},
    {kLm, u"Software\\Microsoft\\EventSystem", false},
    {kLm, u"Software\\Microsoft\\MSMQ", false},
    {kLm, u"Software\\Microsoft\\Non-Driver Signing", false},
    {kLm, u"Software\\Microsoft\\Notepad\\DefaultFonts", false},
    {kLm, u"Software\\Microsoft\\OLE", false},
    {kLm, u"Software\\Microsoft\\RAS", false},
    {kLm, u"Software\\Microsoft\\RPC", false},
    {kLm, u"Software\\Microsoft\\Shared Tools\\MSInfo", false},
    {kLm, u"Software\\Microsoft\\SystemCertificates", false},
    {kLm, u"Software\\Microsoft\\TermServLicensing", false},
    {kLm, u"Software\\Microsoft\\Transaction Server", false},
    {kLm, u"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths", false},
    {kLm, u"Software\\Microsoft\\Windows\\CurrentVersion\\Control Panel\\Cursors\\Schemes", false},
    {kLm, u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\AutoplayHandlers", false},
    {kLm, u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\DriveIcons", false},
    {kLm, u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\KindMap", false},
    {kLm, u"Software\\Microsoft\\Windows\\CurrentVersion\\Group Policy", false},
    {kLm, u"Software\\Microsoft\\Windows\\CurrentVersion\\Policies", false},
    {kLm, u"Software\\Microsoft\\Windows\\CurrentVersion\\PreviewHandlers", false},
    {kLm, u"Software\\Microsoft\\Windows\\CurrentVersion\\Setup", false},
    {kLm, u"Software\\Microsoft\\Windows\\CurrentVersion\\Telephony\\Locations", false},
    {kLm, u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Console", false},
    {kLm, u"Software\\Microsoft\\Windows NT\\CurrentVersion\\FontDpi", false},
    {kLm, u"Software\\Microsoft\\Windows NT\\CurrentVersion\\FontLink", false},
    {kLm, u"Software\\Microsoft\\Windows NT\\CurrentVersion\\FontMapper", false},
    {kLm, u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts", false},
    {kLm, u"Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes", false},
    {kLm, u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Gre_Initialize", false},
    {kLm, u"Software\\Microsoft\\Windows NT\\CurrentVersion\\LanguagePack", false},
    {kLm, u"Software\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards", false},
    {kLm, u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Perflib", false},
    {kLm, u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Ports", false},
    {kLm, u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Print", false},
    {kLm, u"Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList", false},
    {kLm, u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones", false},
    {kLm, u"Software\\Policies", false},
    {kLm, u"Software\\RegisteredApplications", false},
    {kCu, u"Software\\Classes\\CLSID", true},
    {kCu, u"Software\\Classes\\DirectShow", true},
    {kCu, u"Software\\Classes\\Interface", true},
    {kCu, u"Software\\Classes\\Media Type", true},
    {kCu, u"Software\\Classes\\MediaFoundation", true},
    {kCr, u"CLSID", true},
    {kCr, u"DirectShow", true},
    {kCr, u"Interface", true},
    {kCr, u"Media Type", true},
    {kCr, u"MediaFoundation", true},
};

std::vector<Text> SplitPath(const Text& path) {
  std::vector<Text> parts;
  Text current;
  for (char16_t c : path) {
    if (c == u'\\') {
      if (!current.empty()) parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) parts.push_back(current);
  return parts;
}

// Whether the key at `path` (its parts, below the root) is redirected.
bool Redirected(platform::RegRoot root, const std::vector<Text>& path) {
  bool redirected = false;
  std::size_t longest = 0;
  for (const auto& entry : kRedirections) {
    if (entry.root != root) continue;
    const std::vector<Text> parts = SplitPath(entry.path);
    if (parts.size() <= longest || parts.size() > path.size()) continue;
    bool heads = true;
    for (std::size_t i = 0; i < parts.size() && heads; ++i) {
      heads = Folded(parts[i]) == Folded(path[i]);
    }
    if (!heads) continue;
    longest = parts.size();
    redirected = entry.redirected;
  }
  return redirected;
}
}  // namespace

std::vector<Text> FakeRegistry::Split(const Text& path) { return SplitPath(path); }

void FakeRegistry::Use64BitWindows() {
  if (!hives_.empty()) throw std::logic_error("Use64BitWindows after keys were set up");
  windows64_ = true;
}

FakeRegistry::View FakeRegistry::ViewFor(std::uint32_t access, View otherwise) {
  if (access & platform::reg::kWow64_64Key) return View::k64;
  if (access & platform::reg::kWow64_32Key) return View::k32;
  return otherwise;
}

FakeRegistry::View FakeRegistry::Stored(const Location& where) const {
  if (!windows64_) return View::k32;
  return where.view == View::k32 && Redirected(where.root, where.path) ? View::k32 : View::k64;
}

FakeRegistry::Node& FakeRegistry::Hive(platform::RegRoot root, View stored) {
  return hives_[{static_cast<int>(root), static_cast<int>(stored)}];
}

const FakeRegistry::Node* FakeRegistry::Find(const Location& where) const {
  auto hive = hives_.find({static_cast<int>(where.root), static_cast<int>(Stored(where))});
  if (hive == hives_.end()) return nullptr;
  const Node* node = &hive->second;
  for (const auto& part : where.path) {
    auto it = node->children.find(Folded(part));
    if (it == node->children.end()) return nullptr;
    node = &it->second;
  }
  return node;
}

FakeRegistry::Node* FakeRegistry::Find(const Location& where) {
  Node* node = &Hive(where.root, Stored(where));
  for (const auto& part : where.path) {
    auto it = node->children.find(Folded(part));
    if (it == node->children.end()) return nullptr;
    node = &it->second;
  }
  return node;
}

FakeRegistry::Node& FakeRegistry::Make(const Location& where) {
  Node* node = &Hive(where.root, Stored(where));
  for (const auto& part : where.path) {
    Node& child = node->children[Folded(part)];
    if (child.name.empty()) child.name = part;
    node = &child;
  }
  return *node;
}

bool FakeRegistry::Denied(const Location& where) const {
  for (const auto& denied : open_denied_) {
    if (denied.root != where.root || Stored(denied) != Stored(where) ||
        denied.path.size() != where.path.size()) {
      continue;
    }
    bool same = true;
    for (std::size_t i = 0; i < where.path.size() && same; ++i) {
      same = Folded(denied.path[i]) == Folded(where.path[i]);
    }
    if (same) return true;
  }
  return false;
}

std::uint32_t FakeRegistry::Open(Location where, std::uint32_t access, bool create,
                                 platform::RegHandle* key) {
  *key = 0;
  const std::uint32_t both_views = platform::reg::kWow64_32Key | platform::reg::kWow64_64Key;
  if ((access & both_views) == both_views) return platform::error::kInvalidParameter;
  if (Denied(where)) return platform::error::kAccessDenied;
  const bool wants_write = (access & kWriteRights) != 0;
  if (wants_write && write_denied_.count(where.root)) return platform::error::kAccessDenied;
  if (Find(where) == nullptr) {
    if (!create) return platform::error::kFileNotFound;
    Make(where);
  }
  *key = next_handle_++;
  handles_[*key] = {std::move(where), access};
  return 0;
}

std::uint32_t FakeRegistry::OpenKey(platform::RegRoot root, const Text& path, std::uint32_t access,
                                    platform::RegHandle* key) {
  return Open({root, ViewFor(access, View::k32), Split(path)}, access, false, key);
}

std::uint32_t FakeRegistry::CreateKey(platform::RegRoot root, const Text& path,
                                      std::uint32_t access, platform::RegHandle* key) {
  return Open({root, ViewFor(access, View::k32), Split(path)}, access, true, key);
}

std::uint32_t FakeRegistry::OpenSubKey(platform::RegHandle parent, const Text& path,
                                       std::uint32_t access, platform::RegHandle* key) {
  auto it = handles_.find(parent);
  if (it == handles_.end()) {
    *key = 0;
    return platform::error::kInvalidHandle;
  }
  Location where = it->second.where;
  where.view = ViewFor(access, where.view);
  for (auto& part : Split(path)) where.path.push_back(part);
  return Open(std::move(where), access, false, key);
}

std::uint32_t FakeRegistry::QueryValue(platform::RegHandle key, const Text& name,
                                       std::uint32_t* type, std::uint8_t* data,
                                       std::uint32_t* size) {
  auto it = handles_.find(key);
  if (it == handles_.end()) return platform::error::kInvalidHandle;
  Node* node = Find(it->second.where);
  if (node == nullptr) return platform::error::kFileNotFound;
  auto value = node->values.find(Folded(name));
  if (value == node->values.end()) return platform::error::kFileNotFound;
  Value& v = value->second.second;
  const std::uint32_t result = Answer(v, type, data, size);
  auto change = node->after_next_query.find(value->first);
  if (change != node->after_next_query.end()) {
    v = std::move(change->second);
    node->after_next_query.erase(change);
  }
  return result;
}

std::uint32_t FakeRegistry::Answer(const Value& v, std::uint32_t* type, std::uint8_t* data,
                                   std::uint32_t* size) {
  if (type != nullptr) *type = v.type;
  const auto length = static_cast<std::uint32_t>(v.data.size());
  if (data == nullptr) {
    if (size != nullptr) *size = length;
    return 0;
  }
  if (size == nullptr) return 87;  // ERROR_INVALID_PARAMETER
  if (*size < length) {
    *size = length;
    return platform::error::kMoreData;
  }
  if (length != 0) std::memcpy(data, v.data.data(), length);
  *size = length;
  return 0;
}

std::uint32_t FakeRegistry::SetValue(platform::RegHandle key, const Text& name, std::uint32_t type,
                                     const std::uint8_t* data, std::uint32_t size) {
  auto it = handles_.find(key);
  if (it == handles_.end()) return platform::error::kInvalidHandle;
  if ((it->second.access & platform::reg::kSetValue) == 0) return platform::error::kAccessDenied;
  Node* node = Find(it->second.where);
  if (node == nullptr) return platform::error::kKeyDeleted;
  node->values[Folded(name)] = {name, {type, Bytes(data, data + size)}};
  return 0;
}

std::uint32_t FakeRegistry::DeleteValue(platform::RegHandle key, const Text& name) {
  auto it = handles_.find(key);
  if (it == handles_.end()) return platform::error::kInvalidHandle;
  if ((it->second.access & platform::reg::kSetValue) == 0) return platform::error::kAccessDenied;
  Node* node = Find(it->second.where);
  if (node == nullptr || node->values.erase(Folded(name)) == 0)
    return platform::error::kFileNotFound;
  return 0;
}

std::uint32_t FakeRegistry::DeleteKey(platform::RegHandle key, const Text& subkey) {
  auto it = handles_.find(key);
  if (it == handles_.end()) return platform::error::kInvalidHandle;
  if (write_denied_.count(it->second.where.root)) return platform::error::kAccessDenied;
  Location where = it->second.where;
  auto parts = Split(subkey);
  if (parts.empty()) return platform::error::kFileNotFound;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) where.path.push_back(parts[i]);
  Node* parent = Find(where);
  if (parent == nullptr) return platform::error::kFileNotFound;
  auto child = parent->children.find(Folded(parts.back()));
  if (child == parent->children.end()) return platform::error::kFileNotFound;
  if (!child->second.children.empty()) return platform::error::kAccessDenied;
  parent->children.erase(child);
  return 0;
}

std::uint32_t FakeRegistry::EnumKey(platform::RegHandle key, std::uint32_t index,
                                    std::uint32_t capacity, Text* name) {
  auto it = handles_.find(key);
  if (it == handles_.end()) return platform::error::kInvalidHandle;
  const Node* node = Find(it->second.where);
  if (node == nullptr) return platform::error::kKeyDeleted;
  if (index >= node->children.size()) return platform::error::kNoMoreItems;
  auto child = node->children.begin();
  std::advance(child, index);
  if (child->second.name.size() + 1 > capacity) return platform::error::kMoreData;
  *name = child->second.name;
  return 0;
}

void FakeRegistry::CloseKey(platform::RegHandle key) { handles_.erase(key); }

void FakeRegistry::SetValue(platform::RegRoot root, const Text& path, const Text& name,
                            std::uint32_t type, Bytes data, View view) {
  Node& node = Make({root, view, Split(path)});
  node.values[Folded(name)] = {name, {type, std::move(data)}};
}

void FakeRegistry::SetString(platform::RegRoot root, const Text& path, const Text& name,
                             const Text& value, View view) {
  SetValue(root, path, name, platform::reg::kSz, BytesOf(value, true), view);
}

void FakeRegistry::SetDword(platform::RegRoot root, const Text& path, const Text& name,
                            std::uint32_t value, View view) {
  SetValue(root, path, name, platform::reg::kDword,
           {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)},
           view);
}

void FakeRegistry::SetMultiString(platform::RegRoot root, const Text& path, const Text& name,
                                  const std::vector<Text>& strings, View view) {
  Bytes data;
  for (const auto& s : strings) {
    Bytes part = BytesOf(s, true);
    data.insert(data.end(), part.begin(), part.end());
  }
  data.push_back(0);
  data.push_back(0);
  SetValue(root, path, name, platform::reg::kMultiSz, std::move(data), view);
}

void FakeRegistry::CreateKeyForTest(platform::RegRoot root, const Text& path, View view) {
  Make({root, view, Split(path)});
}

void FakeRegistry::ChangeAfterNextQuery(platform::RegRoot root, const Text& path, const Text& name,
                                        std::uint32_t type, Bytes data, View view) {
  Make({root, view, Split(path)}).after_next_query[Folded(name)] = {type, std::move(data)};
}

std::optional<FakeRegistry::Value> FakeRegistry::GetValue(platform::RegRoot root, const Text& path,
                                                          const Text& name, View view) const {
  const Node* node = Find({root, view, Split(path)});
  if (node == nullptr) return std::nullopt;
  auto it = node->values.find(Folded(name));
  if (it == node->values.end()) return std::nullopt;
  return it->second.second;
}

std::optional<Text> FakeRegistry::GetString(platform::RegRoot root, const Text& path,
                                            const Text& name, View view) const {
  auto value = GetValue(root, path, name, view);
  if (!value || value->type != platform::reg::kSz) return std::nullopt;
  return platform::RegistryText(value->data.data(), value->data.size());
}

std::optional<std::uint32_t> FakeRegistry::GetDword(platform::RegRoot root, const Text& path,
                                                    const Text& name, View view) const {
  auto value = GetValue(root, path, name, view);
  if (!value || value->type != platform::reg::kDword || value->data.size() != 4) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(value->data[0] | (value->data[1] << 8) |
                                    (value->data[2] << 16) |
                                    (static_cast<std::uint32_t>(value->data[3]) << 24));
}

bool FakeRegistry::KeyExists(platform::RegRoot root, const Text& path, View view) const {
  return Find({root, view, Split(path)}) != nullptr;
}

void FakeRegistry::DenyOpen(platform::RegRoot root, const Text& path, View view) {
  open_denied_.push_back({root, view, Split(path)});
}

}  // namespace ombrix::fake
