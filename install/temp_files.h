// Fresh temporary files in the user's temporary folder.
#pragma once

#include "platform/text.h"

namespace ombrix {

struct Context;

// Creates a new, empty temporary file (named OBM, up to four hexadecimal
// digits and .TMP) and returns its path. Ends the process through ReportFatal
// when the temporary folder is unusable or no file can be created there.
Text TempFileName(Context& ctx);

}  // namespace ombrix
