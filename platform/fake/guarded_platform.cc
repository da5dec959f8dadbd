#include "platform/fake/guarded_platform.h"

#include <map>
#include <string>
#include <utility>

#include "platform/error_codes.h"

namespace ombrix::fake {

namespace {

namespace error = platform::error;
namespace hr = platform::hresult;
using platform::ComPointer;
using platform::FileHandle;
using platform::GdiObject;
using platform::KernelHandle;
using platform::ModuleHandle;
using platform::MsiHandle;
using platform::RegHandle;
using platform::RegRoot;
using platform::ServiceHandle;
using platform::TaskObject;
using platform::WindowId;

constexpr std::uint32_t Bits(std::int32_t hresult) { return static_cast<std::uint32_t>(hresult); }
constexpr std::int32_t Hr(std::uint32_t bits) { return static_cast<std::int32_t>(bits); }
constexpr bool Succeeded(std::uint32_t error) { return error == 0; }
constexpr bool Succeeded(std::int32_t hresult) { return hresult >= 0; }

// The failures every COM method can give besides its own.
constexpr std::uint32_t kComOutOfMemory = Bits(hr::kEOutOfMemory);
constexpr std::uint32_t kComAccessDenied = Bits(hr::kEAccessDenied);

// What every wrapper shares: the monitor, and entering a handle in the
// ledger when the call that returns it succeeded.
class Guard {
 protected:
  explicit Guard(SeamMonitor& monitor) : m_(monitor) {}

  template <typename Result, typename Handle>
  Result Handed(Held kind, const char* method, Result result, Handle* handle) {
    if (Succeeded(result)) m_.Took(kind, static_cast<std::uintptr_t>(*handle), method);
    return result;
  }
  template <typename Handle>
  Handle Handed(Held kind, const char* method, Handle handle) {
    m_.Took(kind, static_cast<std::uintptr_t>(handle), method);
    return handle;
  }
  // A failed call that returns a handle through an out-parameter clears it.
  template <typename Result, typename Handle>
  static Result Refused(Handle* handle, Result result) {
    *handle = 0;
    return result;
  }

  SeamMonitor& m_;
};

class GuardedRegistry final : public platform::Registry, Guard {
 public:
  GuardedRegistry(platform::Registry& inner, SeamMonitor& m) : Guard(m), inner_(inner) {}

  std::uint32_t OpenKey(RegRoot root, const Text& path, std::uint32_t access,
                        RegHandle* key) override {
    constexpr const char* kCall = "Registry::OpenKey";
    if (auto e = m_.Fail(
            kCall, {error::kFileNotFound, error::kAccessDenied, error::kNotEnoughMemory}, path))
      return Refused(key, *e);
    return Handed(Held::kRegistryKey, kCall, inner_.OpenKey(root, path, access, key), key);
  }
  std::uint32_t CreateKey(RegRoot root, const Text& path, std::uint32_t access,
                          RegHandle* key) override {
    constexpr const char* kCall = "Registry::CreateKey";
    if (auto e = m_.Fail(kCall, {error::kAccessDenied, error::kNotEnoughMemory}, path))
      return Refused(key, *e);
    return Handed(Held::kRegistryKey, kCall, inner_.CreateKey(root, path, access, key), key);
  }
  std::uint32_t OpenSubKey(RegHandle parent, const Text& path, std::uint32_t access,
                           RegHandle* key) override {
    constexpr const char* kCall = "Registry::OpenSubKey";
    if (auto e = m_.Fail(
            kCall, {error::kFileNotFound, error::kAccessDenied, error::kNotEnoughMemory}, path))
      return Refused(key, *e);
    return Handed(Held::kRegistryKey, kCall, inner_.OpenSubKey(parent, path, access, key), key);
  }
  // A value that vanished since the key was opened, memory running out, or,
  // when the data is asked for, a value grown since its size was asked.
  std::uint32_t QueryValue(RegHandle key, const Text& name, std::uint32_t* type, std::uint8_t* data,
                           std::uint32_t* size) override {
    constexpr const char* kCall = "Registry::QueryValue";
    const std::string subject = m_.SubjectOf(Held::kRegistryKey, key) + "\\" + Utf8FromText(name);
    const auto e =
        data == nullptr
            ? m_.Fail(kCall, {error::kFileNotFound, error::kNotEnoughMemory}, subject)
            : m_.Fail(kCall, {error::kFileNotFound, error::kNotEnoughMemory, error::kMoreData},
                      subject);
    if (!e) return inner_.QueryValue(key, name, type, data, size);
    if (*e == error::kMoreData && size != nullptr) *size += 2;
    return *e;
  }
  std::uint32_t SetValue(RegHandle key, const Text& name, std::uint32_t type,
                         const std::uint8_t* data, std::uint32_t size) override {
    if (auto e = m_.Fail("Registry::SetValue",
                         {error::kAccessDenied, error::kNotEnoughMemory, error::kKeyDeleted},
                         m_.SubjectOf(Held::kRegistryKey, key) + "\\" + Utf8FromText(name)))
      return *e;
    return inner_.SetValue(key, name, type, data, size);
  }
  std::uint32_t DeleteValue(RegHandle key, const Text& name) override {
    if (auto e = m_.Fail("Registry::DeleteValue", {error::kAccessDenied, error::kFileNotFound},
                         m_.SubjectOf(Held::kRegistryKey, key) + "\\" + Utf8FromText(name)))
      return *e;
    return inner_.DeleteValue(key, name);
  }
  std::uint32_t DeleteKey(RegHandle key, const Text& subkey) override {
    if (auto e = m_.Fail("Registry::DeleteKey", {error::kAccessDenied, error::kFileNotFound},
                         m_.SubjectOf(Held::kRegistryKey, key) + "\\" + Utf8FromText(subkey)))
      return *e;
    return inner_.DeleteKey(key, subkey);
  }
  std::uint32_t EnumKey(RegHandle key, std::uint32_t index, std::uint32_t capacity,
                        Text* name) override {
    if (auto e = m_.Fail("Registry::EnumKey", {error::kKeyDeleted, error::kNotEnoughMemory}))
      return *e;
    return inner_.EnumKey(key, index, capacity, name);
  }
  void CloseKey(RegHandle key) override {
    m_.Gave(Held::kRegistryKey, key, "Registry::CloseKey");
    inner_.CloseKey(key);
  }

 private:
  platform::Registry& inner_;
};

class GuardedFiles final : public platform::FileSystem, Guard {
 public:
  GuardedFiles(platform::FileSystem& inner, SeamMonitor& m) : Guard(m), inner_(inner) {}

