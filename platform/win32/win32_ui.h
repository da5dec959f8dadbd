// Message boxes, common controls and a synthesized mouse move through user32 and comctl32.
#pragma once

#include "platform/ui.h"

namespace ombrix::platform::win32 {

class Win32Ui final : public Ui {
 public:
  int MessageBox(WindowId owner, const Text& text, const Text& caption,
                 std::uint32_t flags) override;
  void InitCommonControls() override;
  void SendMouseMove() override;
};

}  // namespace ombrix::platform::win32
