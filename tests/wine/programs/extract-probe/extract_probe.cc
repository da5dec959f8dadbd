// extract_probe RESULT-FILE COMMAND [ARGS...]: runs one of the stub's
// extraction operations on the real platform, for the Wine tests, and writes
// what it returned to RESULT-FILE (UTF-8).
//   extract [COUNT]    ExtractMsi COUNT times (once without it) in one run,
//                      as the stub's start-up and installer run do: the
//                      cache file's paths, one per line
//   held-alternate     ExtractMsi; then, the run's own hold given up, keeps
//                      the cache file open without sharing and extracts
//                      again: the second path
//   scanned-alternate  the same with the cache file kept open sharing
//                      everything, as a scanner opens it: the second path
//   volume-flags PATH  the platform's volume flags of PATH and
//                      GetVolumeInformationW's of its drive's root, in
//                      hexadecimal ("error" for a failed call)
//   export NAME        ResExportToFile: the temporary file's path
//   write NAME PATH    WriteResourceToFile: its result, in hexadecimal
//   attributes PATH    GetFileAttributesW of PATH, in hexadecimal
//   security PATH      PATH's owner and DACL as the system reports them (SDDL)
//   hold PATH SECONDS  keeps PATH open without sharing, writes "held", waits
//   held-install       ExtractMsi, then, while the run holds the cache file,
//                      tries to delete, rename and open it for writing, and
//                      installs it at UI level "none" with OBTEST_PROPERTY=held:
//                      the three Win32 errors and the Windows Installer
//                      result, in decimal
// A fatal report ends the process with its exit code and writes nothing.
#include "platform/win32/windows_api.h"

#include <aclapi.h>
#include <sddl.h>

#include <cstdio>
#include <cwchar>
#include <vector>

#include "core/context.h"
#include "core/numbers.h"
#include "core/resource_export.h"
#include "install/package_cache.h"
#include "platform/win32/scoped_handle.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_platform.h"
#include "tests/wine/programs/probe-support/probe_command_line.h"
#include "tests/wine/programs/probe-support/probe_main.h"
#include "tests/wine/programs/probe-support/probe_result.h"

namespace {

using ombrix::Text;
using ombrix::platform::win32::Wide;
using ombrix::probe::Hex;
using ombrix::probe::WriteResult;

DWORD ErrorOf(BOOL succeeded) { return succeeded ? ERROR_SUCCESS : ::GetLastError(); }

Text HeldInstall(ombrix::Context& ctx) {
  const Text package = ombrix::ExtractMsi(ctx);
  const DWORD deleted = ErrorOf(::DeleteFileW(Wide(package)));
  const DWORD renamed = ErrorOf(::MoveFileW(Wide(package), Wide(package + u".moved")));
  const ombrix::platform::win32::ScopedHandle writer(::CreateFileW(
      Wide(package), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  const DWORD written = writer.IsValid() ? ERROR_SUCCESS : ::GetLastError();
  std::uint32_t installed;
  {
    ombrix::platform::ScopedInternalUi level(ctx.os.installer, ombrix::platform::msi::kUiLevelNone);
    installed = ctx.os.installer.InstallProduct(package, u"OBTEST_PROPERTY=held");
  }
  return ombrix::DecimalText(deleted) + u" " + ombrix::DecimalText(renamed) + u" " +
         ombrix::DecimalText(written) + u" " + ombrix::DecimalText(installed);
}

Text SecurityText(const Text& path) {
  constexpr SECURITY_INFORMATION kParts = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetNamedSecurityInfoW(Wide(path), SE_FILE_OBJECT, kParts, nullptr, nullptr, nullptr,
                              nullptr, &descriptor) != ERROR_SUCCESS) {
    return u"unreadable";
  }
  const ombrix::platform::win32::ScopedLocalMemory descriptor_owner(descriptor);
  wchar_t* text = nullptr;
  if (!::ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, kParts,
                                                              &text, nullptr)) {
    return u"unconvertible";
  }
  const ombrix::platform::win32::ScopedLocalMemory text_owner(text);
  return Text(reinterpret_cast<const char16_t*>(text));
}

}  // namespace

int ombrix::probe::Run(ombrix::platform::win32::Win32Platform& platform, int, wchar_t**) {
  std::vector<Text> args;
  if (!ombrix::probe::ReadResultFileAndCommand("extract_probe", &args)) return 2;
  ombrix::Context ctx(platform.platform());
  const Text& result_file = args[1];
  const Text& command = args[2];
  Text result;
  if (command == u"extract" && args.size() <= 4) {
    const unsigned long count =
        args.size() == 4 ? ::wcstoul(ombrix::platform::win32::Wide(args[3]), nullptr, 10) : 1;
    for (unsigned long n = 0; n < count; ++n) {
      result += (n == 0 ? u"" : u"\n") + ombrix::ExtractMsi(ctx);
    }
  } else if (command == u"held-alternate" || command == u"scanned-alternate") {
    const Text first = ombrix::ExtractMsi(ctx);
    ctx.PackageCache.Hold.reset();
    const DWORD sharing =
        command == u"held-alternate" ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const ombrix::platform::win32::ScopedHandle held(::CreateFileW(Wide(first), GENERIC_READ,
                                                                   sharing, nullptr, OPEN_EXISTING,
                                                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!held.IsValid()) return 3;
    result = ombrix::ExtractMsi(ctx);
  } else if (command == u"volume-flags" && args.size() == 4) {
    std::uint32_t flags = 0;
    result = ctx.os.files.VolumeFlagsOf(args[3], &flags) == 0 ? Hex(flags) : Text(u"error");
    DWORD root_flags = 0;
    const Text root = args[3].substr(0, 3);
    result +=
        ::GetVolumeInformationW(Wide(root), nullptr, 0, nullptr, nullptr, &root_flags, nullptr, 0)
            ? u" " + Hex(root_flags)
            : Text(u" error");
  } else if (command == u"held-install") {
    result = HeldInstall(ctx);
  } else if (command == u"export" && args.size() == 4) {
    result = ombrix::ResExportToFile(ctx, args[3]);
  } else if (command == u"write" && args.size() == 5) {
    result = Hex(static_cast<std::uint32_t>(ombrix::WriteResourceToFile(ctx, args[4], args[3])));
  } else if (command == u"attributes" && args.size() == 4) {
    result = Hex(::GetFileAttributesW(ombrix::platform::win32::Wide(args[3])));
  } else if (command == u"security" && args.size() == 4) {
    result = SecurityText(args[3]);
  } else if (command == u"hold" && args.size() == 5) {
    const ombrix::platform::win32::ScopedHandle held(
        ::CreateFileW(ombrix::platform::win32::Wide(args[3]), GENERIC_READ, 0, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!held.IsValid()) return 3;
    if (!WriteResult(result_file, u"held")) return 4;
    ::Sleep(::wcstoul(ombrix::platform::win32::Wide(args[4]), nullptr, 10) * 1000);
    return 0;
  } else {
    std::fputs("extract_probe: unknown command\n", stderr);
    return 2;
  }
  return WriteResult(result_file, result) ? 0 : 4;
}
