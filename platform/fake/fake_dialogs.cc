#include "platform/fake/fake_dialogs.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

namespace ombrix::fake {

using platform::DialogController;
using platform::GdiObject;
using platform::Rect;
using platform::WindowId;

UserAction Select(int id, int index) { return {UserAction::kSelect, id, index, {}}; }
UserAction CloseUp(int id) { return {UserAction::kCloseUp, id, 0, {}}; }
UserAction Tick(int id) { return {UserAction::kTick, id, 0, {}}; }
UserAction Click(int id) { return {UserAction::kClick, id, 0, {}}; }
UserAction Enter() { return {UserAction::kEnter, 0, 0, {}}; }
UserAction Escape() { return {UserAction::kEscape, 0, 0, {}}; }
UserAction CloseBox() { return {UserAction::kCloseBox, 0, 0, {}}; }
UserAction Wait(int milliseconds) { return {UserAction::kWait, 0, milliseconds, {}}; }
UserAction Paint(int id) { return {UserAction::kPaint, id, 0, {}}; }
UserAction QueryColors(int id) { return {UserAction::kColors, id, 0, {}}; }
UserAction Inspect(std::function<void()> look) {
  return {UserAction::kInspect, 0, 0, std::move(look)};
}

namespace {

std::string Number(std::uint64_t value) { return std::to_string(value); }

class FakeDrawSurface : public platform::DrawSurface {
 public:
  FakeDrawSurface(Rect area, std::vector<FakeDialogs::DrawOp>* ops) : area_(area), ops_(ops) {}
  Rect ItemArea() override { return area_; }
  void Rectangle(GdiObject brush, GdiObject pen, const Rect& area) override {
    ops_->push_back({FakeDialogs::DrawOp::kRectangle, brush, pen, area, {}, 0});
  }
  void SetTransparentBackground() override {
    ops_->push_back({FakeDialogs::DrawOp::kTransparent, 0, 0, {}, {}, 0});
  }
  void DrawText(const Text& text, const Rect& area, std::uint32_t format) override {
    ops_->push_back({FakeDialogs::DrawOp::kText, 0, 0, area, text, format});
  }

 private:
  Rect area_;
  std::vector<FakeDialogs::DrawOp>* ops_;
};

}  // namespace

class FakeDialogWindow : public platform::DialogWindow {
 public:
  explicit FakeDialogWindow(FakeDialogs& dialogs) : d_(dialogs) {}

  bool ended = false;
  std::intptr_t result = 0;
  std::deque<int> posted;

  WindowId Handle() override { return d_.dialog_handle_; }
  WindowId Control(int id) override {
    for (const auto& [handle, window] : d_.windows) {
      if (window.parent == d_.dialog_handle_ && window.id == id) return handle;
    }
    return 0;
  }
  void Show(WindowId window, bool visible) override { At(window).visible = visible; }
  void SetText(WindowId window, const Text& text) override { At(window).text = text; }
  Text GetText(WindowId window, std::uint32_t capacity) override {
    const Text& text = At(window).text;
    return capacity == 0 ? Text() : text.substr(0, capacity - 1);
  }
  void SetParent(WindowId window, WindowId parent) override {
    At(parent);
    At(window).parent = parent;
  }
  void PlaceBefore(WindowId window, WindowId next) override {
    if (At(window).parent != At(next).parent) {
      throw std::logic_error("z-order asked between windows of different parents");
    }
    auto& order = d_.z_order;
    order.erase(std::find(order.begin(), order.end(), window));
    order.insert(std::find(order.begin(), order.end(), next), window);
  }
  Rect WindowRectIn(WindowId window, WindowId relative_to) override {
    // Screen position of each window's client origin: the sum of the rects
    // up to the dialog, whose client area starts at 0, 0.
    auto origin = [this](WindowId w) {
      std::pair<int, int> at{0, 0};
      for (WindowId cur = w; cur != 0 && cur != d_.dialog_handle_; cur = At(cur).parent) {
        at.first += At(cur).rect.left;
        at.second += At(cur).rect.top;
      }
      return at;
    };
    const FakeWindow& w = At(window);
    const auto parent_origin = origin(w.parent);
    const auto target_origin = origin(relative_to);
    const int dx = parent_origin.first - target_origin.first;
    const int dy = parent_origin.second - target_origin.second;
    return {w.rect.left + dx, w.rect.top + dy, w.rect.right + dx, w.rect.bottom + dy};
  }
  void SetFont(WindowId window, GdiObject font) override { At(window).font = font; }
  int ScreenDpiY(WindowId window) override {
    At(window);
    return d_.dpi;
  }
  void SetFocus(WindowId window) override {
    for (auto& entry : d_.windows) entry.second.focused = false;
    At(window).focused = true;
  }
  bool IsChecked(int id) override { return At(Control(id)).checked; }
  int ComboInsertItem(WindowId combo, int index, const Text& text, int image,
                      int selected_image) override {
    auto& items = At(combo).items;
    if (index < 0 || static_cast<std::size_t>(index) > items.size()) return -1;
    items.insert(items.begin() + index, {text, image, selected_image});
    return index;
  }
  void ComboSetImageList(WindowId combo, GdiObject image_list) override {
    At(combo).image_list = image_list;
  }
  void ComboSelect(WindowId combo, int index) override {
    FakeWindow& w = At(combo);
    w.selection = index >= 0 && static_cast<std::size_t>(index) < w.items.size() ? index : -1;
  }
  int ComboSelection(WindowId combo) override { return At(combo).selection; }
  void StartMarquee(WindowId progress, std::uint32_t interval_ms) override {
    At(progress).marquee_interval = interval_ms;
  }
  void SetIcon(int kind, GdiObject icon) override { d_.icons_set[kind] = icon; }
  void GreyCloseMenuItem() override { d_.close_greyed = true; }
  bool StartTimer(std::uintptr_t id, std::uint32_t period_ms) override {
    d_.timers[id] = period_ms;
    due_[id] = now_ + period_ms;
    return true;
  }
  void StopTimer(std::uintptr_t id) override {
    d_.timers.erase(id);
    due_.erase(id);
  }
  void PostCommand(int id) override { posted.push_back(id); }
  void Redraw() override { ++d_.redraws; }
  void End(std::intptr_t value) override {
    if (ended) return;
    ended = true;
    result = value;
  }

