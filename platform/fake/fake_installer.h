// Windows Installer as a test sets it up: packages (recognised by the bytes of
// the file handed over), installed products, and a record of every call.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/fake/fake_files.h"
#include "platform/installer.h"

namespace ombrix::fake {

class FakeInstaller : public platform::Installer {
 public:
  explicit FakeInstaller(FakeFileSystem& files) : files_(files) {}

  struct Product {
    int state = platform::msi::kStateDefault;
    std::optional<Text> version_string;  // "VersionString"
    std::optional<Text> version;         // "Version"
    // Error answered by MsiGetProductInfoW instead of the value (0: none).
    std::uint32_t info_error = 0;
    // Result of a removal through MsiConfigureProductW.
    std::uint32_t remove_result = 0;
  };
  struct Package {
    Text product_code;
    Text version;
    std::uint32_t result = 0;      // of MsiInstallProductW
    std::vector<Text> file_names;  // the File table's FileName column
  };
  struct InstallCall {
    Text package_path;
    Bytes package_bytes;
    Text properties;
    int ui_level;
  };
  struct ConfigureCall {
    Text product_code;
    int install_level;
    int install_state;
    int ui_level;
  };
  struct LogSetting {
    std::uint32_t mode;
    Text path;
    std::uint32_t attributes;
  };

  // A package file whose bytes are `bytes` installs as `package`.
  void DefinePackage(const Bytes& bytes, Package package) { packages_[bytes] = std::move(package); }
  void Install(const Text& product_code, Product product) {
    products[product_code] = std::move(product);
  }

  std::map<Text, Product> products;
  std::vector<InstallCall> installs;
  std::vector<ConfigureCall> configures;
  std::vector<LogSetting> logs;
  int ui_level = platform::msi::kUiLevelDefault;
  // Called with the package's path as each MsiInstallProductW begins: what
  // other programs do while the stub waits for the installation.
  std::function<void(const Text& package)> before_install;
  bool fail_open_database = false;

  std::size_t OpenHandleCount() const { return handles_.size(); }

  int SetInternalUI(int level) override;
  std::uint32_t EnableLog(std::uint32_t mode, const Text& path, std::uint32_t attributes) override;
  std::uint32_t InstallProduct(const Text& package, const Text& properties) override;
  int QueryProductState(const Text& product_code) override;
  std::uint32_t ConfigureProduct(const Text& product_code, int install_level,
                                 int install_state) override;
  std::uint32_t GetProductInfo(const Text& product_code, const Text& property,
                               std::uint32_t capacity, Text* value) override;
  std::uint32_t OpenDatabaseReadOnly(const Text& path, platform::MsiHandle* database) override;
  std::uint32_t DatabaseOpenView(platform::MsiHandle database, const Text& query,
                                 platform::MsiHandle* view) override;
  std::uint32_t ViewExecute(platform::MsiHandle view) override;
  std::uint32_t ViewFetch(platform::MsiHandle view, platform::MsiHandle* record) override;
  std::uint32_t RecordGetString(platform::MsiHandle record, std::uint32_t field, char16_t* buffer,
                                std::uint32_t* size) override;
  void CloseHandle(platform::MsiHandle handle) override;

 private:
  struct Handle {
    enum Kind { kDatabase, kView, kRecord } kind;
    std::vector<Text> rows;  // database and view: the File rows
    std::size_t next = 0;    // view: next row; record: its row
    bool executed = false;
    Text field;
  };
  const Package* PackageAt(const Text& path) const;

  FakeFileSystem& files_;
  std::map<Bytes, Package> packages_;
  std::map<platform::MsiHandle, Handle> handles_;
  platform::MsiHandle next_handle_ = 1;
};

}  // namespace ombrix::fake
