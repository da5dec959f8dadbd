// Windows Installer through msi.dll, loaded on first use.
#pragma once

#include "platform/installer.h"
#include "platform/win32/msi_functions.h"

namespace ombrix::platform::win32 {

// Without msi.dll (or one of its functions) every call fails with the load's
// Win32 error; the UI level is then reported unchanged and products unknown.
class Win32Installer final : public Installer {
 public:
  int SetInternalUI(int level) override;
  std::uint32_t EnableLog(std::uint32_t mode, const Text& path, std::uint32_t attributes) override;
  std::uint32_t InstallProduct(const Text& package, const Text& properties) override;
  int QueryProductState(const Text& product_code) override;
  std::uint32_t ConfigureProduct(const Text& product_code, int install_level,
                                 int install_state) override;
  std::uint32_t GetProductInfo(const Text& product_code, const Text& property,
                               std::uint32_t capacity, Text* value) override;

  std::uint32_t OpenDatabaseReadOnly(const Text& path, MsiHandle* database) override;
  std::uint32_t DatabaseOpenView(MsiHandle database, const Text& query, MsiHandle* view) override;
  std::uint32_t ViewExecute(MsiHandle view) override;
  std::uint32_t ViewFetch(MsiHandle view, MsiHandle* record) override;
  std::uint32_t RecordGetString(MsiHandle record, std::uint32_t field, char16_t* buffer,
                                std::uint32_t* size) override;
  void CloseHandle(MsiHandle handle) override;

 private:
  // Runs `call` on the bound table, or answers the load's error.
  template <typename Call>
  std::uint32_t WithMsi(Call call);
  // The bound table, or null.
  const MsiFunctions* Msi();

  SystemFunctions<MsiFunctions> msi_;
};

}  // namespace ombrix::platform::win32