  Text ModuleFileName(std::uint32_t capacity) override {
    if (m_.Fails("FileSystem::ModuleFileName")) return Text();
    return inner_.ModuleFileName(capacity);
  }
  std::uint32_t GetTempPath(std::uint32_t capacity, Text* path) override {
    if (m_.Fails("FileSystem::GetTempPath")) return 0;
    return inner_.GetTempPath(capacity, path);
  }
  std::uint32_t GetTempFileName(const Text& dir, const Text& prefix, Text* path) override {
    if (m_.Fails("FileSystem::GetTempFileName", dir)) return 0;
    return inner_.GetTempFileName(dir, prefix, path);
  }
  std::int32_t GetFolderPath(int csidl, Text* path) override {
    if (auto e = m_.Fail("FileSystem::GetFolderPath", {Bits(hr::kEFail), Bits(hr::kEOutOfMemory)}))
      return Hr(*e);
    return inner_.GetFolderPath(csidl, path);
  }
  Text WindowsDirectory() override {
    if (m_.Fails("FileSystem::WindowsDirectory")) return Text();
    return inner_.WindowsDirectory();
  }
  Text SystemWindowsDirectory() override {
    if (m_.Fails("FileSystem::SystemWindowsDirectory")) return Text();
    return inner_.SystemWindowsDirectory();
  }
  bool SetCurrentDirectory(const Text& path) override {
    if (m_.Fails("FileSystem::SetCurrentDirectory", path)) return false;
    return inner_.SetCurrentDirectory(path);
  }
  Text CurrentDirectory() override {
    if (m_.Fails("FileSystem::CurrentDirectory")) return Text();
    return inner_.CurrentDirectory();
  }
  std::uint32_t ExpandEnvironmentStrings(const Text& text, std::uint32_t capacity,
                                         Text* expanded) override {
    if (m_.Fails("FileSystem::ExpandEnvironmentStrings", text)) return 0;
    return inner_.ExpandEnvironmentStrings(text, capacity, expanded);
  }
  std::uint32_t CreateForWrite(const Text& path, FileHandle* file) override {
    constexpr const char* kCall = "FileSystem::CreateForWrite";
    if (auto e = m_.Fail(kCall,
                         {error::kAccessDenied, error::kSharingViolation, error::kDiskFull,
                          error::kNotEnoughMemory},
                         path))
      return Refused(file, *e);
    return Made(Handed(Held::kFile, kCall, inner_.CreateForWrite(path, file), file));
  }
  std::uint32_t OpenForRead(const Text& path, FileHandle* file) override {
    constexpr const char* kCall = "FileSystem::OpenForRead";
    if (auto e = m_.Fail(
            kCall, {error::kFileNotFound, error::kAccessDenied, error::kSharingViolation}, path))
      return Refused(file, *e);
    return Handed(Held::kFile, kCall, inner_.OpenForRead(path, file), file);
  }
  std::uint32_t OpenShareReadOnly(const Text& path, FileHandle* file) override {
    constexpr const char* kCall = "FileSystem::OpenShareReadOnly";
    if (auto e = m_.Fail(
            kCall, {error::kSharingViolation, error::kAccessDenied, error::kFileNotFound}, path))
      return Refused(file, *e);
    return Handed(Held::kFile, kCall, inner_.OpenShareReadOnly(path, file), file);
  }
  // A full disk takes what fits and fails; a short write is reported as a
  // write fault (the caller sees no count).
  std::uint32_t Write(FileHandle file, const void* data, std::size_t size) override {
    if (auto e = m_.Fail("FileSystem::Write", {error::kDiskFull, error::kWriteFault},
                         m_.SubjectOf(Held::kFile, file))) {
      if (size > 1) inner_.Write(file, data, size / 2);
      return *e;
    }
    return inner_.Write(file, data, size);
  }
  std::uint32_t Read(FileHandle file, void* data, std::size_t size, std::size_t* read) override {
    if (auto e = m_.Fail("FileSystem::Read", {error::kReadFault, error::kNotEnoughMemory},
                         m_.SubjectOf(Held::kFile, file))) {
      *read = 0;
      return *e;
    }
    return inner_.Read(file, data, size, read);
  }
  void Close(FileHandle file) override {
    m_.Gave(Held::kFile, file, "FileSystem::Close");
    inner_.Close(file);
  }
  bool KeepOpenDeleteOnClose(FileHandle folder, const Text& file) override {
    if (m_.Fail("FileSystem::KeepOpenDeleteOnClose", {0},
                folder == 0 ? Utf8FromText(file) : PathIn(folder, file)))
      return false;
    return inner_.KeepOpenDeleteOnClose(folder, file);
  }
  // The held folders stay with the platform to the end of the process, so
  // they are no debt of the logic's.
  std::uint32_t CreateAndHoldDirectory(const Text& path, const Text& security,
                                       FileHandle* folder) override {
    if (auto e = m_.Fail("FileSystem::CreateAndHoldDirectory",
                         {error::kAccessDenied, error::kAlreadyExists, error::kDiskFull}, path))
      return Refused(folder, *e);
    return Holding(inner_.CreateAndHoldDirectory(path, security, folder), path, folder);
  }
  std::uint32_t OpenAndHoldDirectory(const Text& path, bool administrators_only,
                                     FileHandle* folder) override {
    if (auto e =
            m_.Fail("FileSystem::OpenAndHoldDirectory",
                    {error::kFileNotFound, error::kAccessDenied, error::kSharingViolation}, path))
      return Refused(folder, *e);
    return Holding(inner_.OpenAndHoldDirectory(path, administrators_only, folder), path, folder);
  }
  std::uint32_t VolumeFlagsOf(const Text& path, std::uint32_t* flags) override {
    if (auto e =
            m_.Fail("FileSystem::VolumeFlagsOf",
                    {error::kFileNotFound, error::kAccessDenied, error::kSharingViolation}, path)) {
      *flags = 0;
      return *e;
    }
    return inner_.VolumeFlagsOf(path, flags);
  }
  std::uint32_t OpenIn(FileHandle folder, const Text& name, platform::file::InFolder how,
                       FileHandle* file) override {
    constexpr const char* kCall = "FileSystem::OpenIn";
    if (auto e = m_.Fail(kCall,
                         {error::kAccessDenied, error::kSharingViolation, error::kDiskFull,
                          error::kNotEnoughMemory},
                         PathIn(folder, name)))
      return Refused(file, *e);
    const std::uint32_t result =
        Handed(Held::kFile, kCall, inner_.OpenIn(folder, name, how, file), file);
    return how == platform::file::InFolder::kReadSharingRead ? result : Made(result);
  }
  std::uint32_t DeleteIn(FileHandle folder, const Text& name) override {
    if (auto e = m_.Fail("FileSystem::DeleteIn", {error::kAccessDenied, error::kSharingViolation},
                         PathIn(folder, name)))
      return *e;
    return inner_.DeleteIn(folder, name);
  }
  std::uint32_t MoveAside(const Text& path, const Text& new_name) override {
    if (auto e =
            m_.Fail("FileSystem::MoveAside",
                    {error::kAccessDenied, error::kSharingViolation, error::kAlreadyExists}, path))
      return *e;
    return inner_.MoveAside(path, new_name);
  }
  bool SetAttributesOf(FileHandle folder, std::uint32_t attributes) override {
    if (m_.Fails("FileSystem::SetAttributesOf")) return false;
    return inner_.SetAttributesOf(folder, attributes);
  }
  bool DeleteFile(const Text& path) override {
    if (m_.Fails("FileSystem::DeleteFile", path)) return false;
    return inner_.DeleteFile(path);
  }
  std::optional<platform::SystemTime> LastWriteTime(const Text& path) override {
    if (m_.Fails("FileSystem::LastWriteTime", path)) return std::nullopt;
    return inner_.LastWriteTime(path);
  }
  std::uint32_t QueryDosDevice(const Text& device, Text* target) override {
    if (auto e = m_.Fail("FileSystem::QueryDosDevice",
                         {error::kFileNotFound, error::kInsufficientBuffer}, device)) {
      return *e;
    }
    return inner_.QueryDosDevice(device, target);
  }
  // A root that cannot be told is of an unknown type.
  std::uint32_t DriveType(const Text& root) override {
    if (m_.Fails("FileSystem::DriveType", root)) return platform::file::kDriveUnknown;
    return inner_.DriveType(root);
  }
  std::uint32_t UniversalName(const Text& path, Text* unc) override {
    if (auto e = m_.Fail("FileSystem::UniversalName",
                         {error::kNotConnected, error::kConnectionUnavailable, error::kNoNetwork,
                          error::kBadDevice, error::kNotSupported, error::kNotEnoughMemory},
                         path)) {
      return *e;
    }
    return inner_.UniversalName(path, unc);
  }
  // A file that cannot be read gives the default, as a missing one does.
  std::uint32_t GetPrivateProfileString(const Text& section, const Text& key,
                                        const Text& default_value, std::uint32_t capacity,
                                        const Text& file, Text* value) override {
    if (m_.Fails("FileSystem::GetPrivateProfileString", file)) {
      *value = default_value.substr(0, capacity == 0 ? 0 : capacity - 1);
      return static_cast<std::uint32_t>(value->size());
    }
    return inner_.GetPrivateProfileString(section, key, default_value, capacity, file, value);
  }
  bool MapReadOnly(const Text& path, View* view, std::uint32_t* error) override {
    constexpr const char* kCall = "FileSystem::MapReadOnly";
    if (auto e = m_.Fail(kCall,
                         {error::kAccessDenied, error::kNotEnoughMemory, error::kSharingViolation},
                         path)) {
      *error = *e;
      return false;
    }
    const bool mapped = inner_.MapReadOnly(path, view, error);
    if (mapped) m_.Took(Held::kMappedView, reinterpret_cast<std::uintptr_t>(view->data), kCall);
    return mapped;
  }
  void Unmap(View* view) override {
    m_.Gave(Held::kMappedView, reinterpret_cast<std::uintptr_t>(view->data), "FileSystem::Unmap");
    inner_.Unmap(view);
  }

