// Whether a restart of the system is still due to finish replacing files that
// the base package installs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/text.h"

namespace ombrix {

struct Context;

// The long name of a File table FileName ("SHORT~1.EXE|Long Name.exe" gives
// "Long Name.exe"; a plain name is kept whole).
Text LongFileName(TextView file_name);

// The non-empty strings of REG_MULTI_SZ data, reading only whole 16-bit
// characters inside `size` bytes; a last string without terminator counts.
std::vector<Text> SplitPendingEntries(const std::uint8_t* data, std::size_t size);

// True when the file-name part of the pending entry (after its last
// backslash) is the package's file name, ignoring the case of A to Z.
bool PendingEntryConcernsFile(TextView entry, TextView file_name);

// True when "PendingFileRenameOperations" names a file of the package at
// `package_path`. Makes the Windows directory the current directory on the
// way. Every failure answers false.
bool PackageFilePendingRename(const Context& ctx, const Text& package_path);

}  // namespace ombrix
