// Test companion of the links subsystem: opens pages through the real
// platform the way the stub's callers do, from the command line, so the Wine
// tests can check each link the browser receives.
//   links_probe.exe [wi=plain|admin|nodialog] [sid=ID]
//                   (help ACTION CODE TAG REASON | upgrade MAJOR with|without)...
// Empty TAG or REASON is given as "-". At the end it prints the library path
// it wrote out and whether the file is still there.
#include <cstdio>
#include <cwchar>
#include <string>

#include "core/context.h"
#include "links/pages.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/windows_api.h"
#include "tests/wine/programs/probe-support/probe_main.h"

namespace {

using ombrix::Text;
using ombrix::platform::win32::TextOf;

Text Argument(const wchar_t* text) { return std::wcscmp(text, L"-") == 0 ? Text() : TextOf(text); }

}  // namespace

int ombrix::probe::Run(ombrix::platform::win32::Win32Platform& platform, int argc, wchar_t** argv) {
  ombrix::Context ctx(platform.platform());
  for (int i = 1; i < argc; ++i) {
    const std::wstring word = argv[i];
    if (word.rfind(L"wi=", 0) == 0) {
      ctx.Options.WebInstaller = true;
      ctx.Options.WebInstallerAdmin = word == L"wi=admin";
      ctx.Options.WebInstallerNoDialog = word == L"wi=nodialog";
    } else if (word.rfind(L"sid=", 0) == 0) {
      ctx.Affiliate.AffiliateId = TextOf(argv[i] + 4);
    } else if (word == L"help" && i + 4 < argc) {
      ombrix::OpenInstallHelpPage(ctx, std::wcstol(argv[i + 1], nullptr, 10),
                                  std::wcstoul(argv[i + 2], nullptr, 10), Argument(argv[i + 3]),
                                  Argument(argv[i + 4]));
      i += 4;
    } else if (word == L"upgrade" && i + 2 < argc) {
      ctx.Installed.InstalledMajorVersion = std::wcstoul(argv[i + 1], nullptr, 10);
      std::printf("upgrade=%d\n",
                  ombrix::OpenUpgradeCancelPage(ctx, std::wcscmp(argv[i + 2], L"with") == 0));
      i += 2;
    } else {
      std::fprintf(stderr, "links_probe: unexpected argument %ls\n", argv[i]);
      return 2;
    }
  }
  const Text& library = ctx.Links.MachineIdLibraryPath;
  std::printf("library=%ls\nlibrary-present=%d\n", ombrix::platform::win32::Wide(library),
              !library.empty() && ::GetFileAttributesW(ombrix::platform::win32::Wide(library)) !=
                                      INVALID_FILE_ATTRIBUTES);
  return 0;
}
