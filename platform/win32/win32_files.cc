#include "platform/win32/win32_files.h"

#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>
#include <winternl.h>

#include <cstring>
#include <vector>

#include "platform/win32/administrators_sid.h"
#include "platform/win32/token_privileges.h"
#include "platform/win32/wide_text.h"

namespace ombrix::platform::win32 {
namespace {

HANDLE HandleOf(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

// The native file calls: ntdll is in every process, and its exports are
// looked up rather than imported (the import library is not the system's).
template <typename Function>
Function NtdllExport(const char* name) {
  return reinterpret_cast<Function>(
      reinterpret_cast<void (*)()>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), name)));
}

std::uint32_t Opened(HANDLE handle, FileHandle* file) {
  if (handle == INVALID_HANDLE_VALUE) {
    *file = 0;
    return ::GetLastError();
  }
  *file = reinterpret_cast<FileHandle>(handle);
  return ERROR_SUCCESS;
}

// The buffer of a call that returns the length it copied, below `capacity`
// when everything fitted.
Text Filled(Text buffer, DWORD length, DWORD capacity) {
  if (length == 0 || length >= capacity) return Text();
  buffer.resize(length);
  return buffer;
}

// GetWindowsDirectoryW or GetSystemWindowsDirectoryW into MAX_PATH characters.
Text WindowsFolder(UINT(WINAPI* query)(LPWSTR, UINT)) {
  Text buffer(MAX_PATH, u'\0');
  const UINT length = query(WideBuffer(buffer), MAX_PATH);
  return Filled(std::move(buffer), length, MAX_PATH);
}

// SYSTEM and the Administrators: full control; Users: read and execute
// (FILE_GENERIC_READ | FILE_GENERIC_EXECUTE). Inherited by what is made
// inside, nothing inherited from above.
constexpr char16_t kAdminOnlyDacl[] = u"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";

// The admin-only security descriptor, or null with the last error set.
ScopedLocalMemory AdminOnlyDescriptor() {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(Wide(kAdminOnlyDacl), SDDL_REVISION_1,
                                                              &descriptor, nullptr)) {
    return ScopedLocalMemory(nullptr);
  }
  return ScopedLocalMemory(descriptor);
}

// Owners that no one but an administrator can be. The running user is not
// one of them: under UAC the user's unelevated programs carry the same SID,
// and an owner may always rewrite the DACL.
bool IsTrustedOwner(PSID sid) {
  return IsSid(sid, LocalSystemSid()) || IsSid(sid, AdministratorsSid());
}

// Makes the Administrators the owner of the open object.
DWORD GiveToAdministrators(HANDLE object) {
  const ScopedSid administrators = AdministratorsSid();
  if (!administrators.IsValid()) return ::GetLastError();
  return ::SetSecurityInfo(object, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, administrators.get(),
                           nullptr, nullptr, nullptr);
}

// `text` in capitals as the file system compares names.
Text Upper(Text text) {
  if (!text.empty()) ::CharUpperBuffW(WideBuffer(text), static_cast<DWORD>(text.size()));
  return text;
}

// The open file's name below its volume's root (\folder\file), as the
// file system reached it: after every junction and mount point on the way.
// NtQueryInformationFile answers this from XP on (GetFinalPathNameByHandleW,
// Vista's, asks the same).
bool VolumeRelativeName(HANDLE file, Text* name) {
  const auto query = NtdllExport<decltype(&::NtQueryInformationFile)>("NtQueryInformationFile");
  if (!query) return false;
  // FILE_NAME_INFORMATION: the name's length in bytes, then the name.
  constexpr std::size_t kHeader = sizeof(ULONG);
  std::vector<std::uint8_t> buffer(kHeader + 2 * 32768);
  IO_STATUS_BLOCK status_block = {};
  const NTSTATUS status = query(file, &status_block, buffer.data(),
                                static_cast<ULONG>(buffer.size()), FileNameInformation);
  if (status < 0) return false;
  ULONG bytes = 0;
  std::memcpy(&bytes, buffer.data(), sizeof(bytes));
  if (bytes > buffer.size() - kHeader) return false;
  name->resize(bytes / 2);
  std::memcpy(name->data(), buffer.data() + kHeader, name->size() * 2);
  return true;
}

}  // namespace

Text Win32FileSystem::ModuleFileName(std::uint32_t capacity) {
  Text buffer(capacity, u'\0');
  // A truncated name comes back as `capacity` characters (without a null on XP).
  const DWORD length = ::GetModuleFileNameW(nullptr, WideBuffer(buffer), capacity);
  return Filled(std::move(buffer), length, capacity);
}

