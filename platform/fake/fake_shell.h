// Records every shell execution and answers with the results tests queue;
// programs the helper-run can start, the desktop's window and process, and
// token handles that tests can count. A failed ShellExecuteEx without
// SEE_MASK_FLAG_NO_UI shows the shell's own box, as Windows does, and waits
// for an answer that never comes: the run ends by the seam's call limit.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <vector>

#include "platform/fake/fake_com.h"
#include "platform/fake/seam_monitor.h"
#include "platform/shell.h"

namespace ombrix::fake {

class FakeShell : public platform::Shell {
 public:
  // The box waits on the monitor's clock of calls; the desktop shell's
  // objects need an apartment.
  FakeShell(SeamMonitor& monitor, const FakeCom& com) : monitor_(monitor), com_(com) {}

  struct Execution {
    platform::WindowId owner = 0;
    Text verb;
    Text file;
    Text parameters;
    Text directory;
    int show = 0;
    std::uint32_t mask = 0;  // the ShellExecuteEx calls'
  };

  // Answers in order; once used up every call answers 33, as Wine's shell
  // does for a link.
  std::deque<std::intptr_t> results;
  std::vector<Execution> executions;

  // ShellExecuteEx: its requests (owner and directory always empty) and the
  // last error of each answer in order, 0 for success; once used up every
  // call succeeds.
  std::deque<std::uint32_t> extended_errors;
  std::vector<Execution> extended_executions;

  bool ShellExecuteEx(std::uint32_t mask, const Text& verb, const Text& file,
                      const Text& parameters, int show, std::uint32_t* last_error) override;
  // The files whose failed execution put up the shell's box.
  std::vector<Text> error_boxes;
  // A program ExecuteForProcess can start, by path (case-blind).
  struct Program {
    std::uint32_t exit_code = 0;
    // Exit-code queries that still answer STILL_ACTIVE.
    std::uint32_t active_queries = 0;
    // The shell succeeds without handing back a process.
    bool no_process = false;
    // Messages it sends the stub's windows with SendMessage (a broadcast)
    // before it can end: until each is handled by a pumping wait, it runs.
    std::uint32_t broadcasts = 0;
  };
  void AddProgram(const Text& path, Program program);
  std::vector<Execution> process_executions;  // every ExecuteForProcess call
  bool fail_exit_code_query = false;
  // The broadcasts MsgWaitForProcess handled, and its calls' timeouts.
  std::uint32_t messages_handled = 0;
  std::vector<std::uint32_t> pumping_waits;

  // The desktop: windows by class, the process that owns each, and whether it
  // still exists.
  std::map<Text, platform::WindowId> windows;
  std::map<platform::WindowId, std::uint32_t> window_processes;
  std::set<platform::WindowId> destroyed_windows;
  // Processes OpenProcess can open, and what their tokens allow.
  std::set<std::uint32_t> processes;
  bool fail_open_token = false;
  // What the desktop process's token reads: Explorer runs with the user's
  // filtered token where the stub's is elevated.
  std::uint32_t desktop_token_elevation = 3;  // TokenElevationTypeLimited
  bool fail_duplicate_token = false;
  struct OpenCall {
    std::uint32_t access;
    std::uint32_t process_id;
  };
  std::vector<OpenCall> process_opens;
  std::vector<std::uint32_t> token_opens;  // access of every OpenProcessToken

  // CreateProcessWithTokenW: present unless a test removes it (before Vista).
  bool has_create_process_with_token = true;
  bool fail_create_process_with_token = false;
  struct TokenLaunch {
    platform::KernelHandle token;
    Text command_line;
    bool primary;  // the token was one DuplicatePrimaryToken made
  };
  std::vector<TokenLaunch> token_launches;

  // ExecuteInDesktopShell: what Explorer's process was asked to run. Its
  // objects answer while the "Progman" window exists, in an apartment; its
  // ShellExecute then answers in order, with S_OK once these are used up.
  std::vector<Execution> desktop_shell_executions;
  std::deque<std::int32_t> desktop_shell_results;
  std::int32_t ExecuteInDesktopShell(const Text& verb, const Text& file, const Text& parameters,
                                     int show) override;

  // Handles handed out and not yet closed, and whether one is a primary
  // token made by DuplicatePrimaryToken.
  std::size_t OpenHandleCount() const { return handles_.size(); }
  bool IsDuplicatedToken(platform::KernelHandle handle) const;

  std::intptr_t ShellExecute(platform::WindowId owner, const Text& verb, const Text& file,
                             const Text& parameters, const Text& directory, int show) override;
  bool ExecuteForProcess(std::uint32_t mask, const Text& verb, const Text& file,
                         const Text& parameters, int show,
                         platform::KernelHandle* process) override;
  bool GetExitCode(platform::KernelHandle process, std::uint32_t* code) override;
  // A process still running ends within the wait (its remaining exit-code
  // queries are used up), once its broadcasts are handled, one a call.
  std::uint32_t MsgWaitForProcess(platform::KernelHandle process,
                                  std::uint32_t timeout_ms) override;
  void CloseHandle(platform::KernelHandle handle) override;
  platform::WindowId FindWindow(const Text& class_name) override;
  bool IsWindow(platform::WindowId window) override;
  std::uint32_t WindowProcessId(platform::WindowId window) override;
  platform::KernelHandle OpenProcess(std::uint32_t access, std::uint32_t process_id) override;
  platform::KernelHandle OpenProcessToken(platform::KernelHandle process,
                                          std::uint32_t access) override;
  std::uint32_t TokenElevationKind(platform::KernelHandle token) override;
  platform::KernelHandle DuplicatePrimaryToken(platform::KernelHandle token) override;
  bool CreateProcessWithToken(platform::KernelHandle token, const Text& command_line) override;

 private:
  enum class Kind { kProcess, kToken, kPrimaryToken };
  struct Handle {
    Kind kind;
    Text program;  // processes: the program's key
  };
  platform::KernelHandle Add(Kind kind, Text program = Text());
  // A failure's end: at once with the flag, else the box that nobody answers
  // (a declined elevation prompt shows none).
  void Failed(std::uint32_t mask, std::uint32_t error, const Text& file);

  SeamMonitor& monitor_;
  const FakeCom& com_;
  std::map<Text, Program> programs_;  // lower-case path -> program
  std::map<platform::KernelHandle, Handle> handles_;
  platform::KernelHandle next_handle_ = 0x700;
};

}  // namespace ombrix::fake
