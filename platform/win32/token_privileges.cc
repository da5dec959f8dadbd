#include "platform/win32/token_privileges.h"

#include <cstddef>

namespace ombrix::platform::win32 {

namespace {

// TOKEN_PRIVILEGES with room for `count` entries.
std::vector<BYTE> PrivilegeBuffer(std::size_t count) {
  return std::vector<BYTE>(offsetof(TOKEN_PRIVILEGES, Privileges) +
                           count * sizeof(LUID_AND_ATTRIBUTES));
}

}  // namespace

ScopedPrivileges::ScopedPrivileges(std::initializer_list<const wchar_t*> names) {
  HANDLE raw = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &raw)) {
    return;
  }
  token_.Reset(raw);
  std::vector<BYTE> wanted = PrivilegeBuffer(names.size());
  auto* privileges = reinterpret_cast<TOKEN_PRIVILEGES*>(wanted.data());
  DWORD count = 0;
  for (const wchar_t* name : names) {
    LUID_AND_ATTRIBUTES& entry = privileges->Privileges[count];
    if (!::LookupPrivilegeValueW(nullptr, name, &entry.Luid)) continue;
    entry.Attributes = SE_PRIVILEGE_ENABLED;
    ++count;
  }
  privileges->PrivilegeCount = count;
  previous_ = PrivilegeBuffer(names.size());
  DWORD returned = 0;
  if (count == 0 || !::AdjustTokenPrivileges(
                        token_.get(), FALSE, privileges, static_cast<DWORD>(previous_.size()),
                        reinterpret_cast<TOKEN_PRIVILEGES*>(previous_.data()), &returned)) {
    previous_.clear();
  }
}

ScopedPrivileges::~ScopedPrivileges() {
  if (previous_.empty()) return;
  auto* previous = reinterpret_cast<TOKEN_PRIVILEGES*>(previous_.data());
  if (previous->PrivilegeCount != 0) {
    ::AdjustTokenPrivileges(token_.get(), FALSE, previous, 0, nullptr, nullptr);
  }
}

}  // namespace ombrix::platform::win32
