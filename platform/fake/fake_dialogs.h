// Dialogs as tests drive them: each modal run builds the template's controls
// as plain records, runs the controller through a script of user actions and
// keeps what the controller did for the test to inspect.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace ombrix::fake {

// A control of a template: its id, where it sits in its parent's client
// area, and whether it starts visible.
struct TemplateControl {
  int id = 0;
  platform::Rect rect;
  bool visible = true;
  // The default push button: Enter presses it.
  bool default_button = false;
};

struct FakeWindow {
  int id = 0;  // 0 for the dialog itself
  platform::WindowId parent = 0;
  platform::Rect rect;  // in the parent's client coordinates
  bool visible = true;
  Text text;
  platform::GdiObject font = 0;
  bool checked = false;
  bool focused = false;
  // ComboBoxEx.
  struct Item {
    Text text;
    int image = -1;
    int selected_image = -1;
  };
  std::vector<Item> items;
  int selection = -1;
  platform::GdiObject image_list = 0;
  // Progress bar.
  std::uint32_t marquee_interval = 0;
};

// One step of the user, or of the test looking at the dialog.
struct UserAction {
  enum Kind {
    kSelect,    // picks item `value` of the drop-down `id` (CB_SETCURSEL, CBN_SELCHANGE)
    kCloseUp,   // closes the list of drop-down `id`
    kTick,      // clicks check box `id`
    kClick,     // clicks button `id`
    kEnter,     // the Enter key: the default button, else IDOK
    kEscape,    // the Escape key: IDCANCEL
    kCloseBox,  // the close box or Alt+F4: IDCANCEL unless Close is greyed
    kWait,      // lets `value` milliseconds pass; due timers fire
    kPaint,     // the owner-drawn control `id` paints itself
    kColors,    // the static control `id` asks for its colours
    kInspect,   // calls `inspect` with the dialog as it stands
  };
  Kind kind;
  int id = 0;
  int value = 0;
  std::function<void()> inspect;
};

UserAction Select(int id, int index);
UserAction CloseUp(int id);
UserAction Tick(int id);
UserAction Click(int id);
UserAction Enter();
UserAction Escape();
UserAction CloseBox();
UserAction Wait(int milliseconds);
UserAction Paint(int id);
UserAction QueryColors(int id);
UserAction Inspect(std::function<void()> look);

class FakeDialogs : public platform::Dialogs {
 public:
  // What the controller drew in one paint.
  struct DrawOp {
    enum Kind { kRectangle, kTransparent, kText };
    Kind kind;
    platform::GdiObject brush = 0;
    platform::GdiObject pen = 0;
    platform::Rect area;
    Text text;
    std::uint32_t format = 0;
  };
  struct Font {
    std::int32_t height;
    std::uint8_t charset;
    Text face;
  };
  struct ImageList {
    int width, height;
    std::uint32_t flags;
    int initial, grow;
    std::vector<int> bitmaps;
  };
  struct Icon {
    Text name;
    int size;
  };

  // Templates the executable carries; RunModal of any other id fails (-1).
  std::map<int, std::vector<TemplateControl>> templates;
  // One script per modal run, in order. A run whose script ends before the
  // dialog does fails the test (std::logic_error) instead of hanging.
  std::deque<std::vector<UserAction>> scripts;
  // When set, the script of each run by its template instead: a user who
  // answers each dialog the same way whenever it comes.
  std::function<std::vector<UserAction>(int template_id)> script_for;
  std::set<int> missing_bitmaps;
  int dpi = 96;
  // The font faces the system has, as EnumFontFamiliesExW finds them.
  std::set<Text> installed_faces{u"Segoe UI", u"MS Shell Dlg 2", u"Tahoma"};

  // Foreground: the window in front and the threads of windows.
  platform::WindowId foreground = 0;
  std::map<platform::WindowId, std::uint32_t> window_threads;
  std::uint32_t dialog_thread = 1;
  // "Attach from to", "Detach from to", "Foreground w", "Top w", in call order.
  std::vector<std::string> foreground_calls;

  std::vector<int> runs;  // template ids in order

  // The last run, as it stood when it ended.
  std::map<platform::WindowId, FakeWindow> windows;
  std::map<int, platform::GdiObject> icons_set;  // by kind
  bool close_greyed = false;
  std::map<std::uintptr_t, std::uint32_t> timers;  // id -> period
  std::vector<std::vector<DrawOp>> paints;
  std::map<int, platform::StaticColors> static_colors;  // answers by control id
  int redraws = 0;
  std::vector<std::uint32_t> common_controls;
  // For each run, the classes registered before its dialog was created.
  std::vector<std::uint32_t> classes_at_run;
  // The last run's windows from top to bottom in z-order: the dialog's
  // controls start in template order.
  std::vector<platform::WindowId> z_order;

  // Objects made, by their GdiObject number.
  std::map<platform::GdiObject, Font> fonts;
  std::map<platform::GdiObject, platform::Color> brushes;
  std::map<platform::GdiObject, std::pair<int, platform::Color>> pens;
  std::map<platform::GdiObject, ImageList> image_lists;
  std::map<platform::GdiObject, Icon> icons;

  // The window of control `id` in the last run (searched at any depth).
  const FakeWindow& ControlWindow(int id) const;
  platform::WindowId ControlHandle(int id) const;
  const FakeWindow& DialogWindowState() const;
  // The ids of the controls directly under `parent`, top first.
  std::vector<int> ZOrderIds(platform::WindowId parent) const;
  platform::WindowId DialogHandle() const { return dialog_handle_; }

  std::intptr_t RunModal(int template_id, platform::DialogController& controller) override;
  void InitCommonControls(std::uint32_t classes) override { common_controls.push_back(classes); }
  platform::GdiObject CreateFont(std::int32_t height, std::uint8_t charset,
                                 const Text& face) override;
  bool FontFaceInstalled(const Text& face) override { return installed_faces.count(face) != 0; }
  platform::GdiObject CreateSolidBrush(platform::Color color) override;
  platform::GdiObject CreatePen(int width, platform::Color color) override;
  platform::GdiObject CreateImageList(int width, int height, std::uint32_t flags, int initial,
                                      int grow) override;
  int ImageListAddBitmap(platform::GdiObject image_list, int bitmap_id) override;
  platform::GdiObject LoadIcon(const Text& name, int size) override;
  platform::WindowId ForegroundWindow() override { return foreground; }
  std::uint32_t WindowThread(platform::WindowId window) override;
  bool AttachThreadInput(std::uint32_t from, std::uint32_t to, bool attach) override;
  bool SetForegroundWindow(platform::WindowId window) override;
  bool BringWindowToTop(platform::WindowId window) override;

 private:
  friend class FakeDialogWindow;
  platform::GdiObject next_object_ = 0x100;
  platform::WindowId dialog_handle_ = 0;
};

}  // namespace ombrix::fake
