#include "tools/ombrix-tag/temporary_cleanup.h"

#ifndef _WIN32
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#endif

namespace ombrix::tagtool {

#ifdef _WIN32
// The console's Ctrl-C ends the process with the file still open, and Windows
// removes no open file; the temporary name stays visible as such.
void InstallTemporaryCleanup() {}
void ArmTemporaryCleanup(const std::filesystem::path&) {}
void DisarmTemporaryCleanup() {}
#else
namespace {

// Only what a signal handler may touch: a fixed buffer and a flag.
char temporary_path[PATH_MAX];
volatile sig_atomic_t armed = 0;

void RemoveTemporaryAndEnd(int signal_number) {
  // A name that could not go stays visible as a temporary one; a handler can
  // do no more.
  if (armed) (void)unlink(temporary_path);
  // The handler was reset to the default on entry (SA_RESETHAND) and the
  // signal is not blocked (SA_NODEFER), so this ends the run.
  (void)raise(signal_number);
}

}  // namespace

void InstallTemporaryCleanup() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, nullptr);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction previous {};
    if (sigaction(signal_number, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction cleanup {};
    cleanup.sa_handler = RemoveTemporaryAndEnd;
    cleanup.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&cleanup.sa_mask);
    sigaction(signal_number, &cleanup, nullptr);
  }
}

void ArmTemporaryCleanup(const std::filesystem::path& temporary) {
  armed = 0;
  const std::string& path = temporary.native();
  if (path.size() >= sizeof temporary_path) return;  // longer than any path open() takes
  std::memcpy(temporary_path, path.c_str(), path.size() + 1);
  armed = 1;
}

void DisarmTemporaryCleanup() { armed = 0; }
#endif

}  // namespace ombrix::tagtool
