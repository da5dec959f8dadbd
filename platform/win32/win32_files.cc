#include "platform/win32/win32_files.h"

#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>
#include <winternl.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/win32/administrators_sid.h"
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

// The native file calls, looked up once.
struct NativeFileCalls {
  decltype(&::NtCreateFile) create_file = NtdllExport<decltype(&::NtCreateFile)>("NtCreateFile");
  decltype(&::NtSetInformationFile) set_information =
      NtdllExport<decltype(&::NtSetInformationFile)>("NtSetInformationFile");
  decltype(&::RtlDosPathNameToNtPathName_U) nt_path_of =
      NtdllExport<decltype(&::RtlDosPathNameToNtPathName_U)>("RtlDosPathNameToNtPathName_U");
  decltype(&::RtlFreeUnicodeString) free_text =
      NtdllExport<decltype(&::RtlFreeUnicodeString)>("RtlFreeUnicodeString");
  decltype(&::RtlNtStatusToDosError) dos_error_of =
      NtdllExport<decltype(&::RtlNtStatusToDosError)>("RtlNtStatusToDosError");
  decltype(&::NtQueryVolumeInformationFile) query_volume =
      NtdllExport<decltype(&::NtQueryVolumeInformationFile)>("NtQueryVolumeInformationFile");

  bool Present() const {
    return create_file && set_information && nt_path_of && free_text && dos_error_of &&
           query_volume;
  }
};

const NativeFileCalls& Native() {
  static const NativeFileCalls calls;
  return calls;
}

