// The console of the program that started the stub, and the standard output
// it may have handed the stub instead (a file, a pipe, a device).
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace ombrix::platform {

// GetFileType's answers.
namespace file_type {
inline constexpr std::uint32_t kUnknown = 0;  // also: no handle at all
inline constexpr std::uint32_t kDisk = 1;
inline constexpr std::uint32_t kChar = 2;  // a console, NUL, a serial port
inline constexpr std::uint32_t kPipe = 3;
}  // namespace file_type

inline constexpr std::uint16_t kVirtualKeyReturn = 0x0D;

class Console {
 public:
  virtual ~Console() = default;
  // AttachConsole(ATTACH_PARENT_PROCESS): 0, or the last error of the failed call
  // (ERROR_ACCESS_DENIED: the process has a console already; ERROR_PROC_NOT_FOUND
  // before XP, which lacks the call).
  virtual std::uint32_t AttachParent() = 0;
  // GetFileType of GetStdHandle(STD_OUTPUT_HANDLE); kUnknown without a handle.
  virtual std::uint32_t StandardOutputType() = 0;
  // GetConsoleMode of the standard output handle: true when it is a console.
  virtual bool StandardOutputIsConsole() = 0;
  // WriteFile of the bytes, whole, to the standard output handle: 0 or the error.
  virtual std::uint32_t WriteStandardOutput(const Bytes& bytes) = 0;
  // WriteConsoleW of the text, whole, to the console's screen buffer
  // ("CONOUT$"): 0 or the error (ERROR_INVALID_HANDLE without a console).
  virtual std::uint32_t WriteConsoleText(const Text& text) = 0;
  // WriteConsoleInputW of one press and release of the key, typing the
  // character, into the console's input buffer ("CONIN$"): 0 or the error.
  virtual std::uint32_t WriteConsoleKey(std::uint16_t virtual_key, char16_t character) = 0;
  // FreeConsole: leaves the console AttachParent attached to.
  virtual void Detach() = 0;
};

}  // namespace ombrix::platform
