// The hidden owner window of the message boxes with a Help button, through user32.
#pragma once

#include "platform/hidden_window.h"

namespace ombrix::platform::win32 {

class Win32HiddenWindows final : public HiddenWindows {
 public:
  bool RegisterHelpClass(const Text& class_name, std::function<void(WindowId)> on_help) override;
  WindowId CreateHiddenWindow(const Text& class_name, const Text& title) override;
  void DestroyWindow(WindowId window) override;
};

}  // namespace ombrix::platform::win32
