// An in-memory registry with the Win32 rules the stub relies on: case-blind
// key and value names, size queries and ERROR_MORE_DATA, access that tests can
// deny, and, on a 64-bit Windows, the two views a 32-bit program sees (WoW64).
#pragma once

#include <map>
#include <optional>
#include <set>
#include <vector>

#include "platform/registry.h"

namespace ombrix::fake {

class FakeRegistry : public platform::Registry {
 public:
  // The view a key is reached through; the default view of a 32-bit process
  // is the 32-bit one. On a 32-bit Windows there is one registry and the view
  // is ignored, as KEY_WOW64_64KEY is there.
  enum class View { k32, k64 };

  // A 64-bit Windows (7 and later): HKEY_LOCAL_MACHINE\Software has a view of
  // its own for 32-bit programs, except the keys Windows shares between the
  // views, and the COM class keys under the Classes keys are redirected.
  // Set up first: keys made before it would change view.
  void Use64BitWindows();

  struct Value {
    std::uint32_t type = 0;
    Bytes data;
  };

  // Set-up and inspection for tests. Keys are created as needed.
  void SetValue(platform::RegRoot root, const Text& path, const Text& name, std::uint32_t type,
                Bytes data, View view = View::k32);
  void SetString(platform::RegRoot root, const Text& path, const Text& name, const Text& value,
                 View view = View::k32);
  void SetDword(platform::RegRoot root, const Text& path, const Text& name, std::uint32_t value,
                View view = View::k32);
  void SetMultiString(platform::RegRoot root, const Text& path, const Text& name,
                      const std::vector<Text>& strings, View view = View::k32);
  void CreateKeyForTest(platform::RegRoot root, const Text& path, View view = View::k32);
  // Another program's write between two queries: once the next query of the
  // value (a size query too) has answered, the value is `type` and `data`.
  void ChangeAfterNextQuery(platform::RegRoot root, const Text& path, const Text& name,
                            std::uint32_t type, Bytes data, View view = View::k32);
  std::optional<Value> GetValue(platform::RegRoot root, const Text& path, const Text& name,
                                View view = View::k32) const;
  // The text of a REG_SZ value up to its first null; nullopt for other types.
  std::optional<Text> GetString(platform::RegRoot root, const Text& path, const Text& name,
                                View view = View::k32) const;
  std::optional<std::uint32_t> GetDword(platform::RegRoot root, const Text& path, const Text& name,
                                        View view = View::k32) const;
  bool KeyExists(platform::RegRoot root, const Text& path, View view = View::k32) const;

  // Without administrator rights: every open or create of a key under the
  // root that asks for more than read access fails with ERROR_ACCESS_DENIED.
  void DenyWrites(platform::RegRoot root) { write_denied_.insert(root); }
  // Opening this key (or creating it) fails with ERROR_ACCESS_DENIED.
  void DenyOpen(platform::RegRoot root, const Text& path, View view = View::k32);

  // Keys opened and not yet closed: 0 after code that releases every key.
  std::size_t OpenKeyCount() const { return handles_.size(); }

  // platform::Registry
  std::uint32_t OpenKey(platform::RegRoot root, const Text& path, std::uint32_t access,
                        platform::RegHandle* key) override;
  std::uint32_t CreateKey(platform::RegRoot root, const Text& path, std::uint32_t access,
                          platform::RegHandle* key) override;
  std::uint32_t OpenSubKey(platform::RegHandle parent, const Text& path, std::uint32_t access,
                           platform::RegHandle* key) override;
  std::uint32_t QueryValue(platform::RegHandle key, const Text& name, std::uint32_t* type,
                           std::uint8_t* data, std::uint32_t* size) override;
  std::uint32_t SetValue(platform::RegHandle key, const Text& name, std::uint32_t type,
                         const std::uint8_t* data, std::uint32_t size) override;
  std::uint32_t DeleteValue(platform::RegHandle key, const Text& name) override;
  std::uint32_t DeleteKey(platform::RegHandle key, const Text& subkey) override;
  std::uint32_t EnumKey(platform::RegHandle key, std::uint32_t index, std::uint32_t capacity,
                        Text* name) override;
  void CloseKey(platform::RegHandle key) override;

 private:
  struct Node {
    Text name;
    std::map<Text, Node> children;                  // by lower-case name
    std::map<Text, std::pair<Text, Value>> values;  // lower-case name -> (name, value)
    std::map<Text, Value> after_next_query;         // lower-case name -> what it becomes
  };
  struct Location {
    platform::RegRoot root;
    View view;
    std::vector<Text> path;  // original spelling
  };
  struct OpenHandle {
    Location where;
    std::uint32_t access;
  };

  static std::vector<Text> Split(const Text& path);
  // The view a call asks for: its flag, else `otherwise`.
  static View ViewFor(std::uint32_t access, View otherwise);
  // Where a key reached through a view is stored: a shared key has one copy.
  View Stored(const Location& where) const;
  Node& Hive(platform::RegRoot root, View stored);
  const Node* Find(const Location& where) const;
  Node* Find(const Location& where);
  Node& Make(const Location& where);
  std::uint32_t Open(Location where, std::uint32_t access, bool create, platform::RegHandle* key);
  bool Denied(const Location& where) const;
  // RegQueryValueExW's answer from a value.
  static std::uint32_t Answer(const Value& value, std::uint32_t* type, std::uint8_t* data,
                              std::uint32_t* size);

  bool windows64_ = false;
  std::map<std::pair<int, int>, Node> hives_;
  std::map<platform::RegHandle, OpenHandle> handles_;
  platform::RegHandle next_handle_ = 0x100;
  std::set<platform::RegRoot> write_denied_;
  std::vector<Location> open_denied_;
};

}  // namespace ombrix::fake
