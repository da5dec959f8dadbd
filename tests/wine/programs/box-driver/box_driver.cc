// box_driver CAPTION STEP...: waits up to 60 seconds for a message box with
// the caption, then runs the steps in order:
//   text FILE   writes the box's text to FILE (UTF-8)
//   help        presses Help; ok, yes, no: press that button
//   f1          the F1 key, which asks the box's owner for help as Help
//               does (Wine's box has the button but does nothing with it)
//   wait MS     sleeps
// Exit code 0 when every step ran, 1 when no such box appeared, 2 for bad
// arguments, 3 when the box went away before a step.
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

// WM_KEYF1, which the headers leave out.
constexpr UINT kKeyF1 = 0x004D;

HWND FindBox(const wchar_t* caption) {
  for (int i = 0; i < 600; ++i) {
    if (HWND box = FindWindowW(L"#32770", caption)) return box;
    Sleep(100);
  }
  return nullptr;
}

bool WriteText(HWND box, const wchar_t* file) {
  wchar_t text[4096] = {};
  GetDlgItemTextW(box, 0xFFFF, text, 4096);
  char utf8[16384] = {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
  FILE* out = _wfopen(file, L"wb");
  if (out == nullptr) return false;
  if (size > 1) std::fwrite(utf8, 1, static_cast<std::size_t>(size - 1), out);
  return std::fclose(out) == 0;
}

int Button(const wchar_t* step) {
  if (std::wcscmp(step, L"help") == 0) return IDHELP;
  if (std::wcscmp(step, L"ok") == 0) return IDOK;
  if (std::wcscmp(step, L"yes") == 0) return IDYES;
  if (std::wcscmp(step, L"no") == 0) return IDNO;
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  HWND box = FindBox(argv[1]);
  if (box == nullptr) return 1;
  for (int i = 2; i < argc; ++i) {
    if (!IsWindow(box)) return 3;
    if (std::wcscmp(argv[i], L"text") == 0 && i + 1 < argc) {
      if (!WriteText(box, argv[++i])) return 2;
    } else if (std::wcscmp(argv[i], L"wait") == 0 && i + 1 < argc) {
      Sleep(static_cast<DWORD>(std::wcstoul(argv[++i], nullptr, 10)));
    } else if (std::wcscmp(argv[i], L"f1") == 0) {
      PostMessageW(box, kKeyF1, 0, 0);
      Sleep(300);
    } else if (const int id = Button(argv[i])) {
      // Posted: the box runs its own modal loop.
      PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
      Sleep(300);
    } else {
      return 2;
    }
  }
  return 0;
}
