// Writing the executable's RCDATA resources out to files.
#pragma once

#include <cstdint>

#include "core/failure.h"
#include "platform/text.h"

namespace ombrix {

struct Context;

// Result of a resource lookup that failed without the platform giving a
// reason (a zero-length resource, most often).
inline constexpr std::int32_t kResourceUnavailable = kEFail;

// Writes the RCDATA resource `name` to `path`, replacing any file there, in
// one write straight from the loaded resource. Returns 0, or a negative code:
// the folded Win32 error, or kResourceUnavailable when the resource is
// missing or empty and the platform gave no error. A failed write leaves no
// file behind, or an empty one when it cannot be deleted. Never reports.
std::int32_t WriteResourceToFile(const Context& ctx, const Text& path, const Text& name);

// Writes the resource to a new temporary file and returns its path. Ends the
// process through ReportFatal ("ResExportToFile") on any failure.
Text ResExportToFile(Context& ctx, const Text& name);

}  // namespace ombrix
