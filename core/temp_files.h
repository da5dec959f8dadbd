// Fresh temporary files in the user's temporary folder.
#pragma once

#include "platform/text.h"

namespace ombrix {

struct Context;

// Who may change the run's own temporary folder and what it holds: only
// Administrators (also its owner) and SYSTEM; nothing inherited.
inline constexpr char16_t kPrivateTempFolderSecurity[] = u"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

// Creates a new, empty temporary file (named OBM, up to four hexadecimal
// digits and .TMP) and returns its path. With administrator rights the file
// goes into a folder of the run's own inside the temporary folder (OB and
// four hexadecimal digits, made once and held for the rest of the run), which
// other programs of the user can neither change nor swap: what the stub
// writes there and then loads or hands on with its rights stays what it
// wrote. Ends the process through ReportFatal: "TempFileName1" when the
// temporary folder cannot be had or its path is longer than 260 characters,
// "TempFileName2" when no folder or file can be created in it (read-only,
// missing, or too long a path for the names made in it) and, elevated, when
// the run's own folder is not on a fixed local drive or is reached through a
// junction or mount point (one the user could later point elsewhere).
Text TempFileName(Context& ctx);

}  // namespace ombrix
