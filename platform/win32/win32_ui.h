// Message boxes through user32.
#pragma once

#include "platform/ui.h"

namespace ombrix::platform::win32 {

class Win32Ui final : public Ui {
 public:
  int MessageBox(WindowId owner, const Text& text, const Text& caption,
                 std::uint32_t flags) override;
};

}  // namespace ombrix::platform::win32
