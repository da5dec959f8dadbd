// The command line of the probes that run one of the stub's operations:
// PROBE RESULT-FILE COMMAND [ARGS...].
#pragma once

#include <vector>

#include "platform/text.h"

namespace ombrix::probe {

// The command line as the stub splits it, program path first, into *args;
// false, with a usage line on stderr naming `program`, when it lacks the
// result file or the command.
bool ReadResultFileAndCommand(const char* program, std::vector<Text>* args);

}  // namespace ombrix::probe
