// Message boxes, common controls and synthesized input through user32 and comctl32.
#pragma once

#include "platform/ui.h"

namespace ombrix::platform::win32 {

class Win32Ui final : public Ui {
 public:
  int MessageBox(WindowId owner, const Text& text, const Text& caption,
                 std::uint32_t flags) override;
  void InitCommonControls() override;
  void SendKey(std::uint16_t virtual_key, bool key_up) override;
  void SendMouseMove() override;
};

}  // namespace ombrix::platform::win32
