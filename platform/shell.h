// The shell and the processes the stub starts or looks at: execution with a
// verb, the helper program's exit code, the desktop's window and process, and
// starting a program with another user's token.
#pragma once

#include <cstdint>

#include "platform/owner.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace ombrix::platform {

// A process or token handle; 0 is none.
using KernelHandle = std::uintptr_t;

namespace shell {
inline constexpr int kShowNormal = 1;  // SW_SHOWNORMAL
inline constexpr int kShow = 5;        // SW_SHOW
// ShellExecuteW results above this value mean success.
inline constexpr std::intptr_t kExecuteFailureLimit = 32;
inline constexpr std::uint32_t kStillActive = 259;
// MsgWaitForProcess results and its endless timeout.
inline constexpr std::uint32_t kProcessEnded = 0;     // WAIT_OBJECT_0
inline constexpr std::uint32_t kMessagesHandled = 1;  // WAIT_OBJECT_0 + 1
inline constexpr std::uint32_t kWaitTimeout = 0x102;  // WAIT_TIMEOUT
inline constexpr std::uint32_t kWaitFailed = 0xFFFFFFFF;
inline constexpr std::uint32_t kInfinite = 0xFFFFFFFF;
// SHELLEXECUTEINFOW fMask bits.
inline constexpr std::uint32_t kMaskNoCloseProcess = 0x40;  // SEE_MASK_NOCLOSEPROCESS
inline constexpr std::uint32_t kMaskNoAsync = 0x100;        // SEE_MASK_NOASYNC
// Without it a failed execution shows the shell's own box ("Windows cannot
// find ...") and waits until someone answers it.
inline constexpr std::uint32_t kMaskFlagNoUi = 0x400;  // SEE_MASK_FLAG_NO_UI
inline constexpr std::uint32_t kProcessQueryInformation = 0x400;
inline constexpr std::uint32_t kTokenDuplicate = 0x2;
inline constexpr std::uint32_t kTokenQuery = 0x8;
}  // namespace shell

class Shell {
 public:
  virtual ~Shell() = default;

  // ShellExecuteW(owner, verb, file, parameters, directory, show), made as
  // ShellExecuteExW with SEE_MASK_FLAG_NO_UI so that no error box waits; an
  // empty verb, parameters or directory text passes NULL. Returns what
  // ShellExecuteW returns (above 32 on success).
  virtual std::intptr_t ShellExecute(WindowId owner, const Text& verb, const Text& file,
                                     const Text& parameters, const Text& directory, int show) = 0;
  // ShellExecuteExW with a SHELLEXECUTEINFOW of its own size, the mask, no
  // owner window, no directory, and the verb, file, parameters (empty passes
  // NULL) and show state. True on success; otherwise *last_error is the
  // thread's last error after the call.
  virtual bool ShellExecuteEx(std::uint32_t mask, const Text& verb, const Text& file,
                              const Text& parameters, int show, std::uint32_t* last_error) = 0;

  // ShellExecuteExW with the mask, no window and no directory. False when the
  // call fails; on success *process is the started process, when the mask
  // holds SEE_MASK_NOCLOSEPROCESS and the shell handed one back, else 0.
  virtual bool ExecuteForProcess(std::uint32_t mask, const Text& verb, const Text& file,
                                 const Text& parameters, int show, KernelHandle* process) = 0;
  // GetExitCodeProcess: false when the query fails; STILL_ACTIVE (259) while
  // the process runs.
  virtual bool GetExitCode(KernelHandle process, std::uint32_t* code) = 0;
  // MsgWaitForMultipleObjects(1, &process, FALSE, timeout, QS_ALLINPUT).
  // When messages arrived, every message then queued for the calling thread
  // is handled (PeekMessageW with PM_REMOVE, which also delivers messages
  // other threads send, TranslateMessage, DispatchMessageW) before it
  // returns kMessagesHandled. Otherwise kProcessEnded, kWaitTimeout or
  // kWaitFailed.
  virtual std::uint32_t MsgWaitForProcess(KernelHandle process, std::uint32_t timeout_ms) = 0;
  // CloseHandle of a process or token handle.
  virtual void CloseHandle(KernelHandle handle) = 0;

  // FindWindowW(class, NULL): 0 when there is none.
  virtual WindowId FindWindow(const Text& class_name) = 0;
  virtual bool IsWindow(WindowId window) = 0;
  // GetWindowThreadProcessId: the owning process id, 0 on failure.
  virtual std::uint32_t WindowProcessId(WindowId window) = 0;
  // OpenProcess(access, FALSE, id): 0 on failure.
  virtual KernelHandle OpenProcess(std::uint32_t access, std::uint32_t process_id) = 0;
  // OpenProcessToken: 0 on failure.
  virtual KernelHandle OpenProcessToken(KernelHandle process, std::uint32_t access) = 0;
  // GetTokenInformation(TokenElevationType) of a token opened with
  // TOKEN_QUERY (1 default, 2 full, 3 limited); 0 when it cannot be read
  // (before Vista).
  virtual std::uint32_t TokenElevationKind(KernelHandle token) = 0;
  // DuplicateTokenEx(MAXIMUM_ALLOWED, no attributes, SecurityImpersonation,
  // TokenPrimary): 0 on failure.
  virtual KernelHandle DuplicatePrimaryToken(KernelHandle token) = 0;
  // advapi32's CreateProcessWithTokenW, looked up at run time (it is missing
  // before Vista): logon flags 0, the command line in a writable buffer, no
  // application name, environment or directory, a zeroed STARTUPINFOW. The
  // new process's handles are closed at once. False when the function is
  // missing or the call fails.
  virtual bool CreateProcessWithToken(KernelHandle token, const Text& command_line) = 0;

  // Has the desktop's shell, in Explorer's own process, run the file:
  // IShellWindows (CLSCTX_LOCAL_SERVER)::FindWindowSW for the desktop with
  // its dispatch, the top-level browser's active IShellView, its background
  // IDispatch as IShellFolderViewDual, get_Application as IShellDispatch2,
  // and its ShellExecute(file, parameters or empty, no directory, verb,
  // show). Every interface is released before it returns. COM must be
  // initialised by the caller. The HRESULT of the step that failed (E_FAIL
  // where no desktop window is registered), else of ShellExecute.
  virtual std::int32_t ExecuteInDesktopShell(const Text& verb, const Text& file,
                                             const Text& parameters, int show) = 0;
};

// Owns a process or token handle.
using KernelObject = Owner<Shell, KernelHandle, &Shell::CloseHandle>;

}  // namespace ombrix::platform
