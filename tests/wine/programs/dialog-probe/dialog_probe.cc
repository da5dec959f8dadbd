// Shows one of the stub's dialogs or message boxes and prints its result:
//
//   dialog_probe welcome <configure action> <installed major>
//       result <n>, custom <0|1>
//   dialog_probe retry      result <n>, language <tag>
//   dialog_probe starting   result <n>, elapsed <ms>, language <tag>
//   dialog_probe version <kind> <product code>   result <n>
//   dialog_probe restart    result <n>
//   dialog_probe admin      language <tag>
#include "platform/win32/windows_api.h"

#include <cwchar>
#include <string>

#include "core/context.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_platform.h"
#include "tests/wine/programs/probe-support/probe_main.h"
#include "ui/message_boxes.h"
#include "ui/small_dialogs.h"
#include "ui/welcome_dialog.h"

namespace {

void Print(const ombrix::Text& line) {
  const std::string bytes = ombrix::Utf8FromText(line + u"\n");
  DWORD written = 0;
  ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()),
              &written, nullptr);
}

ombrix::Text Number(long long value) { return ombrix::TextFromAscii(std::to_string(value)); }

int Probe(ombrix::Context& ctx, int argc, wchar_t** argv) {
  using ombrix::Text;
  if (argc < 2) return 2;
  const std::wstring what = argv[1];
  auto arg = [&](int i) { return i < argc ? std::wcstol(argv[i], nullptr, 0) : 0L; };
  if (what == L"welcome") {
    ctx.Languages.DialogConfigureAction = static_cast<std::int32_t>(arg(2));
    ctx.Installed.InstalledMajorVersion = static_cast<std::uint32_t>(arg(3));
    Print(u"result " + Number(ombrix::RunWelcomeDialog(ctx)));
    Print(ctx.Languages.CustomInstallation ? u"custom 1" : u"custom 0");
  } else if (what == L"retry") {
    Print(u"result " + Number(ombrix::ShowUacRetryDialog(ctx)));
    Print(u"language " + ctx.Languages.DialogLanguage);
  } else if (what == L"starting") {
    const DWORD start = ::GetTickCount();
    const int result = ombrix::ShowStartingDialog(ctx);
    Print(u"result " + Number(result));
    Print(u"elapsed " + Number(::GetTickCount() - start));
    Print(u"language " + ctx.Languages.DialogLanguage);
  } else if (what == L"version" && argc >= 4) {
    const Text code = ombrix::platform::win32::TextOf(argv[3]);
    Print(u"result " +
          Number(ombrix::ShowInstalledVersionMessage(ctx, code, static_cast<int>(arg(2)))));
  } else if (what == L"restart") {
    Print(u"result " + Number(ombrix::AskRestartForPendingSetup(ctx)));
  } else if (what == L"admin") {
    ombrix::ShowAdminRightsRequired(ctx);
    Print(u"language " + ctx.Languages.DialogLanguage);
  } else {
    return 2;
  }
  return 0;
}

}  // namespace

int ombrix::probe::Run(ombrix::platform::win32::Win32Platform& platform, int argc, wchar_t** argv) {
  ombrix::Context ctx(platform.platform());
  ctx.os.ui.InitCommonControls();
  return Probe(ctx, argc, argv);
}
