#include "platform/fake/fake_shell.h"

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

bool FakeShell::ShellExecuteEx(const Text& verb, const Text& file, const Text& parameters, int show,
                               std::uint32_t* last_error) {
  extended_executions.push_back({0, verb, file, parameters, {}, show});
  *last_error = 0;
  if (!extended_errors.empty()) {
    *last_error = extended_errors.front();
    extended_errors.pop_front();
  }
  return *last_error == 0;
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

bool FakeShell::ExecuteForProcess(const Text& verb, const Text& file, const Text& parameters,
                                  int show, platform::KernelHandle* process) {
  process_executions.push_back({0, verb, file, parameters, Text(), show});
  *process = 0;
  auto it = programs_.find(Folded(file));
  if (it == programs_.end()) return false;
  if (!it->second.no_process) *process = Add(Kind::kProcess, it->first);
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

platform::KernelHandle FakeShell::DuplicatePrimaryToken(platform::KernelHandle token) {
  auto it = handles_.find(token);
  if (fail_duplicate_token || it == handles_.end() || it->second.kind != Kind::kToken) return 0;
  return Add(Kind::kPrimaryToken);
}

bool FakeShell::CreateProcessWithToken(platform::KernelHandle token, const Text& command_line) {
  if (!has_create_process_with_token) return false;
  token_launches.push_back({token, command_line});
  return !fail_create_process_with_token && IsDuplicatedToken(token);
}

}  // namespace ombrix::fake