 private:
  // A call that created or emptied the file named by its subject, when it succeeded.
  std::uint32_t Made(std::uint32_t result) {
    if (result == 0) m_.MadeFile();
    return result;
  }
  // Keeps the path of a folder the run now holds, to name what it opens in it.
  std::uint32_t Holding(std::uint32_t result, const Text& path, const FileHandle* folder) {
    if (result == 0) folders_[*folder] = Utf8FromText(path);
    return result;
  }
  // A name in a held folder as the whole path it stands for; the name alone
  // where the folder is none the run holds.
  std::string PathIn(FileHandle folder, const Text& name) const {
    const auto it = folders_.find(folder);
    if (it == folders_.end()) return Utf8FromText(name);
    const std::string& path = it->second;
    return path + (!path.empty() && path.back() == '\\' ? "" : "\\") + Utf8FromText(name);
  }

  platform::FileSystem& inner_;
  std::map<FileHandle, std::string> folders_;
};

class GuardedResources final : public platform::Resources, Guard {
 public:
  GuardedResources(platform::Resources& inner, SeamMonitor& m) : Guard(m), inner_(inner) {}

  std::uint32_t FindRcData(const Text& name, platform::ResourceData* data) override {
    if (auto e = m_.Fail("Resources::FindRcData",
                         {error::kResourceNameNotFound, error::kNotEnoughMemory, 0}, name)) {
      *data = {};
      return *e;
    }
    return inner_.FindRcData(name, data);
  }
  std::vector<Text> RcDataNames() override {
    if (m_.Fails("Resources::RcDataNames")) return {};
    return inner_.RcDataNames();
  }
  Text LoadString(std::uint32_t id, std::uint32_t capacity) override {
    if (m_.Fails("Resources::LoadString")) return Text();
    return inner_.LoadString(id, capacity);
  }

 private:
  platform::Resources& inner_;
};

class GuardedInstaller final : public platform::Installer, Guard {
 public:
  GuardedInstaller(platform::Installer& inner, SeamMonitor& m) : Guard(m), inner_(inner) {}

  int SetInternalUI(int level) override {
    m_.Count("Installer::SetInternalUI");
    return inner_.SetInternalUI(level);
  }
  std::uint32_t EnableLog(std::uint32_t mode, const Text& path, std::uint32_t attributes) override {
    if (auto e =
            m_.Fail("Installer::EnableLog", {error::kInvalidParameter, error::kAccessDenied}, path))
      return *e;
    return inner_.EnableLog(mode, path, attributes);
  }
  std::uint32_t InstallProduct(const Text& package, const Text& properties) override {
    if (auto e = m_.Fail(
            "Installer::InstallProduct",
            {error::kInstallFailure, error::kInstallPackageOpenFailed, error::kNotEnoughMemory},
            package))
      return *e;
    return inner_.InstallProduct(package, properties);
  }
  int QueryProductState(const Text& product_code) override {
    if (m_.Fails("Installer::QueryProductState", product_code)) return platform::msi::kStateUnknown;
    return inner_.QueryProductState(product_code);
  }
  std::uint32_t ConfigureProduct(const Text& product_code, int install_level,
                                 int install_state) override {
    if (auto e =
            m_.Fail("Installer::ConfigureProduct",
                    {error::kInstallFailure, error::kBadConfiguration, error::kNotEnoughMemory},
                    product_code))
      return *e;
    return inner_.ConfigureProduct(product_code, install_level, install_state);
  }
  std::uint32_t GetProductInfo(const Text& product_code, const Text& property,
                               std::uint32_t capacity, Text* value) override {
    if (auto e = m_.Fail(
            "Installer::GetProductInfo",
            {error::kBadConfiguration, error::kNotEnoughMemory, error::kUnknownProperty}, property))
      return *e;
    return inner_.GetProductInfo(product_code, property, capacity, value);
  }
  std::uint32_t OpenDatabaseReadOnly(const Text& path, MsiHandle* database) override {
    constexpr const char* kCall = "Installer::OpenDatabaseReadOnly";
    if (auto e = m_.Fail(kCall, {error::kOpenFailed, error::kNotEnoughMemory}, path))
      return Refused(database, *e);
    return Handed(Held::kMsiHandle, kCall, inner_.OpenDatabaseReadOnly(path, database), database);
  }
  std::uint32_t DatabaseOpenView(MsiHandle database, const Text& query, MsiHandle* view) override {
    constexpr const char* kCall = "Installer::DatabaseOpenView";
    if (auto e = m_.Fail(kCall, {error::kBadQuerySyntax, error::kNotEnoughMemory}, query))
      return Refused(view, *e);
    return Handed(Held::kMsiHandle, kCall, inner_.DatabaseOpenView(database, query, view), view);
  }
  std::uint32_t ViewExecute(MsiHandle view) override {
    if (auto e =
            m_.Fail("Installer::ViewExecute", {error::kFunctionFailed, error::kNotEnoughMemory}))
      return *e;
    return inner_.ViewExecute(view);
  }
  std::uint32_t ViewFetch(MsiHandle view, MsiHandle* record) override {
    constexpr const char* kCall = "Installer::ViewFetch";
    if (auto e = m_.Fail(kCall, {error::kFunctionFailed, error::kNotEnoughMemory}))
      return Refused(record, *e);
    return Handed(Held::kMsiHandle, kCall, inner_.ViewFetch(view, record), record);
  }
  std::uint32_t RecordGetString(MsiHandle record, std::uint32_t field, char16_t* buffer,
                                std::uint32_t* size) override {
    if (auto e =
            m_.Fail("Installer::RecordGetString", {error::kInvalidHandle, error::kNotEnoughMemory}))
      return *e;
    return inner_.RecordGetString(record, field, buffer, size);
  }
  void CloseHandle(MsiHandle handle) override {
    m_.Gave(Held::kMsiHandle, handle, "Installer::CloseHandle");
    inner_.CloseHandle(handle);
  }