// NtCreateFile of `object`: 0 and the handle, or the Win32 error.
DWORD NativeOpen(OBJECT_ATTRIBUTES* object, ACCESS_MASK access, ULONG share, ULONG disposition,
                 ULONG options, HANDLE* handle) {
  IO_STATUS_BLOCK status_block = {};
  *handle = nullptr;
  const NTSTATUS status = Native().create_file(handle, access | SYNCHRONIZE, object, &status_block,
                                               nullptr, FILE_ATTRIBUTE_NORMAL, share, disposition,
                                               options | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
  if (status >= 0) return ERROR_SUCCESS;
  *handle = nullptr;
  return Native().dos_error_of(status);
}

// NtCreateFile of a whole path, in its NT form, with `security` for what it creates.
DWORD OpenPath(const Text& path, PSECURITY_DESCRIPTOR security, ACCESS_MASK access, ULONG share,
               ULONG disposition, ULONG options, HANDLE* handle) {
  *handle = nullptr;
  if (!Native().Present()) return ERROR_PROC_NOT_FOUND;
  UNICODE_STRING nt_path = {};
  if (!Native().nt_path_of(Wide(path), &nt_path, nullptr, nullptr)) return ERROR_PATH_NOT_FOUND;
  OBJECT_ATTRIBUTES object;
  InitializeObjectAttributes(&object, &nt_path, OBJ_CASE_INSENSITIVE, nullptr, security);
  const DWORD error = NativeOpen(&object, access, share, disposition, options, handle);
  Native().free_text(&nt_path);
  return error;
}

// One path component: nothing that climbs out of a folder or names a stream.
bool IsOneName(const Text& name) {
  return !name.empty() && name.find_first_of(u"\\/:") == Text::npos && name != u"." &&
         name != u"..";
}

// NtCreateFile of one name relative to a held folder: no name above it is
// looked up again, and the entry there is opened itself (a link or junction
// is not followed) and never as a folder.
DWORD OpenRelative(FileHandle folder, const Text& name, ACCESS_MASK access, ULONG share,
                   ULONG disposition, ULONG options, HANDLE* handle) {
  *handle = nullptr;
  if (!Native().Present()) return ERROR_PROC_NOT_FOUND;
  if (!IsOneName(name)) return ERROR_INVALID_NAME;
  UNICODE_STRING text;
  text.Buffer = const_cast<PWSTR>(Wide(name));
  text.Length = text.MaximumLength = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  OBJECT_ATTRIBUTES object;
  InitializeObjectAttributes(&object, &text, OBJ_CASE_INSENSITIVE, HandleOf(folder), nullptr);
  return NativeOpen(&object, access, share, disposition,
                    options | FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, handle);
}

// A held folder's access: listing, its attributes (hidden and system are
// set through the handle) and its security (the trust check reads it).
constexpr ACCESS_MASK kHeldFolderAccess =
    FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | READ_CONTROL;
// Without delete sharing: while the handle is open nobody can rename or
// remove the folder, not even who may delete the parent's children.
constexpr ULONG kHeldFolderSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;

// The rights over a folder with which someone could change it, what is in
// it, or who may.
constexpr ACCESS_MASK kChangeRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA |
                                      FILE_WRITE_ATTRIBUTES | FILE_DELETE_CHILD | DELETE |
                                      WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

// SYSTEM and the Administrators: no one else can be them. The running user
// is not one of them: under UAC the user's unelevated programs carry the
// same SID.
bool IsAdministrator(PSID sid) {
  return IsSid(sid, LocalSystemSid()) || IsSid(sid, AdministratorsSid());
}

// The open folder's owner and access list leave it to SYSTEM and the
// Administrators: an owner may always rewrite the access list, and no entry
// that allows (on the folder or only for what is made inside) grants anyone
// else a right to change anything.
DWORD CheckAdministratorsOnly(HANDLE folder) {
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD read = ::GetSecurityInfo(folder, SE_FILE_OBJECT,
                                       OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                       &owner, nullptr, &dacl, nullptr, &descriptor);
  if (read != ERROR_SUCCESS) return read;
  const ScopedLocalMemory descriptor_owner(descriptor);
  // A null DACL lets everyone do everything.
  if (owner == nullptr || !IsAdministrator(owner) || dacl == nullptr) return ERROR_ACCESS_DENIED;
  for (DWORD index = 0; index < dacl->AceCount; ++index) {
    void* entry = nullptr;
    if (!::GetAce(dacl, index, &entry)) return ::GetLastError();
    const auto* header = static_cast<const ACE_HEADER*>(entry);
    if (header->AceType == ACCESS_DENIED_ACE_TYPE) continue;
    // Other kinds that allow (object, callback, compound) are not made by
    // this program: refused rather than read.
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) return ERROR_ACCESS_DENIED;
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
    if ((allowed->Mask & kChangeRights) != 0 && !IsAdministrator(&allowed->SidStart)) {
      return ERROR_ACCESS_DENIED;
    }
  }
  return ERROR_SUCCESS;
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

bool Win32FileSystem::KeepOpenDeleteOnClose(FileHandle folder, const Text& file) {
  constexpr DWORD kSharing = FILE_SHARE_READ | FILE_SHARE_DELETE;
  HANDLE opened = INVALID_HANDLE_VALUE;
  if (folder == 0) {
    opened = ::CreateFileW(Wide(file), GENERIC_READ, kSharing, nullptr, OPEN_EXISTING,
                           FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  } else if (OpenRelative(folder, file, GENERIC_READ | DELETE, kSharing, FILE_OPEN,
                          FILE_DELETE_ON_CLOSE, &opened) != ERROR_SUCCESS) {
    opened = INVALID_HANDLE_VALUE;
  }
  ScopedHandle handle(opened);
  if (!handle.IsValid()) return false;
  kept_open_.push_back(std::move(handle));
  return true;
}

std::uint32_t Win32FileSystem::CreateAndHoldDirectory(const Text& path, const Text& security,
                                                      FileHandle* folder_handle) {
  *folder_handle = 0;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!security.empty() && !::ConvertStringSecurityDescriptorToSecurityDescriptorW(
                               Wide(security), SDDL_REVISION_1, &descriptor, nullptr)) {
    return ::GetLastError();
  }
  const ScopedLocalMemory descriptor_owner(descriptor);
  // Created and opened in one step: CreateDirectoryW and then CreateFileW
  // would leave a moment in which the folder could be swapped.
  HANDLE folder = nullptr;
  const DWORD error = OpenPath(path, descriptor, kHeldFolderAccess, kHeldFolderSharing, FILE_CREATE,
                               FILE_DIRECTORY_FILE | FILE_OPEN_FOR_BACKUP_INTENT, &folder);
  if (error != ERROR_SUCCESS) return error;
  kept_open_.emplace_back(folder);
  *folder_handle = reinterpret_cast<FileHandle>(folder);
  return ERROR_SUCCESS;
}

std::uint32_t Win32FileSystem::VolumeFlagsOf(const Text& path, std::uint32_t* flags) {
  *flags = 0;
  HANDLE opened = nullptr;
  const DWORD error = OpenPath(path, nullptr, FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN,
                               FILE_OPEN_REPARSE_POINT | FILE_OPEN_FOR_BACKUP_INTENT, &opened);
  if (error != ERROR_SUCCESS) return error;
  const ScopedHandle entry(opened);
  // Room for the file system's name after the fixed part; a longer name
  // still fills the fixed part and answers STATUS_BUFFER_OVERFLOW.
  alignas(FILE_FS_ATTRIBUTE_INFORMATION)
      std::byte buffer[sizeof(FILE_FS_ATTRIBUTE_INFORMATION) + 32 * sizeof(WCHAR)];
  IO_STATUS_BLOCK status_block = {};
  constexpr NTSTATUS kBufferOverflow = static_cast<NTSTATUS>(0x80000005);
  const NTSTATUS status = Native().query_volume(entry.get(), &status_block, buffer, sizeof(buffer),
                                                FileFsAttributeInformation);
  if (status < 0 && status != kBufferOverflow) return Native().dos_error_of(status);
  *flags = reinterpret_cast<const FILE_FS_ATTRIBUTE_INFORMATION*>(buffer)->FileSystemAttributes;
  return ERROR_SUCCESS;
}

std::uint32_t Win32FileSystem::OpenAndHoldDirectory(const Text& path, bool administrators_only,
                                                    FileHandle* folder_handle) {
  *folder_handle = 0;
  HANDLE opened = nullptr;
  const ULONG options = FILE_DIRECTORY_FILE | FILE_OPEN_FOR_BACKUP_INTENT |
                        (administrators_only ? FILE_OPEN_REPARSE_POINT : 0);
  const DWORD error =
      OpenPath(path, nullptr, kHeldFolderAccess, kHeldFolderSharing, FILE_OPEN, options, &opened);
  if (error != ERROR_SUCCESS) return error;
  ScopedHandle folder(opened);
  if (administrators_only) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(folder.get(), &information)) return ::GetLastError();
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      return ERROR_ACCESS_DENIED;
    }
    if (const DWORD trust = CheckAdministratorsOnly(folder.get()); trust != ERROR_SUCCESS) {
      return trust;
    }
  }
  *folder_handle = reinterpret_cast<FileHandle>(folder.get());
  kept_open_.push_back(std::move(folder));
  return ERROR_SUCCESS;
}

