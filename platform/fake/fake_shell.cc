#include "platform/fake/fake_shell.h"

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

}  // namespace ombrix::fake
