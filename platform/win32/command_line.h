// The process's command line split into arguments.
#pragma once

#include <vector>

#include "platform/text.h"

namespace ombrix::platform::win32 {

// The command line as the shell splits it, program path first; empty when
// it cannot be split.
std::vector<Text> SplitCommandLine();

}  // namespace ombrix::platform::win32
