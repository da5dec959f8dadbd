#include "install/package_cache.h"

#include <cstring>
#include <vector>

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
constexpr std::size_t kReadBackChunk = 64 * 1024;

// The file read from `file`'s position to its end is exactly `bytes`.
bool ReadsBack(platform::File& file, const std::uint8_t* bytes, std::size_t size) {
  std::vector<std::uint8_t> chunk(kReadBackChunk);
  std::size_t offset = 0;
  for (;;) {
    std::size_t read = 0;
    if (file.Read(chunk.data(), chunk.size(), &read) != 0) return false;
    if (read == 0) return offset == size;
    if (read > size - offset || std::memcmp(chunk.data(), bytes + offset, read) != 0) return false;
    offset += read;
  }
}

// Writes the package as a new file (one left by someone else would keep its
// owner and permissions; a file that cannot go cannot be written either) and
// holds it until the installation. Windows Installer cannot read past a
// writer, so the hold is taken once the write's own handle is closed, and the
// file is read back through it: a file swapped in between, by a program that
// kept a handle able to rewrite the folder's DACL, is not the stub's and
// its name is given up.
std::int32_t WriteCacheFile(Context& ctx, const Text& path, const Text& resource_name) {
  ctx.os.files.DeleteFile(path);
  const std::int32_t written = WriteResourceToFile(ctx, path, resource_name);
  if (written != 0) return written;
  platform::ResourceData resource;
  if (ctx.os.resources.FindRcData(resource_name, &resource) != 0) return kResourceUnavailable;
  platform::File hold(ctx.os.files);
  std::uint32_t error = hold.OpenShareReadOnly(path);
  // Windows Installer opens the package again by name: the name must lead to
  // the held file through real folders only, which the hold then pins. A
  // junction on the way (the user's own AppData may be one) could be pointed
  // elsewhere later without touching the hold.
  if (error == 0) error = hold.CheckFinalPath(path);
  if (error != 0) return FoldWin32Error(static_cast<std::int32_t>(error));
  if (!ReadsBack(hold, resource.data, resource.size)) {
    return FoldWin32Error(static_cast<std::int32_t>(platform::error::kAccessDenied));
  }
  ctx.PackageCache.Hold.emplace(std::move(hold));
  return 0;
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
  // only once the Administrators own it (an owner may always rewrite the
  // DACL) and it admits no other writer.
  std::uint32_t error = ctx.os.files.CreateAdminOnlyDirectory(path);
  if (error == platform::error::kAlreadyExists)
    error = ctx.os.files.ProtectAdminOnlyDirectory(path);
  if (error != 0) return FoldWin32Error(static_cast<std::int32_t>(error));
  ctx.os.files.SetFileAttributes(
      path, platform::file::kAttributeHidden | platform::file::kAttributeSystem);
  *folder = path;
  return 0;
}

std::int32_t WriteToPackageCache(Context& ctx, const EmbeddedPackage& package, Text* path) {
  // The run's own hold of an earlier write would keep the file from being written again.
  ctx.PackageCache.Hold.reset();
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

Text ExtractMsi(Context& ctx) {
  Text path;
  const std::int32_t result = WriteToPackageCache(ctx, BasePackage(), &path);
  if (result < 0) ReportFatal(ctx, result, u"ExtractMsi: ");
  return path;
}

}  // namespace ombrix
