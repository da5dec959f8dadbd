// Modal dialogs, GDI objects and foreground handling through user32, gdi32
// and comctl32.
#pragma once

#include <vector>

#include "platform/dialogs.h"
#include "platform/win32/gdi_handles.h"

namespace ombrix::platform::win32 {

class Win32Dialogs final : public Dialogs {
 public:
  std::intptr_t RunModal(int template_id, DialogController& controller) override;
  void InitCommonControls(std::uint32_t classes) override;
  GdiObject CreateFont(std::int32_t height, std::uint8_t charset, const Text& face) override;
  bool FontFaceInstalled(const Text& face) override;
  GdiObject CreateSolidBrush(Color color) override;
  GdiObject CreatePen(int width, Color color) override;
  GdiObject CreateImageList(int width, int height, std::uint32_t flags, int initial,
                            int grow) override;
  int ImageListAddBitmap(GdiObject image_list, int bitmap_id) override;
  GdiObject LoadIcon(const Text& name, int size) override;
  WindowId ForegroundWindow() override;
  std::uint32_t WindowThread(WindowId window) override;
  bool AttachThreadInput(std::uint32_t from, std::uint32_t to, bool attach) override;
  bool SetForegroundWindow(WindowId window) override;
  bool BringWindowToTop(WindowId window) override;

 private:
  // Everything made here lives until the process ends.
  std::vector<ScopedGdiObject> gdi_objects_;
  std::vector<ScopedIcon> icons_;
  std::vector<ScopedImageList> image_lists_;
};

}  // namespace ombrix::platform::win32
