#include "platform/win32/win32_dialogs.h"

#include "platform/win32/common_controls.h"

#include "platform/win32/windows_api.h"

#include <commctrl.h>

#include <cwchar>

#include "platform/win32/wide_text.h"

namespace ombrix::platform::win32 {

namespace {

HWND AsWindow(WindowId window) { return reinterpret_cast<HWND>(window); }
WindowId AsId(HWND window) { return reinterpret_cast<WindowId>(window); }
template <typename Handle>
GdiObject AsObject(Handle handle) {
  return reinterpret_cast<GdiObject>(handle);
}
template <typename Handle>
Handle AsHandle(GdiObject object) {
  return reinterpret_cast<Handle>(object);
}

RECT AsRect(const Rect& rect) { return RECT{rect.left, rect.top, rect.right, rect.bottom}; }
Rect FromRect(const RECT& rect) { return Rect{rect.left, rect.top, rect.right, rect.bottom}; }

// The first font of the face is enough: the enumeration stops there.
int CALLBACK FoundFace(const LOGFONTW* /*font*/, const TEXTMETRICW* /*metrics*/, DWORD /*type*/,
                       LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

class Win32DrawSurface final : public DrawSurface {
 public:
  explicit Win32DrawSurface(const DRAWITEMSTRUCT& item) : item_(item) {}

  Rect ItemArea() override { return FromRect(item_.rcItem); }
  void Rectangle(GdiObject brush, GdiObject pen, const Rect& area) override {
    const ScopedSelection brush_selected(item_.hDC, AsHandle<HGDIOBJ>(brush));
    const ScopedSelection pen_selected(item_.hDC, AsHandle<HGDIOBJ>(pen));
    ::Rectangle(item_.hDC, area.left, area.top, area.right, area.bottom);
  }
  void SetTransparentBackground() override { ::SetBkMode(item_.hDC, TRANSPARENT); }
  void DrawText(const Text& text, const Rect& area, std::uint32_t format) override {
    RECT rect = AsRect(area);
    ::DrawTextW(item_.hDC, Wide(text), static_cast<int>(text.size()), &rect, format);
  }

 private:
  const DRAWITEMSTRUCT& item_;
};

// One modal run: the dialog's window and the controller its messages go to.
class ModalRun final : public DialogWindow {
 public:
  explicit ModalRun(DialogController& controller) : controller_(controller) {}

  static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_INITDIALOG) {
      ::SetWindowLongPtrW(window, DWLP_USER, lparam);
      auto* run = reinterpret_cast<ModalRun*>(lparam);
      run->window_ = window;
      return run->controller_.OnInit(*run) ? TRUE : FALSE;
    }
    auto* run = reinterpret_cast<ModalRun*>(::GetWindowLongPtrW(window, DWLP_USER));
    // Messages before WM_INITDIALOG (WM_SETFONT) have no run yet.
    return run == nullptr ? FALSE : run->Dispatch(message, wparam, lparam);
  }

