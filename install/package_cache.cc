#include "install/package_cache.h"

#include "core/context.h"
#include "core/failure.h"
#include "core/numbers.h"
#include "core/resource_export.h"
#include "core/text_edits.h"
#include "ombrix/build_settings.h"
#include "platform/error_codes.h"

namespace ombrix {

namespace {
constexpr int kAlternateCount = 100;

// An overwritten file would keep the permissions it had: one left by someone
// else goes first, and the package is a new file with the folder's. A file
// that cannot go cannot be written either (held open without sharing).
std::int32_t WriteCacheFile(const Context& ctx, const Text& path, const Text& resource_name) {
  ctx.os.files.DeleteFile(path);
  return WriteResourceToFile(ctx, path, resource_name);
}

}  // namespace

EmbeddedPackage BasePackage() {
  return {u"MSI", settings::kCacheFileBaseName, settings::kProductVersionText};
}

std::int32_t PackageCacheFolder(const Context& ctx, bool users_folder, Text* folder) {
  Text base;
  const std::int32_t found = ctx.os.files.GetFolderPath(
      users_folder ? platform::file::kCsidlAppData : platform::file::kCsidlCommonAppData, &base);
  if (found < 0) return found;

  const Text path = WithTrailingBackslash(WithTrailingBackslash(base) + settings::kProductCode);
  // Elevated installs read the package from here, so no one else may write
  // in it. A folder found in place may have been made by anyone: it is used
  // only once it admits no other writer.
  std::uint32_t error = ctx.os.files.CreateAdminOnlyDirectory(path);
  if (error == platform::error::kAlreadyExists)
    error = ctx.os.files.ProtectAdminOnlyDirectory(path);
  if (error != 0) return FoldWin32Error(static_cast<std::int32_t>(error));
  ctx.os.files.SetFileAttributes(
      path, platform::file::kAttributeHidden | platform::file::kAttributeSystem);
  *folder = path;
  return 0;
}

std::int32_t WriteToPackageCache(const Context& ctx, const EmbeddedPackage& package, Text* path) {
  Text folder;
  std::int32_t result = PackageCacheFolder(ctx, false, &folder);
  if (result < 0) result = PackageCacheFolder(ctx, true, &folder);
  if (result < 0) return result;

  const Text stem = folder + package.CacheFileBaseName;
  *path = stem + u".msi";
  result = WriteCacheFile(ctx, *path, package.ResourceName);
  if (result == 0) return 0;
  // Another process may hold the usual file open. Names numbered from the
  // tick count keep a later run from meeting the alternates of this one.
  std::uint32_t n = ctx.os.system.GetTickCount();
  for (int attempt = 0; attempt < kAlternateCount; ++attempt, ++n) {
    *path = stem + u"_" + DecimalText(n) + u".msi";
    result = WriteCacheFile(ctx, *path, package.ResourceName);
    if (result == 0) return 0;
  }
  path->clear();
  return result;
}

Text ExtractMsi(const Context& ctx) {
  Text path;
  const std::int32_t result = WriteToPackageCache(ctx, BasePackage(), &path);
  if (result < 0) ReportFatal(ctx, result, u"ExtractMsi: ");
  return path;
}

}  // namespace ombrix
