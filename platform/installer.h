// Windows Installer (msi.dll), the operations the stub calls. Results are
// Windows Installer / Win32 error numbers as msi.dll returns them.
#pragma once

#include <cstdint>

#include "platform/owner.h"
#include "platform/text.h"

namespace ombrix::platform {

using MsiHandle = std::uint32_t;

namespace msi {
inline constexpr int kUiLevelNoChange = 0;
inline constexpr int kUiLevelDefault = 1;
inline constexpr int kUiLevelNone = 2;
inline constexpr int kUiLevelBasic = 3;
inline constexpr int kUiLevelReduced = 4;
inline constexpr int kUiLevelFull = 5;
inline constexpr std::uint32_t kLogModeActionStart = 0x100;
inline constexpr std::uint32_t kLogModeVerbose = 0x1000;
inline constexpr std::uint32_t kLogAttributesAppend = 1;
inline constexpr std::uint32_t kLogAttributesFlushEachLine = 2;
inline constexpr int kStateUnknown = -1;
inline constexpr int kStateAbsent = 2;
inline constexpr int kStateDefault = 5;
inline constexpr int kInstallLevelDefault = 0;
}  // namespace msi

class Installer {
 public:
  virtual ~Installer() = default;

  // MsiSetInternalUI(level, NULL): the previous level.
  virtual int SetInternalUI(int level) = 0;
  virtual std::uint32_t EnableLog(std::uint32_t mode, const Text& path,
                                  std::uint32_t attributes) = 0;
  virtual std::uint32_t InstallProduct(const Text& package, const Text& properties) = 0;
  virtual int QueryProductState(const Text& product_code) = 0;
  virtual std::uint32_t ConfigureProduct(const Text& product_code, int install_level,
                                         int install_state) = 0;
  // MsiGetProductInfoW with a buffer of `capacity` characters (terminator
  // included); ERROR_MORE_DATA when the value does not fit.
  virtual std::uint32_t GetProductInfo(const Text& product_code, const Text& property,
                                       std::uint32_t capacity, Text* value) = 0;

  // The read-only database calls of the pending-rename check.
  virtual std::uint32_t OpenDatabaseReadOnly(const Text& path, MsiHandle* database) = 0;
  virtual std::uint32_t DatabaseOpenView(MsiHandle database, const Text& query,
                                         MsiHandle* view) = 0;
  virtual std::uint32_t ViewExecute(MsiHandle view) = 0;
  virtual std::uint32_t ViewFetch(MsiHandle view, MsiHandle* record) = 0;
  // MsiRecordGetStringW: *size is the capacity in characters (terminator
  // excluded on return). A null buffer gives 0 with the length; a buffer too
  // small (size 0 included) gives ERROR_MORE_DATA with the needed length.
  virtual std::uint32_t RecordGetString(MsiHandle record, std::uint32_t field, char16_t* buffer,
                                        std::uint32_t* size) = 0;
  virtual void CloseHandle(MsiHandle handle) = 0;
};

// Owns a Windows Installer handle.
using MsiObject = Owner<Installer, MsiHandle, &Installer::CloseHandle>;

// Sets the process-wide UI level and restores the previous one on every path.
class ScopedInternalUi {
 public:
  ScopedInternalUi(Installer& installer, int level)
      : installer_(installer), previous_(installer.SetInternalUI(level)) {}
  ScopedInternalUi(const ScopedInternalUi&) = delete;
  ScopedInternalUi& operator=(const ScopedInternalUi&) = delete;
  ~ScopedInternalUi() { installer_.SetInternalUI(previous_); }
  int previous() const { return previous_; }

 private:
  Installer& installer_;
  int previous_;
};

}  // namespace ombrix::platform