std::uint32_t Win32FileSystem::GetTempPath(std::uint32_t capacity, Text* path) {
  Text buffer(capacity, u'\0');
  const DWORD length = ::GetTempPathW(capacity, WideBuffer(buffer));
  *path = Filled(std::move(buffer), length, capacity);
  return length;
}

std::uint32_t Win32FileSystem::GetTempFileName(const Text& dir, const Text& prefix, Text* path) {
  // Windows refuses a longer folder; Wine writes the name past the buffer.
  if (dir.size() > file::kTempFileFolderLimit) {
    ::SetLastError(ERROR_BUFFER_OVERFLOW);
    return 0;
  }
  Text buffer(MAX_PATH, u'\0');
  const UINT unique = ::GetTempFileNameW(Wide(dir), Wide(prefix), 0, WideBuffer(buffer));
  if (unique != 0) {
    TrimAtNull(&buffer);
    *path = std::move(buffer);
  }
  return unique;
}

std::int32_t Win32FileSystem::GetFolderPath(int csidl, Text* path) {
  Text buffer(MAX_PATH, u'\0');
  const HRESULT result = ::SHGetFolderPathW(nullptr, csidl, nullptr, 0, WideBuffer(buffer));
  if (SUCCEEDED(result)) {
    TrimAtNull(&buffer);
    *path = std::move(buffer);
  }
  return result;
}

Text Win32FileSystem::WindowsDirectory() { return WindowsFolder(::GetWindowsDirectoryW); }

Text Win32FileSystem::SystemWindowsDirectory() {
  return WindowsFolder(::GetSystemWindowsDirectoryW);
}

bool Win32FileSystem::SetCurrentDirectory(const Text& path) {
  return ::SetCurrentDirectoryW(Wide(path)) != FALSE;
}

Text Win32FileSystem::CurrentDirectory() {
  // The directory can change between the size query and the copy: ask again
  // until the copy fits.
  DWORD needed = ::GetCurrentDirectoryW(0, nullptr);
  while (needed != 0) {
    Text buffer(needed, u'\0');
    const DWORD length = ::GetCurrentDirectoryW(needed, WideBuffer(buffer));
    if (length < needed) return Filled(std::move(buffer), length, needed);
    needed = length;
  }
  return Text();
}

std::uint32_t Win32FileSystem::ExpandEnvironmentStrings(const Text& text, std::uint32_t capacity,
                                                        Text* expanded) {
  Text buffer(capacity, u'\0');
  const DWORD length = ::ExpandEnvironmentStringsW(Wide(text), WideBuffer(buffer), capacity);
  // The result counts the terminating null.
  if (length != 0 && length <= capacity) {
    TrimAtNull(&buffer);
    *expanded = std::move(buffer);
  }
  return length;
}

