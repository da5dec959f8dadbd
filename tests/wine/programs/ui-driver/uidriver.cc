// A user for the end-to-end tests: one command per run, on windows of other
// processes in the same Wine prefix and desktop.
//
//   uidriver wait <timeout ms> <class|-> <caption|-> [<control id>]
//       window 0x... once a visible top-level window matches (with that
//       control, e.g. 65535 for a message box's text); exit 1 on timeout
//   uidriver gone <window> <timeout ms>   "gone" or "open" (exit 1)
//   uidriver dump <window>
//       caption <text>, rect <left> <top> <right> <bottom> (screen), then one
//       line per control at any depth:
//       control <id> <class> visible=<0|1> checked=<0|1> parent=<id> text=<text>
//       and for a ComboBoxEx: item <id> <index> image=<n> selected=<n> <text>,
//       selection <id> <index>, imagelist <id> <0|1>
//   uidriver select <window> <id> <index>   CB_SETCURSEL, then CBN_SELCHANGE
//   uidriver tick <window> <id>             BM_CLICK
//   uidriver click <window> <id>            WM_COMMAND from the button
//   uidriver key <window> escape|enter|tab  key down and up at the focus
//   uidriver reader <window>
//       the controls as a screen reader and the tab key meet them
//       (screen_reader.h)
//   uidriver type <window> <text>           brings the window to the front and
//       types the text there through SendInput, as the keyboard would (exit 3:
//       the window did not come to the front)
//   uidriver close <window>                 WM_CLOSE
//   uidriver answer <timeout ms> <caption> yes|no|ok|cancel|retry
//       message <text> of the message box, then presses the button
// Texts are escaped: \\ \r \n \t.
#include <windows.h>

#include <commctrl.h>

#include <cwchar>
#include <string>
#include <vector>

#include "output.h"
#include "remote_combo.h"
#include "screen_reader.h"

namespace uidriver {
namespace {

constexpr int kMessageBoxTextId = 0xFFFF;
constexpr DWORD kPollMs = 50;
constexpr UINT kSendTimeoutMs = 5000;

struct WindowQuery {
  const wchar_t* window_class;  // nullptr: any
  const wchar_t* caption;       // nullptr: any
  int control_id;               // 0: any
  HWND found;
};

std::wstring ClassOf(HWND window) {
  wchar_t name[128] = L"";
  ::GetClassNameW(window, name, 128);
  return name;
}

std::wstring TextOf(HWND window) {
  DWORD_PTR length = 0;
  if (!::SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs,
                             &length)) {
    return L"";
  }
  std::vector<wchar_t> text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  ::SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                        SMTO_ABORTIFHUNG, kSendTimeoutMs, &copied);
  return std::wstring(text.data(), copied < text.size() ? copied : text.size() - 1);
}

BOOL CALLBACK MatchWindow(HWND window, LPARAM parameter) {
  auto* query = reinterpret_cast<WindowQuery*>(parameter);
  if (!::IsWindowVisible(window)) return TRUE;
  if (query->window_class != nullptr && ClassOf(window) != query->window_class) return TRUE;
  if (query->caption != nullptr && TextOf(window) != query->caption) return TRUE;
  if (query->control_id != 0 && ::GetDlgItem(window, query->control_id) == nullptr) return TRUE;
  query->found = window;
  return FALSE;
}

HWND WaitForWindow(DWORD timeout_ms, const wchar_t* window_class, const wchar_t* caption,
                   int control_id) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    WindowQuery query{window_class, caption, control_id, nullptr};
    ::EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&query));
    if (query.found != nullptr) return query.found;
    if (::GetTickCount() - start >= timeout_ms) return nullptr;
    ::Sleep(kPollMs);
  }
}

const wchar_t* AnyIfDash(const wchar_t* text) {
  return std::wcscmp(text, L"-") == 0 ? nullptr : text;
}

HWND ParseWindow(const wchar_t* text) {
  return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(std::wcstoul(text, nullptr, 0)));
}

int ParseNumber(const wchar_t* text) { return static_cast<int>(std::wcstol(text, nullptr, 0)); }