 private:
  platform::Installer& inner_;
};

class GuardedSystem final : public platform::System, Guard {
 public:
  GuardedSystem(platform::System& inner, SeamMonitor& m) : Guard(m), inner_(inner) {}

  bool GetVersionEx(platform::OsVersion* version) override {
    if (m_.Fails("System::GetVersionEx")) return false;
    return inner_.GetVersionEx(version);
  }
  bool GetVersionExBasic(platform::OsVersion* version) override {
    if (m_.Fails("System::GetVersionExBasic")) return false;
    return inner_.GetVersionExBasic(version);
  }
  std::uint32_t GetVersion() override {
    m_.Count("System::GetVersion");
    return inner_.GetVersion();
  }
  std::uint16_t NativeProcessorArchitecture() override {
    m_.Count("System::NativeProcessorArchitecture");
    return inner_.NativeProcessorArchitecture();
  }
  int GetSystemMetrics(int index) override {
    if (m_.Fails("System::GetSystemMetrics")) return 0;
    return inner_.GetSystemMetrics(index);
  }
  std::optional<std::uint32_t> GetProductInfo(std::uint32_t major, std::uint32_t minor,
                                              std::uint32_t sp_major,
                                              std::uint32_t sp_minor) override {
    if (m_.Fails("System::GetProductInfo")) return std::nullopt;
    return inner_.GetProductInfo(major, minor, sp_major, sp_minor);
  }
  std::uint16_t GetUserDefaultUILanguage() override {
    m_.Count("System::GetUserDefaultUILanguage");
    return inner_.GetUserDefaultUILanguage();
  }
  std::uint32_t GetSystemDefaultLCID() override {
    m_.Count("System::GetSystemDefaultLCID");
    return inner_.GetSystemDefaultLCID();
  }
  std::uint32_t GetUserDefaultLCID() override {
    m_.Count("System::GetUserDefaultLCID");
    return inner_.GetUserDefaultLCID();
  }
  std::optional<Text> GetLocaleInfo(std::uint32_t lcid, std::uint32_t type,
                                    std::uint32_t capacity) override {
    if (m_.Fails("System::GetLocaleInfo")) return std::nullopt;
    return inner_.GetLocaleInfo(lcid, type, capacity);
  }
  // The call exists but finds no nation: GEOID_NOT_AVAILABLE.
  std::optional<std::int32_t> GetUserGeoNation() override {
    if (m_.Fails("System::GetUserGeoNation")) return -1;
    return inner_.GetUserGeoNation();
  }
  std::optional<Text> GetGeoIso2(std::int32_t geo_id, std::uint32_t capacity) override {
    if (m_.Fails("System::GetGeoIso2")) return std::nullopt;
    return inner_.GetGeoIso2(geo_id, capacity);
  }
  std::uint32_t GetTickCount() override {
    m_.Count("System::GetTickCount");
    return inner_.GetTickCount();
  }
  void Sleep(std::uint32_t milliseconds) override {
    m_.Count("System::Sleep");
    inner_.Sleep(milliseconds);
  }
  platform::SystemTime GetSystemTime() override {
    m_.Count("System::GetSystemTime");
    return inner_.GetSystemTime();
  }
  std::int64_t UnixTime() override {
    m_.Count("System::UnixTime");
    return inner_.UnixTime();
  }
  std::optional<platform::Guid> CreateGuid() override {
    if (m_.Fails("System::CreateGuid")) return std::nullopt;
    return inner_.CreateGuid();
  }
  std::optional<Text> SystemMessage(std::uint32_t number) override {
    if (m_.Fails("System::SystemMessage")) return std::nullopt;
    return inner_.SystemMessage(number);
  }
  std::optional<std::pair<std::uint32_t, std::uint32_t>> ModuleFileVersion() override {
    if (m_.Fails("System::ModuleFileVersion")) return std::nullopt;
    return inner_.ModuleFileVersion();
  }

 private:
  platform::System& inner_;
};

class GuardedProcess final : public platform::Process, Guard {
 public:
  GuardedProcess(platform::Process& inner, SeamMonitor& m) : Guard(m), inner_(inner) {}

  bool CreateOwnedMutex(const Text& name, std::uint32_t* last_error) override {
    if (auto e =
            m_.Fail("Process::CreateOwnedMutex",
                    {error::kAccessDenied, error::kNotEnoughMemory, error::kInvalidHandle}, name)) {
      *last_error = *e;
      return false;
    }
    return inner_.CreateOwnedMutex(name, last_error);
  }
  std::uint32_t LastError() override {
    m_.Count("Process::LastError");
    return inner_.LastError();
  }

 protected:
  void EndProcess(std::uint32_t code) override { inner_.Exit(code); }

 private:
  platform::Process& inner_;
};

class GuardedUi final : public platform::Ui, Guard {
 public:
  GuardedUi(platform::Ui& inner, SeamMonitor& m) : Guard(m), inner_(inner) {}