std::uint32_t Win32FileSystem::OpenIn(FileHandle folder, const Text& name, file::InFolder how,
                                      FileHandle* file) {
  HANDLE opened = nullptr;
  DWORD error = ERROR_INVALID_PARAMETER;
  switch (how) {
    case file::InFolder::kCreateNew:
      error = OpenRelative(folder, name, GENERIC_WRITE, 0, FILE_CREATE, 0, &opened);
      break;
    case file::InFolder::kReplace:
      error = OpenRelative(folder, name, GENERIC_WRITE, 0, FILE_OVERWRITE_IF, 0, &opened);
      break;
    case file::InFolder::kReadSharingRead:
      error = OpenRelative(folder, name, GENERIC_READ, FILE_SHARE_READ, FILE_OPEN, 0, &opened);
      break;
  }
  *file = error == ERROR_SUCCESS ? reinterpret_cast<FileHandle>(opened) : 0;
  return error;
}

std::uint32_t Win32FileSystem::DeleteIn(FileHandle folder, const Text& name) {
  HANDLE opened = nullptr;
  const DWORD error =
      OpenRelative(folder, name, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                   FILE_OPEN, FILE_DELETE_ON_CLOSE, &opened);
  if (error != ERROR_SUCCESS) return error;
  ::CloseHandle(opened);
  return ERROR_SUCCESS;
}

std::uint32_t Win32FileSystem::MoveAside(const Text& path, const Text& new_name) {
  if (!IsOneName(new_name)) return ERROR_INVALID_NAME;
  Text entry = path;
  while (entry.size() > 3 && entry.back() == u'\\') entry.pop_back();
  const auto slash = entry.rfind(u'\\');
  if (slash == Text::npos || slash + 1 == entry.size()) return ERROR_INVALID_NAME;
  // Either a folder or a file, and the entry itself: a junction is renamed
  // as a link. DELETE is the right a rename needs.
  HANDLE opened = nullptr;
  const DWORD error =
      OpenPath(entry, nullptr, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
               FILE_OPEN, FILE_OPEN_REPARSE_POINT | FILE_OPEN_FOR_BACKUP_INTENT, &opened);
  if (error != ERROR_SUCCESS) return error;
  const ScopedHandle moved(opened);
  UNICODE_STRING target = {};
  if (!Native().nt_path_of(Wide(entry.substr(0, slash + 1) + new_name), &target, nullptr,
                           nullptr)) {
    return ERROR_PATH_NOT_FOUND;
  }
  std::vector<std::uint8_t> buffer(offsetof(FILE_RENAME_INFORMATION, FileName) + target.Length);
  auto* rename = reinterpret_cast<FILE_RENAME_INFORMATION*>(buffer.data());
  rename->ReplaceIfExists = FALSE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = target.Length;
  std::memcpy(rename->FileName, target.Buffer, target.Length);
  Native().free_text(&target);
  IO_STATUS_BLOCK status_block = {};
  const NTSTATUS status = Native().set_information(
      moved.get(), &status_block, rename, static_cast<ULONG>(buffer.size()), FileRenameInformation);
  return status >= 0 ? ERROR_SUCCESS : Native().dos_error_of(status);
}

bool Win32FileSystem::SetAttributesOf(FileHandle folder, std::uint32_t attributes) {
  if (!Native().Present()) return false;
  // Times of zero are left as they are.
  FILE_BASIC_INFORMATION information = {};
  information.FileAttributes = attributes;
  IO_STATUS_BLOCK status_block = {};
  return Native().set_information(HandleOf(folder), &status_block, &information,
                                  sizeof(information), FileBasicInformation) >= 0;
}

bool Win32FileSystem::DeleteFile(const Text& path) { return ::DeleteFileW(Wide(path)) != FALSE; }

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
