// The console of the program that started the stub.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace ombrix::platform {

class Console {
 public:
  virtual ~Console() = default;
  // AttachConsole(ATTACH_PARENT_PROCESS): 0, or the last error of the failed call
  // (ERROR_PROC_NOT_FOUND before XP, which lacks the call).
  virtual std::uint32_t AttachParent() = 0;
  // Reopens the runtime's standard output on "CON" for writing in text mode.
  virtual bool ReopenStandardOutput() = 0;
  // Writes through the runtime's wide printf family to standard output.
  virtual void Write(const Text& text) = 0;
  // FreeConsole: leaves the console AttachParent attached to.
  virtual void Detach() = 0;
};

}  // namespace ombrix::platform