  // MessageBoxW gives 0 when the box cannot be shown (no memory).
  int MessageBox(WindowId owner, const Text& text, const Text& caption,
                 std::uint32_t flags) override {
    if (m_.Fails("Ui::MessageBox", text)) return 0;
    return inner_.MessageBox(owner, text, caption, flags);
  }
  void InitCommonControls() override {
    m_.Count("Ui::InitCommonControls");
    inner_.InitCommonControls();
  }
  void SendMouseMove() override {
    m_.Count("Ui::SendMouseMove");
    inner_.SendMouseMove();
  }

 private:
  platform::Ui& inner_;
};

class GuardedConsole final : public platform::Console, Guard {
 public:
  GuardedConsole(platform::Console& inner, SeamMonitor& m) : Guard(m), inner_(inner) {}

  std::uint32_t AttachParent() override {
    if (auto e = m_.Fail("Console::AttachParent", {error::kInvalidHandle, error::kAccessDenied}))
      return *e;
    return inner_.AttachParent();
  }
  // GetFileType answers FILE_TYPE_UNKNOWN when it fails, GetConsoleMode false.
  std::uint32_t StandardOutputType() override {
    if (m_.Fails("Console::StandardOutputType")) return platform::file_type::kUnknown;
    return inner_.StandardOutputType();
  }
  bool StandardOutputIsConsole() override {
    if (m_.Fails("Console::StandardOutputIsConsole")) return false;
    return inner_.StandardOutputIsConsole();
  }
  // A pipe whose reader has gone (ERROR_NO_DATA), a full disk, a closed handle.
  std::uint32_t WriteStandardOutput(const Bytes& bytes) override {
    if (auto e = m_.Fail("Console::WriteStandardOutput",
                         {error::kNoData, error::kDiskFull, error::kInvalidHandle}))
      return *e;
    return inner_.WriteStandardOutput(bytes);
  }
  // The console gone (its window closed) or its buffer refused.
  std::uint32_t WriteConsoleText(const Text& text) override {
    if (auto e =
            m_.Fail("Console::WriteConsoleText", {error::kInvalidHandle, error::kNotEnoughMemory}))
      return *e;
    return inner_.WriteConsoleText(text);
  }
  std::uint32_t WriteConsoleKey(std::uint16_t virtual_key, char16_t character) override {
    if (auto e = m_.Fail("Console::WriteConsoleKey", {error::kInvalidHandle, error::kAccessDenied}))
      return *e;
    return inner_.WriteConsoleKey(virtual_key, character);
  }
  void Detach() override {
    m_.Count("Console::Detach");
    inner_.Detach();
  }

 private:
  platform::Console& inner_;
};

class GuardedSecurity final : public platform::Security, Guard {
 public:
  GuardedSecurity(platform::Security& inner, SeamMonitor& m) : Guard(m), inner_(inner) {}

  bool IsAdministratorEnabled() override {
    if (m_.Fails("Security::IsAdministratorEnabled")) return false;
    return inner_.IsAdministratorEnabled();
  }
  std::uint32_t TokenElevationKind() override {
    if (m_.Fails("Security::TokenElevationKind")) return 0;
    return inner_.TokenElevationKind();
  }
  std::uint32_t LinkedTokenAdministrators(std::uint32_t* attributes) override {
    if (auto e =
            m_.Fail("Security::LinkedTokenAdministrators",
                    {error::kNoSuchLogonSession, error::kAccessDenied, error::kNotEnoughMemory})) {
      *attributes = 0;
      return *e;
    }
    return inner_.LinkedTokenAdministrators(attributes);
  }
  void RequestRestart() override {
    m_.Count("Security::RequestRestart");
    inner_.RequestRestart();
  }

 private:
  platform::Security& inner_;
};

class GuardedLibrary final : public platform::MachineIdModule, Guard {
 public:
  GuardedLibrary(platform::MachineIdModule& inner, SeamMonitor& m) : Guard(m), inner_(inner) {}

  ModuleHandle Load(const Text& path) override {
    if (m_.Fails("MachineIdModule::Load", path)) return 0;
    return Handed(Held::kModule, "MachineIdModule::Load", inner_.Load(path));
  }
  platform::ExportAddress Export(ModuleHandle module, const char* name) override {
    if (m_.Fails("MachineIdModule::Export", TextFromAscii(name))) return 0;
    return inner_.Export(module, name);
  }
  void Free(ModuleHandle module) override {
    m_.Gave(Held::kModule, module, "MachineIdModule::Free");
    inner_.Free(module);
  }
  std::int32_t CallInitialization(platform::ExportAddress entry, const Text& database_path,
                                  const Text& product_word, const Text& product_version) override {
    if (m_.Fails("MachineIdModule::CallInitialization")) return -1;
    return inner_.CallInitialization(entry, database_path, product_word, product_version);
  }
  std::int32_t CallGetMachineId(platform::ExportAddress entry, Text* id) override {
    if (m_.Fails("MachineIdModule::CallGetMachineId")) return -1;
    return inner_.CallGetMachineId(entry, id);
  }
  void CallDestroy(platform::ExportAddress entry) override {
    m_.Count("MachineIdModule::CallDestroy");
    inner_.CallDestroy(entry);
  }

 private:
  platform::MachineIdModule& inner_;
};

class GuardedServices final : public platform::Services, Guard {
 public:
  GuardedServices(platform::Services& inner, SeamMonitor& m) : Guard(m), inner_(inner) {}

  std::uint32_t OpenManager(std::uint32_t access, ServiceHandle* manager) override {
    constexpr const char* kCall = "Services::OpenManager";
    if (auto e = m_.Fail(kCall, {error::kAccessDenied, error::kNotEnoughMemory}))
      return Refused(manager, *e);
    return Handed(Held::kServiceHandle, kCall, inner_.OpenManager(access, manager), manager);
  }
  std::uint32_t OpenService(ServiceHandle manager, const Text& name, std::uint32_t access,
                            ServiceHandle* service) override {
    constexpr const char* kCall = "Services::OpenService";
    if (auto e = m_.Fail(kCall, {error::kServiceDoesNotExist, error::kAccessDenied}, name))
      return Refused(service, *e);
    return Handed(Held::kServiceHandle, kCall, inner_.OpenService(manager, name, access, service),
                  service);
  }
  std::uint32_t Control(ServiceHandle service, std::uint32_t control,
                        platform::ServiceStatus* status) override {
    if (auto e = m_.Fail("Services::Control", {error::kServiceCannotAcceptControl,
                                               error::kServiceNotActive, error::kAccessDenied}))
      return *e;
    return inner_.Control(service, control, status);
  }
  std::uint32_t QueryStatus(ServiceHandle service, platform::ServiceStatus* status) override {
    if (auto e = m_.Fail("Services::QueryStatus", {error::kAccessDenied, error::kInvalidHandle}))
      return *e;
    return inner_.QueryStatus(service, status);
  }
  std::uint32_t Start(ServiceHandle service) override {
    if (auto e = m_.Fail("Services::Start", {error::kServiceAlreadyRunning, error::kAccessDenied}))
      return *e;
    return inner_.Start(service);
  }
  void Close(ServiceHandle handle) override {
    m_.Gave(Held::kServiceHandle, handle, "Services::Close");
    inner_.Close(handle);
  }

