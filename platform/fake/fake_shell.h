// Records every shell execution and answers with the results tests queue.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/shell.h"

namespace ombrix::fake {

class FakeShell : public platform::Shell {
 public:
  struct Execution {
    platform::WindowId owner = 0;
    Text verb;
    Text file;
    Text parameters;
    Text directory;
    int show = 0;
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

  bool ShellExecuteEx(const Text& verb, const Text& file, const Text& parameters, int show,
                      std::uint32_t* last_error) override;
  std::intptr_t ShellExecute(platform::WindowId owner, const Text& verb, const Text& file,
                             const Text& parameters, const Text& directory, int show) override;
};

}  // namespace ombrix::fake
