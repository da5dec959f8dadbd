#include "platform/win32/win32_shell.h"

#include <vector>

#include "platform/win32/desktop_shell.h"
#include "platform/win32/scoped_handle.h"
#include "platform/win32/system_library.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

#include <shellapi.h>

// shellapi.h renames the interface's method to its ...W form.
#undef ShellExecute

namespace ombrix::platform::win32 {

static_assert(shell::kMaskNoCloseProcess == SEE_MASK_NOCLOSEPROCESS);
static_assert(shell::kMaskNoAsync == SEE_MASK_NOASYNC);
static_assert(shell::kMaskFlagNoUi == SEE_MASK_FLAG_NO_UI);

namespace {

HANDLE Raw(KernelHandle handle) { return reinterpret_cast<HANDLE>(handle); }
KernelHandle Id(HANDLE handle) { return reinterpret_cast<KernelHandle>(handle); }
const wchar_t* WideOrNull(const Text& text) { return text.empty() ? nullptr : Wide(text); }

// advapi32's CreateProcessWithTokenW, which Windows XP lacks.
struct TokenProcessFunctions {
  static constexpr const wchar_t* kLibrary = L"advapi32.dll";
  using CreateProcessWithTokenFunction = BOOL(WINAPI*)(HANDLE, DWORD, LPCWSTR, LPWSTR, DWORD,
                                                       LPVOID, LPCWSTR, LPSTARTUPINFOW,
                                                       LPPROCESS_INFORMATION);
  CreateProcessWithTokenFunction CreateProcessWithToken;
  bool BindAll(const SystemLibrary& advapi) {
    return advapi.Bind("CreateProcessWithTokenW", &CreateProcessWithToken);
  }
};

}  // namespace

// ShellExecuteW's call with SEE_MASK_FLAG_NO_UI added, so that a missing
// program (Explorer on a server without it) gives its error code and no box
// that waits for an answer.
std::intptr_t Win32Shell::ShellExecute(WindowId owner, const Text& verb, const Text& file,
                                       const Text& parameters, const Text& directory, int show) {
  SHELLEXECUTEINFOW request{};
  request.cbSize = sizeof(request);
  request.fMask = SEE_MASK_FLAG_NO_UI;
  request.hwnd = reinterpret_cast<HWND>(owner);
  request.lpVerb = WideOrNull(verb);
  request.lpFile = Wide(file);
  request.lpParameters = WideOrNull(parameters);
  request.lpDirectory = WideOrNull(directory);
  request.nShow = show;
  const bool ok = ::ShellExecuteExW(&request) != FALSE;
  const auto result = reinterpret_cast<std::intptr_t>(request.hInstApp);
  // hInstApp holds ShellExecuteW's result; a success that left it unset
  // still counts as one, a failure without its SE_ERR value as 0.
  if (ok) return result > shell::kExecuteFailureLimit ? result : shell::kExecuteFailureLimit + 1;
  return result <= shell::kExecuteFailureLimit ? result : 0;
}

bool Win32Shell::ShellExecuteEx(std::uint32_t mask, const Text& verb, const Text& file,
                                const Text& parameters, int show, std::uint32_t* last_error) {
  SHELLEXECUTEINFOW request{};
  request.cbSize = sizeof(request);
  request.fMask = mask;
  request.lpVerb = WideOrNull(verb);
  request.lpFile = WideOrNull(file);
  request.lpParameters = WideOrNull(parameters);
  request.nShow = show;
  if (::ShellExecuteExW(&request)) {
    *last_error = 0;
    return true;
  }
  *last_error = ::GetLastError();
  return false;
}

bool Win32Shell::ExecuteForProcess(std::uint32_t mask, const Text& verb, const Text& file,
                                   const Text& parameters, int show, KernelHandle* process) {
  SHELLEXECUTEINFOW info = {};
  info.cbSize = sizeof(info);
  info.fMask = mask;
  info.lpVerb = WideOrNull(verb);
  info.lpFile = Wide(file);
  info.lpParameters = WideOrNull(parameters);
  info.nShow = show;
  const bool ok = ::ShellExecuteExW(&info) != FALSE;
  *process = ok && (mask & SEE_MASK_NOCLOSEPROCESS) != 0 ? Id(info.hProcess) : 0;
  return ok;
}

bool Win32Shell::GetExitCode(KernelHandle process, std::uint32_t* code) {
  DWORD value = 0;
  if (!::GetExitCodeProcess(Raw(process), &value)) return false;
  *code = value;
  return true;
}

std::uint32_t Win32Shell::MsgWaitForProcess(KernelHandle process, std::uint32_t timeout_ms) {
  HANDLE handle = Raw(process);
  const DWORD result = ::MsgWaitForMultipleObjects(1, &handle, FALSE, timeout_ms, QS_ALLINPUT);
  if (result != WAIT_OBJECT_0 + 1) return result;
  // A WM_QUIT taken here is dropped: nothing runs a message loop of its own
  // while a process is waited for.
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return result;
}

void Win32Shell::CloseHandle(KernelHandle handle) { ::CloseHandle(Raw(handle)); }

WindowId Win32Shell::FindWindow(const Text& class_name) {
  return reinterpret_cast<WindowId>(::FindWindowW(Wide(class_name), nullptr));
}

bool Win32Shell::IsWindow(WindowId window) {
  return ::IsWindow(reinterpret_cast<HWND>(window)) != FALSE;
}

std::uint32_t Win32Shell::WindowProcessId(WindowId window) {
  DWORD process_id = 0;
  ::GetWindowThreadProcessId(reinterpret_cast<HWND>(window), &process_id);
  return process_id;
}

KernelHandle Win32Shell::OpenProcess(std::uint32_t access, std::uint32_t process_id) {
  return Id(::OpenProcess(access, FALSE, process_id));
}

KernelHandle Win32Shell::OpenProcessToken(KernelHandle process, std::uint32_t access) {
  HANDLE token = nullptr;
  return ::OpenProcessToken(Raw(process), access, &token) ? Id(token) : 0;
}

std::uint32_t Win32Shell::TokenElevationKind(KernelHandle token) {
  DWORD kind = 0;
  DWORD size = 0;
  // TokenElevationType, a class Windows knows from Vista on.
  constexpr auto kElevationType = static_cast<TOKEN_INFORMATION_CLASS>(18);
  return ::GetTokenInformation(Raw(token), kElevationType, &kind, sizeof(kind), &size) ? kind : 0;
}

KernelHandle Win32Shell::DuplicatePrimaryToken(KernelHandle token) {
  HANDLE primary = nullptr;
  return ::DuplicateTokenEx(Raw(token), MAXIMUM_ALLOWED, nullptr, SecurityImpersonation,
                            TokenPrimary, &primary)
             ? Id(primary)
             : 0;
}

bool Win32Shell::CreateProcessWithToken(KernelHandle token, const Text& command_line) {
  SystemFunctions<TokenProcessFunctions> advapi;
  DWORD error = 0;
  const TokenProcessFunctions* functions = advapi.Get(&error);
  if (functions == nullptr) return false;
  // The call may write into the command line.
  std::vector<wchar_t> line(command_line.begin(), command_line.end());
  line.push_back(L'\0');
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION started = {};
  if (!functions->CreateProcessWithToken(Raw(token), 0, nullptr, line.data(), 0, nullptr, nullptr,
                                         &startup, &started)) {
    return false;
  }
  ScopedHandle process(started.hProcess);
  ScopedHandle thread(started.hThread);
  return true;
}

std::int32_t Win32Shell::ExecuteInDesktopShell(const Text& verb, const Text& file,
                                               const Text& parameters, int show) {
  return win32::ExecuteInDesktopShell(verb, file, parameters, show);
}

}  // namespace ombrix::platform::win32
