// The parent's console and the standard output handle through kernel32.
#pragma once

#include "platform/console.h"

namespace ombrix::platform::win32 {

class Win32Console final : public Console {
 public:
  std::uint32_t AttachParent() override;
  std::uint32_t StandardOutputType() override;
  bool StandardOutputIsConsole() override;
  std::uint32_t WriteStandardOutput(const Bytes& bytes) override;
  std::uint32_t WriteConsoleText(const Text& text) override;
  std::uint32_t WriteConsoleKey(std::uint16_t virtual_key, char16_t character) override;
  void Detach() override;
};

}  // namespace ombrix::platform::win32
