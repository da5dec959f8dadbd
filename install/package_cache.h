// The base package's permanent cache: a hidden folder named by the product
// code under the application-data folder, where the package stays after the
// installation.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace ombrix {

struct Context;
struct HeldFolder;

// The machine's cache folder as an elevated run makes it: SYSTEM and the
// Administrators may change it, everyone else only read it; nothing inherited.
inline constexpr char16_t kCacheFolderSecurity[] =
    u"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";

// The fixed description of a carried package that goes to the cache.
struct EmbeddedPackage {
  Text ResourceName;
  // A braced GUID; the cache file is this name and ".msi".
  Text CacheFileBaseName;
  Text ProductVersion;
};

// The base package: resource "MSI" with the configured cache file name.
EmbeddedPackage BasePackage();

// The cache folder, made if need be and held until the run ends. Without
// administrator rights: the product code's folder under the machine's
// (false) or the user's roaming (true) application-data folder, marked
// hidden and system. With them, the machine's folder only when the run
// makes it itself in one step (kCacheFolderSecurity) or finds one that only
// an administrator can have made as it is. Anything else at that name (a
// folder someone else made or one with an inherited access list, a link, a
// file) is renamed beside it as it stands, to the name, ".old-" and four
// hexadecimal digits, with all it holds, and the folder made anew; when it
// cannot be moved or the name is taken again, the next location serves.
// In place of the user's roaming folder, which the user may point
// anywhere, the run's own temporary folder. The machine's folder, once
// had, serves the rest of the run. Returns 0 and the folder, or a negative
// code.
std::int32_t PackageCacheFolder(Context& ctx, bool users_folder, HeldFolder* folder);

// Writes the package into the cache through the folder's handle, as a new
// file in place of any left there. A cause that lies in the folder moves
// on to the user's folder; only a cache file that another process holds
// open, or whose name is still pending deletion after the old file's
// delete (a scanner had it open, sharing deletion), is written under one of
// 100 numbered alternates instead. The written file is held in
// ctx.PackageCache and read back through the hold; a file refused, failing
// its read-back or half-written is deleted again, so no folder keeps more
// than one copy. While the hold lasts, the same package is not written
// again: its held path is returned. Returns 0 and the written file's path,
// or the last negative code.
std::int32_t WriteToPackageCache(Context& ctx, const EmbeddedPackage& package, Text* path);

// Writes the base package to its cache and returns the file's path. Ends the
// process through ReportFatal ("ExtractMsi: ") on failure.
Text ExtractMsi(Context& ctx);

}  // namespace ombrix
