// Modal dialogs from the executable's templates. The platform runs the
// dialog and turns its window messages into calls on a controller that the
// logic implements; the controller acts on the dialog through DialogWindow.
// Every call mirrors one Windows call or message.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/text.h"
#include "platform/ui.h"

namespace ombrix::platform {

// COLORREF: 0x00BBGGRR.
using Color = std::uint32_t;
constexpr Color Rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return static_cast<Color>(red) | (static_cast<Color>(green) << 8) |
         (static_cast<Color>(blue) << 16);
}

// A font, brush, pen, icon or image list. The platform owns it until the
// process ends; 0 means the object could not be made.
using GdiObject = std::uintptr_t;

struct Rect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  friend bool operator==(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  }
};

namespace dlg {
inline constexpr int kIdOk = 1;                  // IDOK: the default button, also Enter
inline constexpr int kIdCancel = 2;              // IDCANCEL: also Escape and the close box
inline constexpr int kButtonClicked = 0;         // BN_CLICKED
inline constexpr int kComboSelectionChange = 1;  // CBN_SELCHANGE
inline constexpr int kComboCloseUp = 8;          // CBN_CLOSEUP
inline constexpr std::uint32_t kIccUserExClasses = 0x200;  // ICC_USEREX_CLASSES
inline constexpr std::uint32_t kIccProgressClass = 0x20;   // ICC_PROGRESS_CLASS
inline constexpr std::uint8_t kDefaultCharset = 1;         // DEFAULT_CHARSET
inline constexpr std::uint32_t kImageListColor24 = 0x18;   // ILC_COLOR24
inline constexpr std::uint32_t kDrawWordBreak = 0x10;      // DT_WORDBREAK
inline constexpr std::uint32_t kDrawNoPrefix = 0x800;      // DT_NOPREFIX
inline constexpr int kSmallIcon = 0;                       // ICON_SMALL
inline constexpr int kBigIcon = 1;                         // ICON_BIG
}  // namespace dlg

// The answer to a static control's colour query (WM_CTLCOLORSTATIC). Without
// a text colour and without the hollow brush the platform's defaults apply.
struct StaticColors {
  std::optional<Color> text;
  // The hollow stock brush, with a transparent text background, so that
  // what lies beneath the control shows through.
  bool hollow_background = false;
};

// The device context of an owner-drawn control during WM_DRAWITEM.
class DrawSurface {
 public:
  virtual ~DrawSurface() = default;
  // The item's rectangle (DRAWITEMSTRUCT's rcItem).
  virtual Rect ItemArea() = 0;
  // Selects brush and pen into the context, draws Rectangle over `area` and
  // selects the previous objects back.
  virtual void Rectangle(GdiObject brush, GdiObject pen, const Rect& area) = 0;
  // SetBkMode(TRANSPARENT).
  virtual void SetTransparentBackground() = 0;
  // DrawTextW with the format flags (dlg::kDraw...).
  virtual void DrawText(const Text& text, const Rect& area, std::uint32_t format) = 0;
};

// The running dialog. Windows are the dialog itself (Handle()) or its
// controls; a control moved under another window is still reached through
// the WindowId that Control() gave for it.
class DialogWindow {
 public:
  virtual ~DialogWindow() = default;

  virtual WindowId Handle() = 0;
  // GetDlgItem: a direct child of the dialog; 0 when there is none.
  virtual WindowId Control(int id) = 0;

  // ShowWindow with SW_SHOW or SW_HIDE.
  virtual void Show(WindowId window, bool visible) = 0;
  // SetWindowTextW; on Handle() this is the caption.
  virtual void SetText(WindowId window, const Text& text) = 0;
  // GetWindowTextW into `capacity` characters.
  virtual Text GetText(WindowId window, std::uint32_t capacity) = 0;
  // SetParent: the window keeps its coordinates, now relative to `parent`.
  virtual void SetParent(WindowId window, WindowId parent) = 0;
  // SetWindowPos without moving or sizing: `window` goes just above its
  // sibling `next` in z-order, the order in which the tab key and
  // accessibility proxies walk the controls.
  virtual void PlaceBefore(WindowId window, WindowId next) = 0;
  // GetWindowRect mapped into the client coordinates of `relative_to`.
  virtual Rect WindowRectIn(WindowId window, WindowId relative_to) = 0;
  // WM_SETFONT with redraw.
  virtual void SetFont(WindowId window, GdiObject font) = 0;
  // GetDeviceCaps(LOGPIXELSY) of the window's device context.
  virtual int ScreenDpiY(WindowId window) = 0;
  virtual void SetFocus(WindowId window) = 0;
  // IsDlgButtonChecked == BST_CHECKED.
  virtual bool IsChecked(int id) = 0;

