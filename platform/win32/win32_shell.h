// The shell's ShellExecuteW.
#pragma once

#include "platform/shell.h"

namespace ombrix::platform::win32 {

class Win32Shell : public Shell {
 public:
  std::intptr_t ShellExecute(WindowId owner, const Text& verb, const Text& file,
                             const Text& parameters, const Text& directory, int show) override;
  bool ShellExecuteEx(const Text& verb, const Text& file, const Text& parameters, int show,
                      std::uint32_t* last_error) override;
};

}  // namespace ombrix::platform::win32