std::uint32_t Win32FileSystem::CreateForWrite(const Text& path, FileHandle* file) {
  return Opened(::CreateFileW(Wide(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr),
                file);
}

std::uint32_t Win32FileSystem::OpenShareReadOnly(const Text& path, FileHandle* file) {
  return Opened(::CreateFileW(Wide(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr),
                file);
}

std::uint32_t Win32FileSystem::CheckFinalPath(FileHandle file, const Text& path) {
  // Only X:\... on a fixed drive: a network server could answer the
  // check with one file and Windows Installer with another.
  if (path.size() < 3 || path[1] != u':' || path[2] != u'\\') return ERROR_ACCESS_DENIED;
  const Text root = path.substr(0, 3);
  if (::GetDriveTypeW(Wide(root)) != DRIVE_FIXED) return ERROR_ACCESS_DENIED;
  // The same volume as the drive's root (a mount point may lead elsewhere)...
  BY_HANDLE_FILE_INFORMATION held{};
  DWORD root_serial = 0;
  if (!::GetFileInformationByHandle(HandleOf(file), &held) ||
      !::GetVolumeInformationW(Wide(root), nullptr, 0, &root_serial, nullptr, nullptr, nullptr,
                               0)) {
    return ::GetLastError();
  }
  if (held.dwVolumeSerialNumber != root_serial) return ERROR_ACCESS_DENIED;
  // ...and the same name below it: then no folder on the way is a junction.
  Text name;
  if (!VolumeRelativeName(HandleOf(file), &name)) return ERROR_ACCESS_DENIED;
  return Upper(name) == Upper(path.substr(2)) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

std::uint32_t Win32FileSystem::OpenForRead(const Text& path, FileHandle* file) {
  return Opened(::CreateFileW(Wide(path), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
                file);
}

std::uint32_t Win32FileSystem::Write(FileHandle file, const void* data, std::size_t size) {
  DWORD written = 0;
  if (!::WriteFile(HandleOf(file), data, static_cast<DWORD>(size), &written, nullptr)) {
    return ::GetLastError();
  }
  // The caller sees no count, so a short write must not pass for a whole one.
  return written == size ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

std::uint32_t Win32FileSystem::Read(FileHandle file, void* data, std::size_t size,
                                    std::size_t* read) {
  DWORD got = 0;
  const BOOL ok = ::ReadFile(HandleOf(file), data, static_cast<DWORD>(size), &got, nullptr);
  *read = got;
  return ok ? ERROR_SUCCESS : ::GetLastError();
}

void Win32FileSystem::Close(FileHandle file) { ::CloseHandle(HandleOf(file)); }

bool Win32FileSystem::KeepOpenDeleteOnClose(const Text& path) {
  ScopedHandle handle(::CreateFileW(Wide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  if (!handle.IsValid()) return false;
  kept_open_.push_back(std::move(handle));
  return true;
}

std::uint32_t Win32FileSystem::CreatePrivateDirectory(const Text& path, const Text& security,
                                                      FileHandle* folder_handle) {
  const auto create_file = NtdllExport<decltype(&::NtCreateFile)>("NtCreateFile");
  const auto nt_path_of =
      NtdllExport<decltype(&::RtlDosPathNameToNtPathName_U)>("RtlDosPathNameToNtPathName_U");
  const auto free_text = NtdllExport<decltype(&::RtlFreeUnicodeString)>("RtlFreeUnicodeString");
  const auto dos_error_of =
      NtdllExport<decltype(&::RtlNtStatusToDosError)>("RtlNtStatusToDosError");
  if (!create_file || !nt_path_of || !free_text || !dos_error_of) return ERROR_PROC_NOT_FOUND;

  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(Wide(security), SDDL_REVISION_1,
                                                              &descriptor, nullptr)) {
    return ::GetLastError();
  }
  const ScopedLocalMemory descriptor_owner(descriptor);
  UNICODE_STRING nt_path = {};
  if (!nt_path_of(Wide(path), &nt_path, nullptr, nullptr)) return ERROR_PATH_NOT_FOUND;
  OBJECT_ATTRIBUTES object;
  InitializeObjectAttributes(&object, &nt_path, OBJ_CASE_INSENSITIVE, nullptr, descriptor);
  // Created and opened in one step (CreateDirectoryW and then CreateFileW
  // would leave a moment in which the folder could be swapped), and held
  // without delete sharing: while the handle is open nobody can rename or
  // remove the folder, not even who may delete the temporary folder's children.
  // Reading attributes lets CheckFinalPath ask for the folder's volume.
  HANDLE folder = nullptr;
  IO_STATUS_BLOCK status_block = {};
  const NTSTATUS status = create_file(
      &folder, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE, &object, &status_block,
      nullptr, FILE_ATTRIBUTE_NORMAL, FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_CREATE,
      FILE_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_FOR_BACKUP_INTENT, nullptr, 0);
  free_text(&nt_path);
  if (status < 0) return dos_error_of(status);
  kept_open_.emplace_back(folder);
  *folder_handle = reinterpret_cast<FileHandle>(folder);
  return ERROR_SUCCESS;
}

bool Win32FileSystem::DeleteFile(const Text& path) { return ::DeleteFileW(Wide(path)) != FALSE; }

std::uint32_t Win32FileSystem::CreateAdminOnlyDirectory(const Text& path) {
  FileHandle kept = 0;
  return CreatePrivateDirectory(path, kAdminOnlyDacl, &kept);
}

std::uint32_t Win32FileSystem::ProtectAdminOnlyDirectory(const Text& path) {
  // With these the elevated token may take the folder and rewrite its DACL
  // whatever the DACL says (the restore privilege counts for an open with
  // backup semantics).
  // The backup privilege grants READ_CONTROL too, which a DACL denying it to
  // everyone would otherwise withhold even from the owner-to-be.
  const ScopedPrivileges privileges({SE_TAKE_OWNERSHIP_NAME, SE_RESTORE_NAME, SE_BACKUP_NAME});
  // The handle, not the path, is checked and changed: a folder swapped for a
  // junction in between would otherwise hand its target our DACL. Without
  // delete sharing, and kept, it also keeps the folder from being renamed.
  // It shares reading only: a handle able to write, kept from before the
  // takeover (a DACL change does not revoke it), could make the empty folder
  // a mount point; Windows then refuses this open (sharing violation), and
  // no such handle can be opened after it, so the reparse check below stays
  // true while the folder is held.
  ScopedHandle folder(::CreateFileW(
      Wide(path), READ_CONTROL | WRITE_DAC | WRITE_OWNER, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!folder.IsValid()) return ::GetLastError();
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(folder.get(), &information)) return ::GetLastError();
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return ERROR_ACCESS_DENIED;
  }
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR current = nullptr;
  const DWORD read = ::GetSecurityInfo(folder.get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION,
                                       &owner, nullptr, nullptr, nullptr, &current);
  if (read != ERROR_SUCCESS) return read;
  const ScopedLocalMemory current_owner(current);
  if (!IsTrustedOwner(owner) && GiveToAdministrators(folder.get()) != ERROR_SUCCESS) {
    return ERROR_ACCESS_DENIED;
  }

  const ScopedLocalMemory descriptor = AdminOnlyDescriptor();
  if (!descriptor.IsValid()) return ::GetLastError();
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL dacl = nullptr;
  if (!::GetSecurityDescriptorDacl(descriptor.get(), &present, &dacl, &defaulted)) {
    return ::GetLastError();
  }
  const DWORD protected_dacl = ::SetSecurityInfo(
      folder.get(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
      nullptr, nullptr, dacl, nullptr);
  // One hold per folder: a later protection of the same folder replaces the
  // earlier hold once its own is open.
  if (protected_dacl == ERROR_SUCCESS) protected_folders_[Upper(path)] = std::move(folder);
  return protected_dacl;
}

bool Win32FileSystem::SetFileAttributes(const Text& path, std::uint32_t attributes) {
  return ::SetFileAttributesW(Wide(path), attributes) != FALSE;
}

std::optional<SystemTime> Win32FileSystem::LastWriteTime(const Text& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  SYSTEMTIME time{};
  if (!::GetFileAttributesExW(Wide(path), GetFileExInfoStandard, &data) ||
      !::FileTimeToSystemTime(&data.ftLastWriteTime, &time)) {
    return std::nullopt;
  }
  return SystemTime{time.wYear, time.wMonth,  time.wDayOfWeek, time.wDay,
                    time.wHour, time.wMinute, time.wSecond,    time.wMilliseconds};
}

std::uint32_t Win32FileSystem::GetPrivateProfileString(const Text& section, const Text& key,
                                                       const Text& default_value,
                                                       std::uint32_t capacity, const Text& file,
                                                       Text* value) {
  Text buffer(capacity, u'\0');
  const DWORD length = ::GetPrivateProfileStringW(Wide(section), Wide(key), Wide(default_value),
                                                  WideBuffer(buffer), capacity, Wide(file));
  buffer.resize(length < capacity ? length : capacity);
  *value = std::move(buffer);
  return length;
}

bool Win32FileSystem::MapReadOnly(const Text& path, View* view, std::uint32_t* error) {
  ScopedHandle file(::CreateFileW(Wide(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsValid()) {
    *error = ::GetLastError();
    return false;
  }
  ScopedHandle mapping(::CreateFileMappingW(file.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
  if (!mapping.IsValid()) {
    *error = ::GetLastError();
    return false;
  }
  ScopedMappedView mapped(::MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 0));
  if (!mapped.IsValid()) {
    *error = ::GetLastError();
    return false;
  }
  MEMORY_BASIC_INFORMATION region{};
  if (::VirtualQuery(mapped.get(), &region, sizeof(region)) == 0) {
    *error = ::GetLastError();
    return false;
  }
  view->size = static_cast<std::uint32_t>(region.RegionSize);
  view->data = static_cast<const std::uint8_t*>(mapped.Take());
  view->mapping = reinterpret_cast<std::uintptr_t>(mapping.Take());
  view->file = reinterpret_cast<std::uintptr_t>(file.Take());
  *error = ERROR_SUCCESS;
  return true;
}

void Win32FileSystem::Unmap(View* view) {
  // Released in reverse order as the owners go out of scope: view, mapping, file.
  const ScopedHandle file(reinterpret_cast<HANDLE>(view->file));
  const ScopedHandle mapping(reinterpret_cast<HANDLE>(view->mapping));
  const ScopedMappedView data(view->data);
  *view = View{};
}

}  // namespace ombrix::platform::win32
