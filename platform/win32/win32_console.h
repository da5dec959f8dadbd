// The parent's console through kernel32 and the C runtime.
#pragma once

#include "platform/console.h"

namespace ombrix::platform::win32 {

class Win32Console final : public Console {
 public:
  std::uint32_t AttachParent() override;
  bool ReopenStandardOutput() override;
  void Write(const Text& text) override;
  void Detach() override;
};

}  // namespace ombrix::platform::win32
