#include "ui/dialog_look.h"

namespace ombrix {

std::int32_t FontHeightForPoints(int points, int dpi) {
  const std::int64_t scaled = static_cast<std::int64_t>(points) * dpi;
  return -static_cast<std::int32_t>((scaled + 71) / 72);
}

std::intptr_t RunStubDialog(platform::Dialogs& dialogs, DialogObjects& objects, int template_id,
                            platform::DialogController& controller) {
  if (!objects.ClassesRegistered) {
    dialogs.InitCommonControls(platform::dlg::kIccUserExClasses | platform::dlg::kIccProgressClass);
    objects.ClassesRegistered = true;
  }
  return dialogs.RunModal(template_id, controller);
}

platform::GdiObject CreateDialogFont(platform::Dialogs& dialogs, DialogObjects& objects,
                                     platform::DialogWindow& dialog, platform::WindowId window,
                                     int points) {
  if (objects.FontFace == nullptr) {
    objects.FontFace =
        dialogs.FontFaceInstalled(kDialogFontFace) ? kDialogFontFace : kFallbackFontFace;
  }
  return dialogs.CreateFont(FontHeightForPoints(points, dialog.ScreenDpiY(window)),
                            platform::dlg::kDefaultCharset, objects.FontFace);
}

void SetMadeFont(platform::DialogWindow& dialog, platform::WindowId window,
                 platform::GdiObject font) {
  if (font != 0) dialog.SetFont(window, font);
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
