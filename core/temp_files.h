// Fresh temporary files: in the user's temporary folder, or, with
// administrator rights, in a folder of the run's own that only
// administrators can change.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace ombrix {

struct Context;
struct HeldFolder;

// Who may change the run's own temporary folder and what it holds: only
// Administrators (also its owner) and SYSTEM; nothing inherited.
inline constexpr char16_t kPrivateTempFolderSecurity[] = u"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

// Creates a new, empty temporary file (named OBM, up to four hexadecimal
// digits and .TMP) and returns its path. Without administrator rights it
// goes into the user's temporary folder. With them, into the run's own
// folder (see PrivateTempFolder): whatever the user's TEMP is (a share, a
// subst or removable drive, a path through junctions, an 8.3 name, the
// longest path that works), nothing the stub writes there and then loads
// or hands on with its rights can be changed, swapped or redirected by the
// user's other programs. Ends the process through ReportFatal:
// "TempFileName1" when the temporary folder cannot be had or its path is
// longer than 260 characters, "TempFileName2" when no folder or file can
// be created in it.
Text TempFileName(Context& ctx);

// The same with another prefix, for files whose failure the caller judges:
// the path, or empty with the fatal report's context in *context.
Text NewTempFile(Context& ctx, const Text& prefix, const char16_t** context);

// The elevated run's own folder, made on first use: OB and four
// hexadecimal digits in the Windows temporary folder (%SystemRoot%\Temp,
// whose folders no one but an administrator can replace or redirect),
// created and held in one step with kPrivateTempFolderSecurity, so a name
// someone took first is passed over. Null when none can be made, with the
// fatal report's context in *context ("TempFileName1" or "TempFileName2").
const HeldFolder* PrivateTempFolder(Context& ctx, const char16_t** context);

// The run's own folder when `path` names a file directly inside it, with
// that file's name in *name; else null.
const HeldFolder* HeldFolderOf(const Context& ctx, const Text& path, Text* name);

// Deletes a file the run wrote: through its folder's handle when it lies
// in the run's own folder, by name otherwise. True when it is gone.
bool DeleteRunFile(const Context& ctx, const Text& path);

}  // namespace ombrix
