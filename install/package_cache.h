// The base package's permanent cache: a hidden folder named by the product
// code under the application-data folder, where the package stays after the
// installation.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace ombrix {

struct Context;

// The fixed description of a carried package that goes to the cache.
struct EmbeddedPackage {
  Text ResourceName;
  // A braced GUID; the cache file is this name and ".msi".
  Text CacheFileBaseName;
  Text ProductVersion;
};

// The base package: resource "MSI" with the configured cache file name.
EmbeddedPackage BasePackage();

// The cache folder under the machine's (false) or the user's roaming (true)
// application-data folder, created if need be and marked hidden and system.
// Returns 0 and the folder with its final backslash, or a negative code.
std::int32_t PackageCacheFolder(const Context& ctx, bool users_folder, Text* folder);

// Writes the package into the cache, falling back to the user's folder and,
// when the cache file cannot be written (held open by another process, say),
// to one of 100 numbered alternates. The written file is held in
// ctx.PackageCache (read back through the hold: a file that is not the
// package's bytes counts as not written). Returns 0 and the written file's
// path, or the last negative code.
std::int32_t WriteToPackageCache(Context& ctx, const EmbeddedPackage& package, Text* path);

// Writes the base package to its cache and returns the file's path. Ends the
// process through ReportFatal ("ExtractMsi: ") on failure.
Text ExtractMsi(Context& ctx);

}  // namespace ombrix