BOOL CALLBACK DumpControl(HWND control, LPARAM) {
  const int id = ::GetDlgCtrlID(control);
  const std::wstring window_class = ClassOf(control);
  const bool visible = (::GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) != 0;
  DWORD_PTR checked = 0;
  if (window_class == L"Button") {
    ::SendMessageTimeoutW(control, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &checked);
  }
  HWND parent = ::GetParent(control);
  const int parent_id = parent != nullptr && (::GetWindowLongW(parent, GWL_STYLE) & WS_CHILD)
                            ? ::GetDlgCtrlID(parent)
                            : 0;
  // A picture's text is its resource number; the edit inside a drop-down
  // list holds nothing worth reading.
  std::wstring text = TextOf(control);
  if ((!text.empty() && text[0] == 0xFFFF) || window_class == L"ComboBox") text.clear();
  PrintLine(L"control " + std::to_wstring(id) + L" " + window_class + L" visible=" +
            (visible ? L"1" : L"0") + L" checked=" + (checked == BST_CHECKED ? L"1" : L"0") +
            L" parent=" + std::to_wstring(parent_id) + L" text=" + Escaped(TextOf(control)));
  if (window_class == WC_COMBOBOXEXW) {
    std::vector<ComboItem> items;
    if (!ReadComboItems(control, &items))
      PrintLine(L"error cannot read items of " + std::to_wstring(id));
    for (std::size_t i = 0; i < items.size(); ++i) {
      PrintLine(L"item " + std::to_wstring(id) + L" " + std::to_wstring(i) + L" image=" +
                std::to_wstring(items[i].image) + L" selected=" +
                std::to_wstring(items[i].selected_image) + L" " + Escaped(items[i].text));
    }
    const LRESULT selection = ::SendMessageW(control, CB_GETCURSEL, 0, 0);
    PrintLine(L"selection " + std::to_wstring(id) + L" " + std::to_wstring(selection));
    const LRESULT image_list = ::SendMessageW(control, CBEM_GETIMAGELIST, 0, 0);
    PrintLine(L"imagelist " + std::to_wstring(id) + (image_list != 0 ? L" 1" : L" 0"));
  }
  return TRUE;
}

int Dump(HWND window) {
  if (!::IsWindow(window)) return 1;
  PrintLine(L"caption " + Escaped(TextOf(window)));
  RECT rect{};
  ::GetWindowRect(window, &rect);
  PrintLine(L"rect " + std::to_wstring(rect.left) + L" " + std::to_wstring(rect.top) + L" " +
            std::to_wstring(rect.right) + L" " + std::to_wstring(rect.bottom));
  ::EnumChildWindows(window, DumpControl, 0);
  return 0;
}

int Select(HWND window, int id, int index) {
  HWND combo = ::GetDlgItem(window, id);
  if (combo == nullptr) return 1;
  ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  // The dialog may sit in a modal loop of its own: post, do not send.
  ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
  return 0;
}

// Judged by the post alone: the window may take the click and close before
// this driver runs again, so asking whether it still exists afterwards fails
// a click that worked.
int Click(HWND window, int id) {
  HWND button = ::GetDlgItem(window, id);
  return ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                        reinterpret_cast<LPARAM>(button))
             ? 0
             : 1;
}

int Tick(HWND window, int id) {
  HWND box = ::GetDlgItem(window, id);
  if (box == nullptr) return 1;
  ::SendMessageW(box, BM_CLICK, 0, 0);
  return 0;
}

int Key(HWND window, const wchar_t* key) {
  const struct {
    const wchar_t* name;
    WPARAM code;
  } keys[] = {{L"enter", VK_RETURN}, {L"escape", VK_ESCAPE}, {L"tab", VK_TAB}};
  WPARAM virtual_key = 0;
  for (const auto& k : keys) {
    if (std::wcscmp(k.name, key) == 0) virtual_key = k.code;
  }
  if (virtual_key == 0) return 2;
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  HWND target = window;
  if (::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info) &&
      info.hwndFocus != nullptr) {
    target = info.hwndFocus;
  }
  ::PostMessageW(target, WM_KEYDOWN, virtual_key, 1);
  ::PostMessageW(target, WM_KEYUP, virtual_key, 0xC0000001);
  return 0;
}

int Type(HWND window, const wchar_t* text) {
  ::SetForegroundWindow(window);
  if (::GetForegroundWindow() != window) return 3;
  std::vector<INPUT> keys;
  for (const wchar_t* c = text; *c != L'\0'; ++c) {
    for (const DWORD up : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
      INPUT key{};
      key.type = INPUT_KEYBOARD;
      key.ki.wScan = *c;
      key.ki.dwFlags = KEYEVENTF_UNICODE | up;
      keys.push_back(key);
    }
  }
  const UINT count = static_cast<UINT>(keys.size());
  return ::SendInput(count, keys.data(), sizeof(INPUT)) == count ? 0 : 1;
}

