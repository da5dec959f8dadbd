#include "platform/fake/fake_hidden_window.h"

namespace ombrix::fake {

void FakeHiddenWindows::PressHelp(platform::WindowId window) {
  auto it = windows_.find(window);
  if (it == windows_.end()) return;
  auto handler = classes_.find(it->second);
  if (handler != classes_.end() && handler->second) handler->second(window);
}

bool FakeHiddenWindows::RegisterHelpClass(const Text& class_name,
                                          std::function<void(platform::WindowId)> on_help) {
  if (fail_register || classes_.count(class_name) != 0) return false;
  registered.push_back(class_name);
  classes_[class_name] = std::move(on_help);
  return true;
}

platform::WindowId FakeHiddenWindows::CreateHiddenWindow(const Text& class_name,
                                                         const Text& title) {
  if (fail_create || classes_.count(class_name) == 0) return 0;
  titles.push_back(title);
  const platform::WindowId window = next_window_++;
  windows_[window] = class_name;
  return window;
}

}  // namespace ombrix::fake