 private:
  platform::Services& inner_;
};

class GuardedShell final : public platform::Shell, Guard {
 public:
  GuardedShell(platform::Shell& inner, SeamMonitor& m) : Guard(m), inner_(inner) {}

  // SE_ERR_FNF, SE_ERR_ACCESSDENIED, SE_ERR_OOM.
  std::intptr_t ShellExecute(WindowId owner, const Text& verb, const Text& file,
                             const Text& parameters, const Text& directory, int show) override {
    if (auto e = m_.Fail("Shell::ShellExecute", {2, 5, 8}, file)) return *e;
    return inner_.ShellExecute(owner, verb, file, parameters, directory, show);
  }
  bool ShellExecuteEx(std::uint32_t mask, const Text& verb, const Text& file,
                      const Text& parameters, int show, std::uint32_t* last_error) override {
    if (auto e =
            m_.Fail("Shell::ShellExecuteEx",
                    {error::kCancelled, error::kAccessDenied, error::kNotEnoughMemory}, file)) {
      *last_error = *e;
      return false;
    }
    return inner_.ShellExecuteEx(mask, verb, file, parameters, show, last_error);
  }
  bool ExecuteForProcess(std::uint32_t mask, const Text& verb, const Text& file,
                         const Text& parameters, int show, KernelHandle* process) override {
    if (m_.Fails("Shell::ExecuteForProcess", file)) {
      *process = 0;
      return false;
    }
    const bool started = inner_.ExecuteForProcess(mask, verb, file, parameters, show, process);
    if (started) m_.Took(Held::kKernelHandle, *process, "Shell::ExecuteForProcess");
    return started;
  }
  bool GetExitCode(KernelHandle process, std::uint32_t* code) override {
    if (m_.Fails("Shell::GetExitCode")) return false;
    return inner_.GetExitCode(process, code);
  }
  // A wait that fails (ERROR_INVALID_HANDLE) or ends early (WAIT_TIMEOUT).
  std::uint32_t MsgWaitForProcess(KernelHandle process, std::uint32_t timeout_ms) override {
    if (auto e = m_.Fail("Shell::MsgWaitForProcess",
                         {platform::shell::kWaitFailed, platform::shell::kWaitTimeout}))
      return *e;
    return inner_.MsgWaitForProcess(process, timeout_ms);
  }
  void CloseHandle(KernelHandle handle) override {
    m_.Gave(Held::kKernelHandle, handle, "Shell::CloseHandle");
    inner_.CloseHandle(handle);
  }
  WindowId FindWindow(const Text& class_name) override {
    if (m_.Fails("Shell::FindWindow", class_name)) return 0;
    return inner_.FindWindow(class_name);
  }
  bool IsWindow(WindowId window) override {
    if (m_.Fails("Shell::IsWindow")) return false;
    return inner_.IsWindow(window);
  }
  std::uint32_t WindowProcessId(WindowId window) override {
    if (m_.Fails("Shell::WindowProcessId")) return 0;
    return inner_.WindowProcessId(window);
  }
  KernelHandle OpenProcess(std::uint32_t access, std::uint32_t process_id) override {
    if (m_.Fails("Shell::OpenProcess")) return 0;
    return Handed(Held::kKernelHandle, "Shell::OpenProcess",
                  inner_.OpenProcess(access, process_id));
  }
  KernelHandle OpenProcessToken(KernelHandle process, std::uint32_t access) override {
    if (m_.Fails("Shell::OpenProcessToken")) return 0;
    return Handed(Held::kKernelHandle, "Shell::OpenProcessToken",
                  inner_.OpenProcessToken(process, access));
  }
  KernelHandle DuplicatePrimaryToken(KernelHandle token) override {
    if (m_.Fails("Shell::DuplicatePrimaryToken")) return 0;
    return Handed(Held::kKernelHandle, "Shell::DuplicatePrimaryToken",
                  inner_.DuplicatePrimaryToken(token));
  }
  // A token without TOKEN_QUERY access, or a system before Vista.
  std::uint32_t TokenElevationKind(KernelHandle token) override {
    if (m_.Fails("Shell::TokenElevationKind")) return 0;
    return inner_.TokenElevationKind(token);
  }
  bool CreateProcessWithToken(KernelHandle token, const Text& command_line) override {
    if (m_.Fails("Shell::CreateProcessWithToken", command_line)) return false;
    return inner_.CreateProcessWithToken(token, command_line);
  }
  // No desktop window registered (Explorer not running, or another shell),
  // access refused, an interface another shell lacks, memory.
  std::int32_t ExecuteInDesktopShell(const Text& verb, const Text& file, const Text& parameters,
                                     int show) override {
    if (auto e = m_.Fail(
            "Shell::ExecuteInDesktopShell",
            {Bits(hr::kEFail), kComAccessDenied, Bits(hr::kENoInterface), kComOutOfMemory}, file))
      return Hr(*e);
    return inner_.ExecuteInDesktopShell(verb, file, parameters, show);
  }

 private:
  platform::Shell& inner_;
};

class GuardedCom final : public platform::Com, Guard {
 public:
  GuardedCom(platform::Com& inner, SeamMonitor& m) : Guard(m), inner_(inner) {}

  std::int32_t Initialize() override {
    if (auto e = m_.Fail("Com::Initialize", {Bits(hr::kEOutOfMemory), Bits(hr::kEUnexpected)}))
      return Hr(*e);
    const std::int32_t result = inner_.Initialize();
    if (Succeeded(result)) m_.Took(Held::kComApartment, ++apartments_, "Com::Initialize");
    return result;
  }
  void Uninitialize() override {
    m_.Gave(Held::kComApartment, apartments_ == 0 ? ~std::uintptr_t{0} : apartments_--,
            "Com::Uninitialize");
    inner_.Uninitialize();
  }
  std::int32_t CreateInstance(const platform::Guid& clsid, std::uint32_t context,
                              const platform::Guid& iid, ComPointer* object) override {
    constexpr const char* kCall = "Com::CreateInstance";
    if (auto e = m_.Fail(kCall, {Bits(hr::kRegDbEClassNotReg), kComOutOfMemory, kComAccessDenied}))
      return Refused(object, Hr(*e));
    return Handed(Held::kComObject, kCall, inner_.CreateInstance(clsid, context, iid, object),
                  object);
  }
  std::int32_t CallNoArgumentMethod(ComPointer object, std::uint32_t slot) override {
    if (auto e = m_.Fail("Com::CallNoArgumentMethod",
                         {Bits(hr::kEFail), kComOutOfMemory, kComAccessDenied}))
      return Hr(*e);
    return inner_.CallNoArgumentMethod(object, slot);
  }
  void Release(ComPointer object) override {
    m_.Gave(Held::kComObject, object, "Com::Release");
    inner_.Release(object);
  }

