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

}  // namespace ombrix::fake
