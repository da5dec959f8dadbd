// The shell's execution of a file or a link with a verb.
#pragma once

#include <cstdint>

#include "platform/text.h"
#include "platform/ui.h"

namespace ombrix::platform {

namespace shell {
inline constexpr int kShowNormal = 1;  // SW_SHOWNORMAL
// ShellExecuteW results above this value mean success.
inline constexpr std::intptr_t kExecuteFailureLimit = 32;
}  // namespace shell

class Shell {
 public:
  virtual ~Shell() = default;

  // ShellExecuteW(owner, verb, file, parameters, directory, show); an empty
  // parameters or directory text passes NULL. Returns the call's result
  // (above 32 on success).
  virtual std::intptr_t ShellExecute(WindowId owner, const Text& verb, const Text& file,
                                     const Text& parameters, const Text& directory, int show) = 0;
};

}  // namespace ombrix::platform
