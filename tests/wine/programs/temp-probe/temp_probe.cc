// temp_probe RESULT: makes two temporary files as the stub does and writes
// to RESULT, one per line: both paths, the security descriptor (SDDL:
// owner and access list) of the folder they are in as the system reports
// it, and the error of an attempt to rename that folder while the run holds it.
#include "platform/win32/windows_api.h"

#include <aclapi.h>
#include <sddl.h>

#include <cstdio>
#include <string>

#include "core/context.h"
#include "core/temp_files.h"
#include "platform/win32/scoped_handle.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_platform.h"
#include "tests/wine/programs/probe-support/probe_main.h"

namespace {

std::wstring SecurityText(const std::wstring& path) {
  constexpr SECURITY_INFORMATION kParts = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, kParts, nullptr, nullptr, nullptr,
                              nullptr, &descriptor) != ERROR_SUCCESS) {
    return L"unreadable";
  }
  const ombrix::platform::win32::ScopedLocalMemory descriptor_owner(descriptor);
  wchar_t* text = nullptr;
  if (!::ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, kParts,
                                                              &text, nullptr)) {
    return L"unconvertible";
  }
  const ombrix::platform::win32::ScopedLocalMemory text_owner(text);
  return text;
}

}  // namespace

int ombrix::probe::Run(ombrix::platform::win32::Win32Platform& platform, int argc, wchar_t** argv) {
  if (argc != 2) return ERROR_INVALID_PARAMETER;
  ombrix::Context ctx(platform.platform());
  const std::wstring first = ombrix::platform::win32::Wide(ombrix::TempFileName(ctx));
  const std::wstring second = ombrix::platform::win32::Wide(ombrix::TempFileName(ctx));
  const std::wstring folder = first.substr(0, first.rfind(L'\\'));
  const DWORD rename_error =
      ::MoveFileW(folder.c_str(), (folder + L".moved").c_str()) ? 0 : ::GetLastError();
  FILE* result = _wfopen(argv[1], L"w");
  if (result == nullptr) return ERROR_CANNOT_MAKE;
  std::fwprintf(result, L"%ls\n%ls\n%ls\n%lu\n", first.c_str(), second.c_str(),
                SecurityText(folder).c_str(), rename_error);
  return std::fclose(result) == 0 ? 0 : ERROR_WRITE_FAULT;
}