  WindowId Handle() override { return AsId(window_); }
  WindowId Control(int id) override { return AsId(::GetDlgItem(window_, id)); }
  void Show(WindowId window, bool visible) override {
    ::ShowWindow(AsWindow(window), visible ? SW_SHOW : SW_HIDE);
  }
  void SetText(WindowId window, const Text& text) override {
    ::SetWindowTextW(AsWindow(window), Wide(text));
  }
  Text GetText(WindowId window, std::uint32_t capacity) override {
    if (capacity == 0) return Text();
    Text text(capacity, u'\0');
    const int length =
        ::GetWindowTextW(AsWindow(window), WideBuffer(text), static_cast<int>(capacity));
    text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return text;
  }
  void SetParent(WindowId window, WindowId parent) override {
    ::SetParent(AsWindow(window), AsWindow(parent));
  }
  void PlaceBefore(WindowId window, WindowId next) override {
    // SetWindowPos puts a window behind the one it is given: behind the
    // window now above `next`, or on top where `next` leads.
    HWND above = ::GetWindow(AsWindow(next), GW_HWNDPREV);
    if (above == AsWindow(window)) return;
    ::SetWindowPos(AsWindow(window), above != nullptr ? above : HWND_TOP, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
  }
  Rect WindowRectIn(WindowId window, WindowId relative_to) override {
    RECT rect{};
    if (!::GetWindowRect(AsWindow(window), &rect)) return Rect{};
    ::MapWindowPoints(HWND_DESKTOP, AsWindow(relative_to), reinterpret_cast<POINT*>(&rect), 2);
    return FromRect(rect);
  }
  void SetFont(WindowId window, GdiObject font) override {
    ::SendMessageW(AsWindow(window), WM_SETFONT, static_cast<WPARAM>(font), TRUE);
  }
  int ScreenDpiY(WindowId window) override {
    const ScopedWindowDc dc(AsWindow(window));
    return dc.get() == nullptr ? 96 : ::GetDeviceCaps(dc.get(), LOGPIXELSY);
  }
  void SetFocus(WindowId window) override {
    // The dialog's own way of moving the focus keeps the default button right.
    ::SendMessageW(window_, WM_NEXTDLGCTL, static_cast<WPARAM>(window), TRUE);
  }
  bool IsChecked(int id) override { return ::IsDlgButtonChecked(window_, id) == BST_CHECKED; }

  int ComboInsertItem(WindowId combo, int index, const Text& text, int image,
                      int selected_image) override {
    Text item_text = text;
    COMBOBOXEXITEMW item{};
    item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
    item.iItem = index;
    item.pszText = WideBuffer(item_text);
    item.iImage = image;
    item.iSelectedImage = selected_image;
    return static_cast<int>(
        ::SendMessageW(AsWindow(combo), CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  }
  void ComboSetImageList(WindowId combo, GdiObject image_list) override {
    ::SendMessageW(AsWindow(combo), CBEM_SETIMAGELIST, 0, static_cast<LPARAM>(image_list));
  }
  void ComboSelect(WindowId combo, int index) override {
    ::SendMessageW(AsWindow(combo), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
  int ComboSelection(WindowId combo) override {
    return static_cast<int>(::SendMessageW(AsWindow(combo), CB_GETCURSEL, 0, 0));
  }

  void StartMarquee(WindowId progress, std::uint32_t interval_ms) override {
    ::SendMessageW(AsWindow(progress), PBM_SETMARQUEE, TRUE, static_cast<LPARAM>(interval_ms));
  }
  void SetIcon(int kind, GdiObject icon) override {
    ::SendMessageW(window_, WM_SETICON, static_cast<WPARAM>(kind), static_cast<LPARAM>(icon));
  }
  void GreyCloseMenuItem() override {
    ::EnableMenuItem(::GetSystemMenu(window_, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  }
  bool StartTimer(std::uintptr_t id, std::uint32_t period_ms) override {
    return ::SetTimer(window_, id, period_ms, nullptr) != 0;
  }
  void StopTimer(std::uintptr_t id) override { ::KillTimer(window_, id); }
  void PostCommand(int id) override {
    ::PostMessageW(window_, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
  }
  void Redraw() override {
    ::RedrawWindow(window_, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }
  void End(std::intptr_t result) override { ::EndDialog(window_, result); }

 private:
  INT_PTR Dispatch(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
      case WM_COMMAND:
        controller_.OnCommand(*this, LOWORD(wparam), HIWORD(wparam));
        return TRUE;
      case WM_SHOWWINDOW:
        controller_.OnShowWindow(*this, wparam != 0);
        return FALSE;
      case WM_TIMER:
        controller_.OnTimer(*this, static_cast<std::uintptr_t>(wparam));
        return TRUE;
      case WM_CTLCOLORSTATIC:
        return AnswerStaticColors(reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam));
      case WM_DRAWITEM: {
        Win32DrawSurface surface(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
        return controller_.OnDrawItem(*this, static_cast<int>(wparam), surface) ? TRUE : FALSE;
      }
      default:
        return FALSE;
    }
  }

  INT_PTR AnswerStaticColors(HDC dc, HWND control) {
    const platform::StaticColors colors =
        controller_.OnStaticColors(*this, ::GetDlgCtrlID(control));
    if (!colors.text && !colors.hollow_background) return FALSE;
    if (colors.text) ::SetTextColor(dc, *colors.text);
    if (colors.hollow_background) {
      ::SetBkMode(dc, TRANSPARENT);
      return reinterpret_cast<INT_PTR>(::GetStockObject(HOLLOW_BRUSH));
    }
    ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<INT_PTR>(::GetSysColorBrush(COLOR_BTNFACE));
  }

  DialogController& controller_;
  HWND window_ = nullptr;
};

}  // namespace

std::intptr_t Win32Dialogs::RunModal(int template_id, DialogController& controller) {
  ModalRun run(controller);
  return ::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(template_id), nullptr,
                           &ModalRun::Procedure, reinterpret_cast<LPARAM>(&run));
}

void Win32Dialogs::InitCommonControls(std::uint32_t classes) {
  DWORD error = ERROR_SUCCESS;
  const CommonControlsFunctions* comctl32 = CommonControls(&error);
  if (comctl32 == nullptr) return;
  INITCOMMONCONTROLSEX init{sizeof(init), classes};
  comctl32->InitCommonControlsEx(&init);
}

GdiObject Win32Dialogs::CreateFont(std::int32_t height, std::uint8_t charset, const Text& face) {
  LOGFONTW font{};
  font.lfHeight = height;
  font.lfCharSet = charset;
  std::wcsncpy(font.lfFaceName, Wide(face), LF_FACESIZE - 1);
  gdi_objects_.emplace_back(::CreateFontIndirectW(&font));
  return AsObject(gdi_objects_.back().get());
}

bool Win32Dialogs::FontFaceInstalled(const Text& face) {
  const ScopedWindowDc screen(nullptr);
  if (screen.get() == nullptr) return false;
  LOGFONTW font{};
  font.lfCharSet = DEFAULT_CHARSET;
  std::wcsncpy(font.lfFaceName, Wide(face), LF_FACESIZE - 1);
  bool found = false;
  ::EnumFontFamiliesExW(screen.get(), &font, &FoundFace, reinterpret_cast<LPARAM>(&found), 0);
  return found;
}

GdiObject Win32Dialogs::CreateSolidBrush(Color color) {
  gdi_objects_.emplace_back(::CreateSolidBrush(color));
  return AsObject(gdi_objects_.back().get());
}

GdiObject Win32Dialogs::CreatePen(int width, Color color) {
  gdi_objects_.emplace_back(::CreatePen(PS_SOLID, width, color));
  return AsObject(gdi_objects_.back().get());
}

GdiObject Win32Dialogs::CreateImageList(int width, int height, std::uint32_t flags, int initial,
                                        int grow) {
  DWORD error = ERROR_SUCCESS;
  const CommonControlsFunctions* comctl32 = CommonControls(&error);
  if (comctl32 == nullptr) return GdiObject{};
  image_lists_.emplace_back(comctl32->ImageListCreate(width, height, flags, initial, grow));
  return AsObject(image_lists_.back().get());
}

int Win32Dialogs::ImageListAddBitmap(GdiObject image_list, int bitmap_id) {
  // As a DIB section the flag keeps its own 24-bit format, which the image
  // list copies as it is; LoadBitmapW would convert it to the screen's first.
  const ScopedGdiObject bitmap(::LoadImageW(::GetModuleHandleW(nullptr),
                                            MAKEINTRESOURCEW(bitmap_id), IMAGE_BITMAP, 0, 0,
                                            LR_CREATEDIBSECTION));
  DWORD error = ERROR_SUCCESS;
  const CommonControlsFunctions* comctl32 = CommonControls(&error);
  if (!bitmap.IsValid() || comctl32 == nullptr) return -1;
  return comctl32->ImageListAdd(AsHandle<HIMAGELIST>(image_list),
                                static_cast<HBITMAP>(bitmap.get()), nullptr);
}

GdiObject Win32Dialogs::LoadIcon(const Text& name, int size) {
  icons_.emplace_back(static_cast<HICON>(
      ::LoadImageW(::GetModuleHandleW(nullptr), Wide(name), IMAGE_ICON, size, size, 0)));
  return AsObject(icons_.back().get());
}

WindowId Win32Dialogs::ForegroundWindow() { return AsId(::GetForegroundWindow()); }

std::uint32_t Win32Dialogs::WindowThread(WindowId window) {
  return window == 0 ? 0 : ::GetWindowThreadProcessId(AsWindow(window), nullptr);
}

bool Win32Dialogs::AttachThreadInput(std::uint32_t from, std::uint32_t to, bool attach) {
  return ::AttachThreadInput(from, to, attach ? TRUE : FALSE) != FALSE;
}

bool Win32Dialogs::SetForegroundWindow(WindowId window) {
  return ::SetForegroundWindow(AsWindow(window)) != FALSE;
}

bool Win32Dialogs::BringWindowToTop(WindowId window) {
  return ::BringWindowToTop(AsWindow(window)) != FALSE;
}

}  // namespace ombrix::platform::win32
