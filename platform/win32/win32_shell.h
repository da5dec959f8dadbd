// The shell, window lookups, process and token handles through shell32,
// user32, kernel32 and advapi32.
#pragma once

#include "platform/shell.h"

namespace ombrix::platform::win32 {

class Win32Shell final : public Shell {
 public:
  std::intptr_t ShellExecute(WindowId owner, const Text& verb, const Text& file,
                             const Text& parameters, const Text& directory, int show) override;
  bool ShellExecuteEx(std::uint32_t mask, const Text& verb, const Text& file,
                      const Text& parameters, int show, std::uint32_t* last_error) override;
  bool ExecuteForProcess(std::uint32_t mask, const Text& verb, const Text& file,
                         const Text& parameters, int show, KernelHandle* process) override;
  bool GetExitCode(KernelHandle process, std::uint32_t* code) override;
  std::uint32_t MsgWaitForProcess(KernelHandle process, std::uint32_t timeout_ms) override;
  void CloseHandle(KernelHandle handle) override;
  WindowId FindWindow(const Text& class_name) override;
  bool IsWindow(WindowId window) override;
  std::uint32_t WindowProcessId(WindowId window) override;
  KernelHandle OpenProcess(std::uint32_t access, std::uint32_t process_id) override;
  KernelHandle OpenProcessToken(KernelHandle process, std::uint32_t access) override;
  std::uint32_t TokenElevationKind(KernelHandle token) override;
  KernelHandle DuplicatePrimaryToken(KernelHandle token) override;
  bool CreateProcessWithToken(KernelHandle token, const Text& command_line) override;
  std::int32_t ExecuteInDesktopShell(const Text& verb, const Text& file, const Text& parameters,
                                     int show) override;
};

}  // namespace ombrix::platform::win32
