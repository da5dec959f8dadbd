// Hidden windows whose class and creation tests can make fail, and a Help
// press a test delivers while a message box is up.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "platform/hidden_window.h"

namespace ombrix::fake {

class FakeHiddenWindows : public platform::HiddenWindows {
 public:
  bool fail_register = false;
  bool fail_create = false;
  std::vector<Text> registered;  // class names, in order
  std::vector<Text> titles;      // of every window created

  // Sends WM_HELP to the window, as a message box does when Help is pressed.
  void PressHelp(platform::WindowId window);
  std::size_t LiveWindowCount() const { return windows_.size(); }

  bool RegisterHelpClass(const Text& class_name,
                         std::function<void(platform::WindowId)> on_help) override;
  platform::WindowId CreateHiddenWindow(const Text& class_name, const Text& title) override;
  void DestroyWindow(platform::WindowId window) override { windows_.erase(window); }

 private:
  std::map<Text, std::function<void(platform::WindowId)>> classes_;
  std::map<platform::WindowId, Text> windows_;  // -> class name
  platform::WindowId next_window_ = 0x3000;
};

}  // namespace ombrix::fake
