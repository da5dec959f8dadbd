#include "tests/wine/programs/probe-support/probe_command_line.h"

#include <cstdio>

#include "platform/win32/command_line.h"

namespace ombrix::probe {

bool ReadResultFileAndCommand(const char* program, std::vector<Text>* args) {
  *args = platform::win32::SplitCommandLine();
  if (args->size() >= 3) return true;
  std::fprintf(stderr, "usage: %s RESULT-FILE COMMAND [ARGS...]\n", program);
  return false;
}

}  // namespace ombrix::probe
