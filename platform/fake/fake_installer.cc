#include "platform/fake/fake_installer.h"

#include <cstring>

#include "platform/error_codes.h"

namespace ombrix::fake {

namespace {}  // namespace

const FakeInstaller::Package* FakeInstaller::PackageAt(const Text& path) const {
  auto file = files_.GetFile(path);
  if (!file) return nullptr;
  auto it = packages_.find(file->data);
  return it == packages_.end() ? nullptr : &it->second;
}

int FakeInstaller::SetInternalUI(int level) {
  const int previous = ui_level;
  ui_level = level;
  return previous;
}

std::uint32_t FakeInstaller::EnableLog(std::uint32_t mode, const Text& path,
                                       std::uint32_t attributes) {
  logs.push_back({mode, path, attributes});
  return 0;
}

std::uint32_t FakeInstaller::InstallProduct(const Text& package, const Text& properties) {
  if (before_install) before_install(package);
  auto file = files_.GetFile(package);
  installs.push_back({package, file ? file->data : Bytes{}, properties, ui_level});
  // Windows Installer reads the package sharing read only.
  platform::FileHandle reader = 0;
  if (files_.OpenShareReadOnly(package, &reader) != 0)
    return platform::error::kInstallPackageOpenFailed;
  files_.Close(reader);
  const Package* definition = PackageAt(package);
  if (definition == nullptr) return platform::error::kInstallPackageOpenFailed;
  if (definition->result == 0 || definition->result == platform::error::kSuccessRebootRequired ||
      definition->result == platform::error::kSuccessRebootInitiated) {
    Product& product = products[definition->product_code];
    product.state = platform::msi::kStateDefault;
    product.version_string = definition->version;
    product.version = definition->version;
  }
  return definition->result;
}

int FakeInstaller::QueryProductState(const Text& product_code) {
  auto it = products.find(product_code);
  return it == products.end() ? platform::msi::kStateUnknown : it->second.state;
}

std::uint32_t FakeInstaller::ConfigureProduct(const Text& product_code, int install_level,
                                              int install_state) {
  configures.push_back({product_code, install_level, install_state, ui_level});
  auto it = products.find(product_code);
  if (it == products.end()) return platform::error::kUnknownProduct;
  const std::uint32_t result = it->second.remove_result;
  if (install_state == platform::msi::kStateAbsent &&
      (result == 0 || result == platform::error::kSuccessRebootRequired ||
       result == platform::error::kSuccessRebootInitiated)) {
    products.erase(it);
  }
  return result;
}

std::uint32_t FakeInstaller::GetProductInfo(const Text& product_code, const Text& property,
                                            std::uint32_t capacity, Text* value) {
  auto it = products.find(product_code);
  if (it == products.end()) return platform::error::kUnknownProduct;
  if (it->second.info_error != 0) return it->second.info_error;
  const std::optional<Text>* found = nullptr;
  if (property == u"VersionString") found = &it->second.version_string;
  if (property == u"Version") found = &it->second.version;
  if (found == nullptr || !found->has_value()) return platform::error::kUnknownProperty;
  if ((*found)->size() + 1 > capacity) return platform::error::kMoreData;
  *value = **found;
  return 0;
}

std::uint32_t FakeInstaller::OpenDatabaseReadOnly(const Text& path, platform::MsiHandle* database) {
  *database = 0;
  const Package* package = PackageAt(path);
  if (fail_open_database || package == nullptr) return platform::error::kOpenFailed;
  *database = next_handle_++;
  handles_[*database] = {Handle::kDatabase, package->file_names, 0, false, {}};
  return 0;
}

std::uint32_t FakeInstaller::DatabaseOpenView(platform::MsiHandle database, const Text& query,
                                              platform::MsiHandle* view) {
  *view = 0;
  auto it = handles_.find(database);
  if (it == handles_.end() || it->second.kind != Handle::kDatabase)
    return platform::error::kInvalidHandle;
  if (query != u"SELECT FileName FROM File") return platform::error::kBadQuerySyntax;
  *view = next_handle_++;
  handles_[*view] = {Handle::kView, it->second.rows, 0, false, {}};
  return 0;
}

std::uint32_t FakeInstaller::ViewExecute(platform::MsiHandle view) {
  auto it = handles_.find(view);
  if (it == handles_.end() || it->second.kind != Handle::kView)
    return platform::error::kInvalidHandle;
  it->second.executed = true;
  return 0;
}

std::uint32_t FakeInstaller::ViewFetch(platform::MsiHandle view, platform::MsiHandle* record) {
  *record = 0;
  auto it = handles_.find(view);
  if (it == handles_.end() || it->second.kind != Handle::kView)
    return platform::error::kInvalidHandle;
  if (!it->second.executed) return platform::error::kFunctionFailed;
  if (it->second.next >= it->second.rows.size()) return platform::error::kNoMoreItems;
  Handle rec{Handle::kRecord, {}, 0, false, {}};
  rec.field = it->second.rows[it->second.next++];
  *record = next_handle_++;
  handles_[*record] = std::move(rec);
  return 0;
}

std::uint32_t FakeInstaller::RecordGetString(platform::MsiHandle record, std::uint32_t field,
                                             char16_t* buffer, std::uint32_t* size) {
  auto it = handles_.find(record);
  if (it == handles_.end() || it->second.kind != Handle::kRecord)
    return platform::error::kInvalidHandle;
  const Text value = field == 1 ? it->second.field : Text();
  const auto length = static_cast<std::uint32_t>(value.size());
  if (buffer == nullptr) {
    *size = length;
    return 0;
  }
  if (*size <= length) {
    *size = length;
    return platform::error::kMoreData;
  }
  std::memcpy(buffer, value.c_str(), (value.size() + 1) * sizeof(char16_t));
  *size = length;
  return 0;
}

void FakeInstaller::CloseHandle(platform::MsiHandle handle) { handles_.erase(handle); }

}  // namespace ombrix::fake