int Gone(HWND window, DWORD timeout_ms) {
  const DWORD start = ::GetTickCount();
  while (::IsWindow(window) && ::IsWindowVisible(window)) {
    if (::GetTickCount() - start >= timeout_ms) {
      PrintLine(L"open");
      return 1;
    }
    ::Sleep(kPollMs);
  }
  PrintLine(L"gone");
  return 0;
}

int Answer(DWORD timeout_ms, const wchar_t* caption, const wchar_t* button) {
  HWND box = WaitForWindow(timeout_ms, L"#32770", caption, kMessageBoxTextId);
  if (box == nullptr) {
    PrintLine(L"timeout");
    return 1;
  }
  PrintLine(L"message " + Escaped(TextOf(::GetDlgItem(box, kMessageBoxTextId))));
  const struct {
    const wchar_t* name;
    int id;
  } buttons[] = {
      {L"yes", IDYES}, {L"no", IDNO}, {L"ok", IDOK}, {L"cancel", IDCANCEL}, {L"retry", IDRETRY}};
  for (const auto& b : buttons) {
    if (std::wcscmp(b.name, button) == 0) return Click(box, b.id);
  }
  return 2;
}

// One command on a window: `args` are the words after the window handle.
int RunOn(HWND window, const std::wstring& command, int argc, wchar_t** args) {
  if (command == L"gone" && argc >= 1)
    return Gone(window, static_cast<DWORD>(ParseNumber(args[0])));
  if (command == L"dump") return Dump(window);
  if (command == L"reader") return PrintReaderView(window);
  if (command == L"close") return ::PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
  if (command == L"key" && argc >= 1) return Key(window, args[0]);
  if (command == L"type" && argc >= 1) return Type(window, args[0]);
  if (command == L"click" && argc >= 1) return Click(window, ParseNumber(args[0]));
  if (command == L"tick" && argc >= 1) return Tick(window, ParseNumber(args[0]));
  if (command == L"select" && argc >= 2)
    return Select(window, ParseNumber(args[0]), ParseNumber(args[1]));
  return 2;
}

// The commands after "wait", each led by "then", on the window found, at
// once: a window that acts on its own (a notice that closes itself) gives a
// second driver no time to start. Each prints "then <command> <result>".
int RunThen(HWND window, int argc, wchar_t** argv) {
  int result = 0;
  for (int i = 0; i < argc && std::wcscmp(argv[i], L"then") == 0;) {
    int end = i + 1;
    while (end < argc && std::wcscmp(argv[end], L"then") != 0) ++end;
    if (end == i + 1) return 2;
    result = RunOn(window, argv[i + 1], end - i - 2, argv + i + 2);
    PrintLine(L"then " + std::wstring(argv[i + 1]) + L" " + std::to_wstring(result));
    i = end;
  }
  return result;
}

int Run(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const std::wstring command = argv[1];
  if (command == L"wait" && argc >= 5) {
    // An optional control id, then the commands to run on the window.
    const bool has_control = argc >= 6 && std::wcscmp(argv[5], L"then") != 0;
    HWND window = WaitForWindow(static_cast<DWORD>(ParseNumber(argv[2])), AnyIfDash(argv[3]),
                                AnyIfDash(argv[4]), has_control ? ParseNumber(argv[5]) : 0);
    if (window == nullptr) {
      PrintLine(L"timeout");
      return 1;
    }
    PrintLine(L"window " + Hex(reinterpret_cast<ULONG_PTR>(window)));
    const int first_then = has_control ? 6 : 5;
    return RunThen(window, argc - first_then, argv + first_then);
  }
  if (command == L"answer" && argc >= 5) {
    return Answer(static_cast<DWORD>(ParseNumber(argv[2])), argv[3], argv[4]);
  }
  if (argc < 3) return 2;
  return RunOn(ParseWindow(argv[2]), command, argc - 3, argv + 3);
}

}  // namespace
}  // namespace uidriver

int wmain(int argc, wchar_t** argv) { return uidriver::Run(argc, argv); }
