#include "platform/win32/win32_installer.h"

#include "platform/win32/wide_text.h"

namespace ombrix::platform::win32 {
namespace {

// Hands a received handle out, or none when the call failed.
// The result is taken before the handle is read: as arguments of one call
// their order of evaluation would be unspecified.
std::uint32_t Received(UINT result, MSIHANDLE handle, MsiHandle* out) {
  *out = result == ERROR_SUCCESS ? handle : 0;
  return result;
}

}  // namespace

template <typename Call>
std::uint32_t Win32Installer::WithMsi(Call call) {
  DWORD error = 0;
  const MsiFunctions* msi = msi_.Get(&error);
  return msi == nullptr ? error : call(*msi);
}

const MsiFunctions* Win32Installer::Msi() {
  DWORD error = 0;
  return msi_.Get(&error);
}

int Win32Installer::SetInternalUI(int level) {
  const MsiFunctions* msi = Msi();
  return msi == nullptr ? msi::kUiLevelNoChange
                        : msi->SetInternalUI(static_cast<INSTALLUILEVEL>(level), nullptr);
}

std::uint32_t Win32Installer::EnableLog(std::uint32_t mode, const Text& path,
                                        std::uint32_t attributes) {
  return WithMsi(
      [&](const MsiFunctions& msi) { return msi.EnableLog(mode, Wide(path), attributes); });
}

std::uint32_t Win32Installer::InstallProduct(const Text& package, const Text& properties) {
  return WithMsi(
      [&](const MsiFunctions& msi) { return msi.InstallProduct(Wide(package), Wide(properties)); });
}

int Win32Installer::QueryProductState(const Text& product_code) {
  const MsiFunctions* msi = Msi();
  return msi == nullptr ? msi::kStateUnknown : msi->QueryProductState(Wide(product_code));
}

std::uint32_t Win32Installer::ConfigureProduct(const Text& product_code, int install_level,
                                               int install_state) {
  return WithMsi([&](const MsiFunctions& msi) {
    return msi.ConfigureProduct(Wide(product_code), install_level,
                                static_cast<INSTALLSTATE>(install_state));
  });
}

std::uint32_t Win32Installer::GetProductInfo(const Text& product_code, const Text& property,
                                             std::uint32_t capacity, Text* value) {
  return WithMsi([&](const MsiFunctions& msi) {
    Text buffer(capacity, u'\0');
    DWORD length = capacity;
    const UINT result =
        msi.GetProductInfo(Wide(product_code), Wide(property), WideBuffer(buffer), &length);
    if (result == ERROR_SUCCESS) {
      buffer.resize(length);
      *value = std::move(buffer);
    }
    return result;
  });
}

std::uint32_t Win32Installer::OpenDatabaseReadOnly(const Text& path, MsiHandle* database) {
  *database = 0;
  return WithMsi([&](const MsiFunctions& msi) {
    MSIHANDLE opened = 0;
    const UINT result = msi.OpenDatabase(Wide(path), MSIDBOPEN_READONLY, &opened);
    return Received(result, opened, database);
  });
}

std::uint32_t Win32Installer::DatabaseOpenView(MsiHandle database, const Text& query,
                                               MsiHandle* view) {
  *view = 0;
  return WithMsi([&](const MsiFunctions& msi) {
    MSIHANDLE opened = 0;
    const UINT result = msi.DatabaseOpenView(database, Wide(query), &opened);
    return Received(result, opened, view);
  });
}

std::uint32_t Win32Installer::ViewExecute(MsiHandle view) {
  return WithMsi([&](const MsiFunctions& msi) { return msi.ViewExecute(view, 0); });
}

std::uint32_t Win32Installer::ViewFetch(MsiHandle view, MsiHandle* record) {
  *record = 0;
  return WithMsi([&](const MsiFunctions& msi) {
    MSIHANDLE fetched = 0;
    const UINT result = msi.ViewFetch(view, &fetched);
    return Received(result, fetched, record);
  });
}

std::uint32_t Win32Installer::RecordGetString(MsiHandle record, std::uint32_t field,
                                              char16_t* buffer, std::uint32_t* size) {
  return WithMsi([&](const MsiFunctions& msi) {
    DWORD length = *size;
    const UINT result =
        msi.RecordGetString(record, field, reinterpret_cast<wchar_t*>(buffer), &length);
    *size = length;
    return result;
  });
}

void Win32Installer::CloseHandle(MsiHandle handle) {
  if (const MsiFunctions* msi = Msi()) msi->CloseHandle(handle);
}

}  // namespace ombrix::platform::win32
