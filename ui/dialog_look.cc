#include "ui/dialog_look.h"

namespace ombrix {

std::int32_t FontHeightForPoints(int points, int dpi) {
  const std::int64_t scaled = static_cast<std::int64_t>(points) * dpi;
  return -static_cast<std::int32_t>((scaled + 71) / 72);
}

platform::GdiObject CreateDialogFont(platform::Dialogs& dialogs, platform::DialogWindow& dialog,
                                     platform::WindowId window, int points) {
  return dialogs.CreateFont(FontHeightForPoints(points, dialog.ScreenDpiY(window)),
                            kDialogFontFace);
}

void BringDialogToFront(platform::Dialogs& dialogs, platform::DialogWindow& dialog) {
  const platform::WindowId self = dialog.Handle();
  const platform::WindowId front = dialogs.ForegroundWindow();
  if (front == self) return;
  const std::uint32_t front_thread = dialogs.WindowThread(front);
  const std::uint32_t own_thread = dialogs.WindowThread(self);
  if (front_thread == own_thread) {
    dialogs.SetForegroundWindow(self);
    dialogs.BringWindowToTop(self);
    return;
  }
  dialogs.AttachThreadInput(front_thread, own_thread, true);
  dialogs.SetForegroundWindow(self);
  dialogs.BringWindowToTop(self);
  dialogs.AttachThreadInput(front_thread, own_thread, false);
}

}  // namespace ombrix