  // CBEM_INSERTITEMW with text, image and selected image; the new index or -1.
  virtual int ComboInsertItem(WindowId combo, int index, const Text& text, int image,
                              int selected_image) = 0;
  // CBEM_SETIMAGELIST.
  virtual void ComboSetImageList(WindowId combo, GdiObject image_list) = 0;
  // CB_SETCURSEL (no notification).
  virtual void ComboSelect(WindowId combo, int index) = 0;
  // CB_GETCURSEL: -1 without a selection.
  virtual int ComboSelection(WindowId combo) = 0;

  // PBM_SETMARQUEE on, with the update interval.
  virtual void StartMarquee(WindowId progress, std::uint32_t interval_ms) = 0;
  // WM_SETICON with dlg::kBigIcon or dlg::kSmallIcon.
  virtual void SetIcon(int kind, GdiObject icon) = 0;
  // Greys SC_CLOSE in the system menu: the close box and Alt+F4 stop working.
  virtual void GreyCloseMenuItem() = 0;

  // SetTimer / KillTimer on the dialog.
  virtual bool StartTimer(std::uintptr_t id, std::uint32_t period_ms) = 0;
  virtual void StopTimer(std::uintptr_t id) = 0;
  // PostMessageW(WM_COMMAND, id).
  virtual void PostCommand(int id) = 0;
  // RedrawWindow: invalidate, erase and repaint the dialog and all its children now.
  virtual void Redraw() = 0;
  // EndDialog: the modal call returns `result` once the controller returns.
  virtual void End(std::intptr_t result) = 0;
};

// What the logic does with the dialog's messages. Default answers leave a
// message to the platform.
class DialogController {
 public:
  virtual ~DialogController() = default;
  // WM_INITDIALOG; true lets the platform set the default focus.
  virtual bool OnInit(DialogWindow& dialog) = 0;
  // WM_COMMAND: a control's id and notification code.
  virtual void OnCommand(DialogWindow& dialog, int id, int notification) = 0;
  // WM_SHOWWINDOW.
  virtual void OnShowWindow(DialogWindow& /*dialog*/, bool /*shown*/) {}
  // WM_TIMER.
  virtual void OnTimer(DialogWindow& /*dialog*/, std::uintptr_t /*id*/) {}
  // WM_CTLCOLORSTATIC for the control with this id.
  virtual StaticColors OnStaticColors(DialogWindow& /*dialog*/, int /*id*/) { return {}; }
  // WM_DRAWITEM for the owner-drawn control with this id; true when drawn.
  virtual bool OnDrawItem(DialogWindow& /*dialog*/, int /*id*/, DrawSurface& /*surface*/) {
    return false;
  }
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // DialogBoxParamW with the executable's template, no owner window. Returns
  // the result given to End, or -1 when the dialog cannot be created.
  virtual std::intptr_t RunModal(int template_id, DialogController& controller) = 0;

  // InitCommonControlsEx with the class set.
  virtual void InitCommonControls(std::uint32_t classes) = 0;
  // CreateFontIndirectW: the height, character set and face, every other
  // field zero.
  virtual GdiObject CreateFont(std::int32_t height, std::uint8_t charset, const Text& face) = 0;
  // EnumFontFamiliesExW of the screen for the face in any character set:
  // whether a font of that face is installed.
  virtual bool FontFaceInstalled(const Text& face) = 0;
  virtual GdiObject CreateSolidBrush(Color color) = 0;
  // CreatePen(PS_SOLID, width, color).
  virtual GdiObject CreatePen(int width, Color color) = 0;
  // ImageList_Create.
  virtual GdiObject CreateImageList(int width, int height, std::uint32_t flags, int initial,
                                    int grow) = 0;
  // LoadImageW of the executable's bitmap as a DIB section, ImageList_Add
  // without a mask, then the bitmap is deleted. The image's index, or -1.
  virtual int ImageListAddBitmap(GdiObject image_list, int bitmap_id) = 0;
  // LoadImageW of the executable's named icon at size x size pixels.
  virtual GdiObject LoadIcon(const Text& name, int size) = 0;

  // Foreground handling.
  virtual WindowId ForegroundWindow() = 0;
  // GetWindowThreadProcessId's thread; 0 for no window.
  virtual std::uint32_t WindowThread(WindowId window) = 0;
  virtual bool AttachThreadInput(std::uint32_t from, std::uint32_t to, bool attach) = 0;
  virtual bool SetForegroundWindow(WindowId window) = 0;
  virtual bool BringWindowToTop(WindowId window) = 0;
};

}  // namespace ombrix::platform
