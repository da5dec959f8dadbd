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
  // ShellExecuteExW with a SHELLEXECUTEINFOW of its own size, mask 0, no
  // owner window, no directory, and the verb, file, parameters (empty passes
  // NULL) and show state. True on success; otherwise *last_error is the
  // thread's last error after the call.
  virtual bool ShellExecuteEx(const Text& verb, const Text& file, const Text& parameters, int show,
                              std::uint32_t* last_error) = 0;
};

}  // namespace ombrix::platform
