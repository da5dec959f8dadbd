#include "install/package_cache.h"

#include <cstring>
#include <vector>

#include "core/context.h"
#include "core/failure.h"
#include "core/numbers.h"
#include "core/resource_export.h"
#include "core/temp_files.h"
#include "core/text_edits.h"
#include "ombrix/build_settings.h"
#include "platform/error_codes.h"

namespace ombrix {

namespace {
constexpr int kAlternateCount = 100;
constexpr std::size_t kReadBackChunk = std::size_t{64} * 1024;
// What is moved aside from the machine's cache folder's name is called that
// name, ".old-" and four hexadecimal digits; names taken are passed over.
constexpr char16_t kAsideSuffix[] = u".old-";
constexpr int kAsideAttempts = 16;

std::int32_t Folded(std::uint32_t error) {
  return FoldWin32Error(static_cast<std::int32_t>(error));
}

// The cache file itself is held by another process: another name in the
// same folder may still work. Every other failure lies in the folder (its
// rights, its volume, what stands in it) and would meet each name alike.
bool HeldByAnother(std::int32_t result) {
  return result == Folded(platform::error::kSharingViolation) ||
         result == Folded(platform::error::kLockViolation);
}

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

// Writes the package as a new file named `name` in the held folder (one
// left there goes first: it may be a link to another file, and an
// overwritten file keeps its owner and permissions) and holds it until the
// installation. Windows Installer cannot read past a writer, so the hold is
// taken once the write's own handle is closed, and the file is read back
// through it. A file that does not read back is deleted again. *name_held
// tells whether the failure lies with this name alone.
std::int32_t WriteCacheFile(Context& ctx, const HeldFolder& folder, const Text& name,
                            const Text& resource_name, bool* name_held) {
  const std::uint32_t removed = ctx.os.files.DeleteIn(folder.Handle, name);
  *name_held = HeldByAnother(Folded(removed));
  if (removed != 0 && removed != platform::error::kFileNotFound) return Folded(removed);
  const std::int32_t written =
      WriteResourceIn(ctx, folder, name, resource_name, platform::file::InFolder::kCreateNew);
  // A name just deleted that cannot be made again is pending deletion: a
  // scanner or the indexer still has the old file open, sharing deletion,
  // and the name goes only when it closes it. Windows refuses the create
  // with ERROR_ACCESS_DENIED, Wine says the name exists (as it does when
  // someone made a file there in between, which is theirs to keep).
  *name_held = HeldByAnother(written) ||
               (removed == 0 && (written == Folded(platform::error::kAccessDenied) ||
                                 written == Folded(platform::error::kAlreadyExists)));
  if (written != 0) return written;
  platform::ResourceData resource;
  platform::File hold(ctx.os.files);
  std::uint32_t error = ctx.os.resources.FindRcData(resource_name, &resource);
  if (error == 0)
    error = hold.OpenIn(folder.Handle, name, platform::file::InFolder::kReadSharingRead);
  if (error == 0 && !ReadsBack(hold, resource.data, resource.size))
    error = platform::error::kAccessDenied;
  *name_held = HeldByAnother(Folded(error));
  if (error != 0) {
    hold.Reset();
    ctx.os.files.DeleteIn(folder.Handle, name);
    return Folded(error);
  }
  ctx.PackageCache.Hold.emplace(std::move(hold));
  return 0;
}

// The package in one folder: the usual name, and the numbered alternates
// while another process holds the file or its name. *name_held: the last
// name tried failed for itself alone.
std::int32_t WriteInFolder(Context& ctx, const HeldFolder& folder, const EmbeddedPackage& package,
                           Text* path, bool* name_held) {
  Text name = package.CacheFileBaseName + u".msi";
  std::int32_t result = WriteCacheFile(ctx, folder, name, package.ResourceName, name_held);
  // Names numbered from the tick count keep a later run from meeting the
  // alternates of this one.
  std::uint32_t n = ctx.os.system.GetTickCount();
  for (int attempt = 0; attempt < kAlternateCount && *name_held; ++attempt, ++n) {
    name = package.CacheFileBaseName + u"_" + DecimalText(n) + u".msi";
    result = WriteCacheFile(ctx, folder, name, package.ResourceName, name_held);
  }
  if (result == 0) *path = folder.Path + name;
  return result;
}

// The volume holding `entry` keeps access lists. Without them (FAT32)
// every folder reads as open to everyone, and there is nothing to protect:
// the folder is used as it stands. Where the flags cannot be read, the
// volume is taken to keep them, so that the check still applies.
bool KeepsAccessLists(const Context& ctx, const Text& entry) {
  std::uint32_t flags = 0;
  return ctx.os.files.VolumeFlagsOf(entry, &flags) != 0 ||
         (flags & platform::file::kPersistentAcls) != 0;
}

// Renames what stands at `entry` (a folder, file or junction, as it stands:
// nothing it leads to) to a free name beside it, keeping all it holds: an
// installed product's source may be there. True when it has gone aside.
bool MovedAside(Context& ctx, const Text& entry, const Text& name) {
  std::uint32_t n = ctx.os.system.GetTickCount();
  for (int attempt = 0; attempt < kAsideAttempts; ++attempt, ++n) {
    Text aside = name + kAsideSuffix;
    AppendHex(&aside, n, 4);
    const std::uint32_t error = ctx.os.files.MoveAside(entry, aside);
    if (error != platform::error::kAlreadyExists) return error == 0;
  }
  return false;
}

}  // namespace

EmbeddedPackage BasePackage() {
  return {u"MSI", settings::kCacheFileBaseName, settings::kProductVersionText};
}

std::int32_t PackageCacheFolder(Context& ctx, bool users_folder, HeldFolder* folder) {
  const bool elevated = ctx.os.security.IsAdministratorEnabled();
  if (elevated && users_folder) {
    const char16_t* context = nullptr;
    const HeldFolder* own = PrivateTempFolder(ctx, &context);
    if (own == nullptr) return kEFail;
    *folder = *own;
    return 0;
  }
  HeldFolder& machine = ctx.PackageCache.MachineFolder;
  if (!users_folder && machine.Handle != 0) {
    *folder = machine;
    return 0;
  }
  Text base;
  const std::int32_t found = ctx.os.files.GetFolderPath(
      users_folder ? platform::file::kCsidlAppData : platform::file::kCsidlCommonAppData, &base);
  if (found < 0) return found;

  const Text entry = WithTrailingBackslash(base) + settings::kProductCode;
  const Text path = WithTrailingBackslash(entry);
  const Text security = elevated ? kCacheFolderSecurity : u"";
  platform::FileHandle held = 0;
  std::uint32_t error = ctx.os.files.CreateAndHoldDirectory(path, security, &held);
  // Elevated installs read the package from here: one found in place is
  // used only if no one but an administrator can have made it so. Anything
  // else there (a folder someone else made, or one with the access list
  // ProgramData passes on, a junction, a file: each platform names that
  // refusal its own way) is moved aside and the folder made anew; when it
  // cannot be moved, or the name is taken again before the folder is made,
  // the next location is used. A volume without access lists has no one to
  // keep out: a folder there is used as it stands, anything else moved.
  if (error == platform::error::kAlreadyExists) {
    const bool administrators_only = elevated && KeepsAccessLists(ctx, entry);
    error = ctx.os.files.OpenAndHoldDirectory(path, administrators_only, &held);
    if (elevated && error != 0 && MovedAside(ctx, entry, settings::kProductCode))
      error = ctx.os.files.CreateAndHoldDirectory(path, security, &held);
  }
  if (error != 0) return Folded(error);
  ctx.os.files.SetAttributesOf(held,
                               platform::file::kAttributeHidden | platform::file::kAttributeSystem);
  *folder = {path, held};
  if (!users_folder) machine = *folder;
  return 0;
}

std::int32_t WriteToPackageCache(Context& ctx, const EmbeddedPackage& package, Text* path) {
  PackageCacheState& cache = ctx.PackageCache;
  // The copy this run wrote, read back and has held since, sharing read
  // only, is the package still: nobody can have written, deleted or renamed
  // it. Writing it again would only meet the scanners that opened it.
  if (cache.Hold && cache.HeldResource == package.ResourceName) {
    *path = cache.HeldPath;
    return 0;
  }
  cache.Hold.reset();
  path->clear();
  std::int32_t result = 0;
  for (bool users_folder : {false, true}) {
    HeldFolder folder;
    result = PackageCacheFolder(ctx, users_folder, &folder);
    if (result < 0) continue;
    bool name_held = false;
    result = WriteInFolder(ctx, folder, package, path, &name_held);
    if (result == 0) {
      cache.HeldPath = *path;
      cache.HeldResource = package.ResourceName;
    }
    // All alternates held too: the cause is no longer the folder's.
    if (result == 0 || name_held) return result;
  }
  return result;
}

Text ExtractMsi(Context& ctx) {
  Text path;
  const std::int32_t result = WriteToPackageCache(ctx, BasePackage(), &path);
  if (result < 0) ReportFatal(ctx, result, u"ExtractMsi: ");
  return path;
}

}  // namespace ombrix
