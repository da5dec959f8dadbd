// The shell's ShellExecuteW.
#pragma once

#include "platform/shell.h"

namespace ombrix::win32 {

class Win32Shell : public platform::Shell {
 public:
  std::intptr_t ShellExecute(platform::WindowId owner, const Text& verb, const Text& file,
                             const Text& parameters, const Text& directory, int show) override;
};

}  // namespace ombrix::win32
