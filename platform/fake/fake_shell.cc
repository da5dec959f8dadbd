#include "platform/fake/fake_shell.h"

#include "platform/error_codes.h"
#include "platform/fake/fake_util.h"

namespace ombrix::fake {

std::intptr_t FakeShell::ShellExecute(platform::WindowId owner, const Text& verb, const Text& file,
                                      const Text& parameters, const Text& directory, int show) {
  executions.push_back({owner, verb, file, parameters, directory, show});
  if (results.empty()) return 33;
  const std::intptr_t result = results.front();
  results.pop_front();
  return result;
}

bool FakeShell::ShellExecuteEx(std::uint32_t mask, const Text& verb, const Text& file,
                               const Text& parameters, int show, std::uint32_t* last_error) {
  extended_executions.push_back({0, verb, file, parameters, {}, show, mask});
  *last_error = 0;
  if (!extended_errors.empty()) {
    *last_error = extended_errors.front();
    extended_errors.pop_front();
  }
  if (*last_error != 0) Failed(mask, *last_error, file);
  return *last_error == 0;
}

void FakeShell::Failed(std::uint32_t mask, std::uint32_t error, const Text& file) {
  if ((mask & platform::shell::kMaskFlagNoUi) != 0 || error == platform::error::kCancelled) return;
  error_boxes.push_back(file);
  // Bounded even when the monitor sets no limit or has already run away.
  for (std::size_t i = 0; i <= SeamMonitor::kDefaultCallLimit; ++i) {
    monitor_.Count("Shell: the shell's error box, waiting for an answer");
  }
  throw Runaway("Shell: the shell's error box, never answered");
}

void FakeShell::AddProgram(const Text& path, Program program) { programs_[Folded(path)] = program; }

bool FakeShell::IsDuplicatedToken(platform::KernelHandle handle) const {
  auto it = handles_.find(handle);
  return it != handles_.end() && it->second.kind == Kind::kPrimaryToken;
}

platform::KernelHandle FakeShell::Add(Kind kind, Text program) {
  const platform::KernelHandle handle = next_handle_;
  next_handle_ += 4;
  handles_[handle] = {kind, std::move(program)};
  return handle;
}

bool FakeShell::ExecuteForProcess(std::uint32_t mask, const Text& verb, const Text& file,
                                  const Text& parameters, int show,
                                  platform::KernelHandle* process) {
  process_executions.push_back({0, verb, file, parameters, Text(), show, mask});
  *process = 0;
  auto it = programs_.find(Folded(file));
  if (it == programs_.end()) {
    Failed(mask, platform::error::kFileNotFound, file);
    return false;
  }
  if (!it->second.no_process && (mask & platform::shell::kMaskNoCloseProcess) != 0) {
    *process = Add(Kind::kProcess, it->first);
  }
  return true;
}

bool FakeShell::GetExitCode(platform::KernelHandle process, std::uint32_t* code) {
  auto it = handles_.find(process);
  if (fail_exit_code_query || it == handles_.end() || it->second.kind != Kind::kProcess) {
    return false;
  }
  Program& program = programs_[it->second.program];
  if (program.broadcasts > 0) {
    *code = platform::shell::kStillActive;
  } else if (program.active_queries > 0) {
    --program.active_queries;
    *code = platform::shell::kStillActive;
  } else {
    *code = program.exit_code;
  }
  return true;
}

std::uint32_t FakeShell::MsgWaitForProcess(platform::KernelHandle process,
                                           std::uint32_t timeout_ms) {
  pumping_waits.push_back(timeout_ms);
  auto it = handles_.find(process);
  if (it == handles_.end() || it->second.kind != Kind::kProcess) {
    return platform::shell::kWaitFailed;
  }
  Program& program = programs_[it->second.program];
  if (program.broadcasts > 0) {
    --program.broadcasts;
    ++messages_handled;
    return platform::shell::kMessagesHandled;
  }
  program.active_queries = 0;
  return platform::shell::kProcessEnded;
}

void FakeShell::CloseHandle(platform::KernelHandle handle) { handles_.erase(handle); }

platform::WindowId FakeShell::FindWindow(const Text& class_name) {
  auto it = windows.find(class_name);
  return it == windows.end() ? 0 : it->second;
}

bool FakeShell::IsWindow(platform::WindowId window) {
  if (window == 0 || destroyed_windows.count(window) != 0) return false;
  for (const auto& [name, id] : windows) {
    if (id == window) return true;
  }
  return false;
}

std::uint32_t FakeShell::WindowProcessId(platform::WindowId window) {
  auto it = window_processes.find(window);
  return it == window_processes.end() ? 0 : it->second;
}

platform::KernelHandle FakeShell::OpenProcess(std::uint32_t access, std::uint32_t process_id) {
  process_opens.push_back({access, process_id});
  if (processes.count(process_id) == 0) return 0;
  return Add(Kind::kProcess);
}

platform::KernelHandle FakeShell::OpenProcessToken(platform::KernelHandle process,
                                                   std::uint32_t access) {
  token_opens.push_back(access);
  if (fail_open_token || handles_.count(process) == 0) return 0;
  return Add(Kind::kToken);
}

std::uint32_t FakeShell::TokenElevationKind(platform::KernelHandle token) {
  auto it = handles_.find(token);
  if (it == handles_.end() || it->second.kind == Kind::kProcess) return 0;
  return desktop_token_elevation;
}

platform::KernelHandle FakeShell::DuplicatePrimaryToken(platform::KernelHandle token) {
  auto it = handles_.find(token);
  if (fail_duplicate_token || it == handles_.end() || it->second.kind != Kind::kToken) return 0;
  return Add(Kind::kPrimaryToken);
}

bool FakeShell::CreateProcessWithToken(platform::KernelHandle token, const Text& command_line) {
  if (!has_create_process_with_token) return false;
  token_launches.push_back({token, command_line, IsDuplicatedToken(token)});
  return !fail_create_process_with_token && IsDuplicatedToken(token);
}

std::int32_t FakeShell::ExecuteInDesktopShell(const Text& verb, const Text& file,
                                              const Text& parameters, int show) {
  if (com_.ApartmentDepth() == 0) return platform::hresult::kCoENotInitialized;
  if (!IsWindow(FindWindow(u"Progman"))) return platform::hresult::kEFail;
  desktop_shell_executions.push_back({0, verb, file, parameters, Text(), show});
  if (desktop_shell_results.empty()) return 0;
  const std::int32_t result = desktop_shell_results.front();
  desktop_shell_results.pop_front();
  return result;
}

}  // namespace ombrix::fake