 private:
  platform::Com& inner_;
  std::uintptr_t apartments_ = 0;
};

class GuardedScheduler final : public platform::TaskScheduler, Guard {
 public:
  GuardedScheduler(platform::TaskScheduler& inner, SeamMonitor& m) : Guard(m), inner_(inner) {}

  std::int32_t CreateService(TaskObject* service) override {
    return Get("TaskScheduler::CreateService", Bits(hr::kRegDbEClassNotReg), service,
               [&] { return inner_.CreateService(service); });
  }
  std::int32_t Connect(TaskObject service) override {
    return Put("TaskScheduler::Connect", [&] { return inner_.Connect(service); });
  }
  std::int32_t GetFolder(TaskObject service, const Text& path, TaskObject* folder) override {
    return Get("TaskScheduler::GetFolder", Bits(hr::kFileNotFound), folder,
               [&] { return inner_.GetFolder(service, path, folder); });
  }
  std::int32_t DeleteTask(TaskObject folder, const Text& name) override {
    if (auto e = m_.Fail("TaskScheduler::DeleteTask",
                         {Bits(hr::kFileNotFound), kComOutOfMemory, kComAccessDenied}, name))
      return Hr(*e);
    return inner_.DeleteTask(folder, name);
  }
  std::int32_t NewTask(TaskObject service, TaskObject* definition) override {
    return Get("TaskScheduler::NewTask", Bits(hr::kEFail), definition,
               [&] { return inner_.NewTask(service, definition); });
  }
  std::int32_t GetRegistrationInfo(TaskObject definition, TaskObject* info) override {
    return Get("TaskScheduler::GetRegistrationInfo", Bits(hr::kEFail), info,
               [&] { return inner_.GetRegistrationInfo(definition, info); });
  }
  std::int32_t PutDescription(TaskObject info, const Text& description) override {
    return Put("TaskScheduler::PutDescription",
               [&] { return inner_.PutDescription(info, description); });
  }
  std::int32_t GetTriggers(TaskObject definition, TaskObject* triggers) override {
    return Get("TaskScheduler::GetTriggers", Bits(hr::kEFail), triggers,
               [&] { return inner_.GetTriggers(definition, triggers); });
  }
  std::int32_t CreateTrigger(TaskObject triggers, int type, TaskObject* trigger) override {
    return Get("TaskScheduler::CreateTrigger", Bits(hr::kEInvalidArg), trigger,
               [&] { return inner_.CreateTrigger(triggers, type, trigger); });
  }
  std::int32_t PutEndBoundary(TaskObject trigger, const Text& boundary) override {
    return Put("TaskScheduler::PutEndBoundary",
               [&] { return inner_.PutEndBoundary(trigger, boundary); });
  }
  std::int32_t GetSettings(TaskObject definition, TaskObject* settings) override {
    return Get("TaskScheduler::GetSettings", Bits(hr::kEFail), settings,
               [&] { return inner_.GetSettings(definition, settings); });
  }
  std::int32_t PutAllowDemandStart(TaskObject settings, bool allow) override {
    return Put("TaskScheduler::PutAllowDemandStart",
               [&] { return inner_.PutAllowDemandStart(settings, allow); });
  }
  std::int32_t PutDisallowStartIfOnBatteries(TaskObject settings, bool disallow) override {
    return Put("TaskScheduler::PutDisallowStartIfOnBatteries",
               [&] { return inner_.PutDisallowStartIfOnBatteries(settings, disallow); });
  }
  std::int32_t PutExecutionTimeLimit(TaskObject settings, const Text& limit) override {
    return Put("TaskScheduler::PutExecutionTimeLimit",
               [&] { return inner_.PutExecutionTimeLimit(settings, limit); });
  }
  std::int32_t PutDeleteExpiredTaskAfter(TaskObject settings, const Text& delay) override {
    return Put("TaskScheduler::PutDeleteExpiredTaskAfter",
               [&] { return inner_.PutDeleteExpiredTaskAfter(settings, delay); });
  }
  std::int32_t GetActions(TaskObject definition, TaskObject* actions) override {
    return Get("TaskScheduler::GetActions", Bits(hr::kEFail), actions,
               [&] { return inner_.GetActions(definition, actions); });
  }
  std::int32_t CreateAction(TaskObject actions, int type, TaskObject* action) override {
    return Get("TaskScheduler::CreateAction", Bits(hr::kEInvalidArg), action,
               [&] { return inner_.CreateAction(actions, type, action); });
  }
  std::int32_t QueryExecAction(TaskObject action, TaskObject* exec_action) override {
    return Get("TaskScheduler::QueryExecAction", Bits(hr::kENoInterface), exec_action,
               [&] { return inner_.QueryExecAction(action, exec_action); });
  }
  std::int32_t PutPath(TaskObject exec_action, const Text& path) override {
    return Put("TaskScheduler::PutPath", [&] { return inner_.PutPath(exec_action, path); });
  }
  std::int32_t PutArguments(TaskObject exec_action, const Text& arguments) override {
    return Put("TaskScheduler::PutArguments",
               [&] { return inner_.PutArguments(exec_action, arguments); });
  }
  std::int32_t GetPrincipal(TaskObject definition, TaskObject* principal) override {
    return Get("TaskScheduler::GetPrincipal", Bits(hr::kEFail), principal,
               [&] { return inner_.GetPrincipal(definition, principal); });
  }
  std::int32_t PutRunLevel(TaskObject principal, int level) override {
    return Put("TaskScheduler::PutRunLevel", [&] { return inner_.PutRunLevel(principal, level); });
  }
  std::int32_t RegisterTaskDefinition(TaskObject folder, const Text& name, TaskObject definition,
                                      int flags, const std::optional<Text>& user, int logon_type,
                                      TaskObject* registered) override {
    return Get("TaskScheduler::RegisterTaskDefinition", Bits(hr::kEFail), registered, [&] {
      return inner_.RegisterTaskDefinition(folder, name, definition, flags, user, logon_type,
                                           registered);
    });
  }
  std::int32_t Run(TaskObject registered) override {
    return Put("TaskScheduler::Run", [&] { return inner_.Run(registered); });
  }
  std::int32_t GetLastRunTime(TaskObject registered, double* time) override {
    return Put("TaskScheduler::GetLastRunTime",
               [&] { return inner_.GetLastRunTime(registered, time); });
  }
  void Release(TaskObject object) override {
    m_.Gave(Held::kTaskObject, object, "TaskScheduler::Release");
    inner_.Release(object);
  }

 private:
  // A method that hands out an interface, failing with its own result or the
  // ones every COM method may give.
  template <typename Call>
  std::int32_t Get(const char* method, std::uint32_t usual, TaskObject* object, Call call) {
    if (auto e = m_.Fail(method, {usual, kComOutOfMemory, kComAccessDenied}))
      return Refused(object, Hr(*e));
    return Handed(Held::kTaskObject, method, call(), object);
  }
  template <typename Call>
  std::int32_t Put(const char* method, Call call) {
    if (auto e = m_.Fail(method, {Bits(hr::kEFail), kComOutOfMemory, kComAccessDenied}))
      return Hr(*e);
    return call();
  }