  // Lets time pass in steps of the nearest due timer.
  void Elapse(DialogController& controller, int milliseconds) {
    const std::uint64_t until = now_ + static_cast<std::uint64_t>(milliseconds);
    while (!ended) {
      std::uintptr_t next_id = 0;
      std::uint64_t next_due = until + 1;
      for (const auto& [id, due] : due_) {
        if (due < next_due) {
          next_due = due;
          next_id = id;
        }
      }
      if (next_due > until) break;
      now_ = next_due;
      due_[next_id] = now_ + d_.timers[next_id];
      controller.OnTimer(*this, next_id);
      DeliverPosted(controller);
    }
    now_ = until;
  }

  void DeliverPosted(DialogController& controller) {
    while (!ended && !posted.empty()) {
      const int id = posted.front();
      posted.pop_front();
      controller.OnCommand(*this, id, 0);
    }
  }

  FakeWindow& At(WindowId window) {
    auto it = d_.windows.find(window);
    if (it == d_.windows.end()) {
      throw std::logic_error("dialog used a window it does not have: " + Number(window));
    }
    return it->second;
  }

 private:
  FakeDialogs& d_;
  std::uint64_t now_ = 0;
  std::map<std::uintptr_t, std::uint64_t> due_;
};

std::intptr_t FakeDialogs::RunModal(int template_id, DialogController& controller) {
  runs.push_back(template_id);
  classes_at_run.push_back(0);
  for (std::uint32_t classes : common_controls) classes_at_run.back() |= classes;
  const auto controls = templates.find(template_id);
  if (controls == templates.end()) return -1;
  std::vector<UserAction> script;
  if (script_for) {
    script = script_for(template_id);
  } else {
    if (scripts.empty()) throw std::logic_error("no script for dialog " + Number(template_id));
    script = std::move(scripts.front());
    scripts.pop_front();
  }

  windows.clear();
  icons_set.clear();
  timers.clear();
  paints.clear();
  static_colors.clear();
  close_greyed = false;
  redraws = 0;
  dialog_handle_ = 0x1000 * static_cast<WindowId>(runs.size());
  windows[dialog_handle_] = FakeWindow{};
  z_order.clear();
  window_threads[dialog_handle_] = dialog_thread;
  WindowId next = dialog_handle_;
  for (const TemplateControl& control : controls->second) {
    FakeWindow w;
    w.id = control.id;
    w.parent = dialog_handle_;
    w.rect = control.rect;
    w.visible = control.visible;
    windows[++next] = w;
    z_order.push_back(next);
  }

  FakeDialogWindow dialog(*this);
  if (controller.OnInit(dialog) && !controls->second.empty()) {
    dialog.SetFocus(dialog_handle_ + 1);
  }
  if (!dialog.ended) controller.OnShowWindow(dialog, true);
  dialog.DeliverPosted(controller);
  for (UserAction& action : script) {
    if (dialog.ended) break;
    switch (action.kind) {
      case UserAction::kSelect: {
        const WindowId combo = ControlHandle(action.id);
        dialog.ComboSelect(combo, action.value);
        controller.OnCommand(dialog, action.id, platform::dlg::kComboSelectionChange);
        break;
      }
      case UserAction::kCloseUp:
        controller.OnCommand(dialog, action.id, platform::dlg::kComboCloseUp);
        break;
      case UserAction::kTick: {
        FakeWindow& box = dialog.At(ControlHandle(action.id));
        box.checked = !box.checked;
        controller.OnCommand(dialog, action.id, platform::dlg::kButtonClicked);
        break;
      }
      case UserAction::kClick:
        controller.OnCommand(dialog, action.id, platform::dlg::kButtonClicked);
        break;
      case UserAction::kEnter: {
        int button = platform::dlg::kIdOk;
        for (const TemplateControl& control : controls->second) {
          if (control.default_button) button = control.id;
        }
        controller.OnCommand(dialog, button, platform::dlg::kButtonClicked);
        break;
      }
      case UserAction::kEscape:
        controller.OnCommand(dialog, platform::dlg::kIdCancel, platform::dlg::kButtonClicked);
        break;
      case UserAction::kCloseBox:
        if (!close_greyed) {
          controller.OnCommand(dialog, platform::dlg::kIdCancel, platform::dlg::kButtonClicked);
        }
        break;
      case UserAction::kWait:
        dialog.Elapse(controller, action.value);
        break;
      case UserAction::kPaint: {
        paints.emplace_back();
        const FakeWindow& w = ControlWindow(action.id);
        FakeDrawSurface surface({0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top},
                                &paints.back());
        controller.OnDrawItem(dialog, action.id, surface);
        break;
      }
      case UserAction::kColors:
        ControlWindow(action.id);
        static_colors[action.id] = controller.OnStaticColors(dialog, action.id);
        break;
      case UserAction::kInspect:
        action.inspect();
        break;
    }
    dialog.DeliverPosted(controller);
  }
  if (!dialog.ended) {
    throw std::logic_error("dialog " + Number(template_id) + " still open when its script ended");
  }
  return dialog.result;
}

const FakeWindow& FakeDialogs::ControlWindow(int id) const { return windows.at(ControlHandle(id)); }

WindowId FakeDialogs::ControlHandle(int id) const {
  for (const auto& [handle, window] : windows) {
    if (handle != dialog_handle_ && window.id == id) return handle;
  }
  throw std::logic_error("no control " + Number(static_cast<std::uint64_t>(id)));
}

const FakeWindow& FakeDialogs::DialogWindowState() const { return windows.at(dialog_handle_); }

std::vector<int> FakeDialogs::ZOrderIds(WindowId parent) const {
  std::vector<int> ids;
  for (WindowId window : z_order) {
    if (windows.at(window).parent == parent) ids.push_back(windows.at(window).id);
  }
  return ids;
}

GdiObject FakeDialogs::CreateFont(std::int32_t height, std::uint8_t charset, const Text& face) {
  fonts[++next_object_] = {height, charset, face};
  return next_object_;
}

GdiObject FakeDialogs::CreateSolidBrush(platform::Color color) {
  brushes[++next_object_] = color;
  return next_object_;
}

GdiObject FakeDialogs::CreatePen(int width, platform::Color color) {
  pens[++next_object_] = {width, color};
  return next_object_;
}

GdiObject FakeDialogs::CreateImageList(int width, int height, std::uint32_t flags, int initial,
                                       int grow) {
  image_lists[++next_object_] = {width, height, flags, initial, grow, {}};
  return next_object_;
}

int FakeDialogs::ImageListAddBitmap(GdiObject image_list, int bitmap_id) {
  auto it = image_lists.find(image_list);
  if (it == image_lists.end() || missing_bitmaps.count(bitmap_id) != 0) return -1;
  it->second.bitmaps.push_back(bitmap_id);
  return static_cast<int>(it->second.bitmaps.size()) - 1;
}

GdiObject FakeDialogs::LoadIcon(const Text& name, int size) {
  icons[++next_object_] = {name, size};
  return next_object_;
}

std::uint32_t FakeDialogs::WindowThread(WindowId window) {
  const auto it = window_threads.find(window);
  return it == window_threads.end() ? 0 : it->second;
}

bool FakeDialogs::AttachThreadInput(std::uint32_t from, std::uint32_t to, bool attach) {
  foreground_calls.push_back((attach ? "Attach " : "Detach ") + Number(from) + " " + Number(to));
  return from != 0 && to != 0;
}

bool FakeDialogs::SetForegroundWindow(WindowId window) {
  foreground_calls.push_back("Foreground " + Number(window));
  foreground = window;
  return true;
}

bool FakeDialogs::BringWindowToTop(WindowId window) {
  foreground_calls.push_back("Top " + Number(window));
  return true;
}

}  // namespace ombrix::fake