  platform::TaskScheduler& inner_;
};

class GuardedSessions final : public platform::Sessions, Guard {
 public:
  GuardedSessions(platform::Sessions& inner, SeamMonitor& m) : Guard(m), inner_(inner) {}

  bool QueryCurrentSession(std::uint32_t info_class, Text* value) override {
    if (m_.Fails("Sessions::QueryCurrentSession")) return false;
    return inner_.QueryCurrentSession(info_class, value);
  }
  // A station handle without UOI_FLAGS read access.
  bool ProcessWindowStationFlags(std::uint32_t* flags) override {
    if (m_.Fails("Sessions::ProcessWindowStationFlags")) return false;
    return inner_.ProcessWindowStationFlags(flags);
  }

 private:
  platform::Sessions& inner_;
};

class GuardedWindows final : public platform::HiddenWindows, Guard {
 public:
  GuardedWindows(platform::HiddenWindows& inner, SeamMonitor& m) : Guard(m), inner_(inner) {}

  bool RegisterHelpClass(const Text& class_name, std::function<void(WindowId)> on_help) override {
    if (m_.Fails("HiddenWindows::RegisterHelpClass", class_name)) return false;
    return inner_.RegisterHelpClass(class_name, std::move(on_help));
  }
  WindowId CreateHiddenWindow(const Text& class_name, const Text& title) override {
    if (m_.Fails("HiddenWindows::CreateHiddenWindow", class_name)) return 0;
    return Handed(Held::kWindow, "HiddenWindows::CreateHiddenWindow",
                  inner_.CreateHiddenWindow(class_name, title));
  }
  void DestroyWindow(WindowId window) override {
    m_.Gave(Held::kWindow, window, "HiddenWindows::DestroyWindow");
    inner_.DestroyWindow(window);
  }

 private:
  platform::HiddenWindows& inner_;
};

class GuardedDialogs final : public platform::Dialogs, Guard {
 public:
  GuardedDialogs(platform::Dialogs& inner, SeamMonitor& m) : Guard(m), inner_(inner) {}

  std::intptr_t RunModal(int template_id, platform::DialogController& controller) override {
    if (m_.Fails("Dialogs::RunModal")) return -1;
    return inner_.RunModal(template_id, controller);
  }
  void InitCommonControls(std::uint32_t classes) override {
    m_.Count("Dialogs::InitCommonControls");
    inner_.InitCommonControls(classes);
  }
  GdiObject CreateFont(std::int32_t height, std::uint8_t charset, const Text& face) override {
    return Kept("Dialogs::CreateFont", [&] { return inner_.CreateFont(height, charset, face); });
  }
  bool FontFaceInstalled(const Text& face) override {
    // A screen without a device context enumerates nothing.
    if (m_.Fails("Dialogs::FontFaceInstalled")) return false;
    return inner_.FontFaceInstalled(face);
  }
  GdiObject CreateSolidBrush(platform::Color color) override {
    return Kept("Dialogs::CreateSolidBrush", [&] { return inner_.CreateSolidBrush(color); });
  }
  GdiObject CreatePen(int width, platform::Color color) override {
    return Kept("Dialogs::CreatePen", [&] { return inner_.CreatePen(width, color); });
  }
  GdiObject CreateImageList(int width, int height, std::uint32_t flags, int initial,
                            int grow) override {
    return Kept("Dialogs::CreateImageList",
                [&] { return inner_.CreateImageList(width, height, flags, initial, grow); });
  }
  int ImageListAddBitmap(GdiObject image_list, int bitmap_id) override {
    if (m_.Fails("Dialogs::ImageListAddBitmap")) return -1;
    return inner_.ImageListAddBitmap(image_list, bitmap_id);
  }
  GdiObject LoadIcon(const Text& name, int size) override {
    return Kept("Dialogs::LoadIcon", [&] { return inner_.LoadIcon(name, size); });
  }
  WindowId ForegroundWindow() override {
    if (m_.Fails("Dialogs::ForegroundWindow")) return 0;
    return inner_.ForegroundWindow();
  }
  std::uint32_t WindowThread(WindowId window) override {
    if (m_.Fails("Dialogs::WindowThread")) return 0;
    return inner_.WindowThread(window);
  }
  bool AttachThreadInput(std::uint32_t from, std::uint32_t to, bool attach) override {
    if (m_.Fails("Dialogs::AttachThreadInput")) return false;
    return inner_.AttachThreadInput(from, to, attach);
  }
  bool SetForegroundWindow(WindowId window) override {
    if (m_.Fails("Dialogs::SetForegroundWindow")) return false;
    return inner_.SetForegroundWindow(window);
  }
  bool BringWindowToTop(WindowId window) override {
    if (m_.Fails("Dialogs::BringWindowToTop")) return false;
    return inner_.BringWindowToTop(window);
  }

 private:
  // A drawing object the platform keeps to the end of the process.
  template <typename Make>
  GdiObject Kept(const char* method, Make make) {
    if (m_.Fails(method)) return 0;
    return Handed(Held::kGdiObject, method, make());
  }

  platform::Dialogs& inner_;
};

}  // namespace

struct GuardedPlatform::Capabilities {
  Capabilities(platform::Platform& p, SeamMonitor& m)
      : registry(p.registry, m),
        files(p.files, m),
        resources(p.resources, m),
        installer(p.installer, m),
        system(p.system, m),
        process(p.process, m),
        ui(p.ui, m),
        console(p.console, m),
        security(p.security, m),
        library(p.library, m),
        services(p.services, m),
        shell(p.shell, m),
        com(p.com, m),
        scheduler(p.scheduler, m),
        sessions(p.sessions, m),
        windows(p.windows, m),
        dialogs(p.dialogs, m),
        platform{registry, files,     resources, installer, system,   process,
                 ui,       console,   security,  library,   services, shell,
                 com,      scheduler, sessions,  windows,   dialogs} {}

  GuardedRegistry registry;
  GuardedFiles files;
  GuardedResources resources;
  GuardedInstaller installer;
  GuardedSystem system;
  GuardedProcess process;
  GuardedUi ui;
  GuardedConsole console;
  GuardedSecurity security;
  GuardedLibrary library;
  GuardedServices services;
  GuardedShell shell;
  GuardedCom com;
  GuardedScheduler scheduler;
  GuardedSessions sessions;
  GuardedWindows windows;
  GuardedDialogs dialogs;
  platform::Platform platform;
};

GuardedPlatform::GuardedPlatform(platform::Platform& inner, SeamMonitor& monitor)
    : capabilities_(std::make_unique<Capabilities>(inner, monitor)) {}

GuardedPlatform::~GuardedPlatform() = default;

platform::Platform& GuardedPlatform::platform() { return capabilities_->platform; }

}  // namespace ombrix::fake
