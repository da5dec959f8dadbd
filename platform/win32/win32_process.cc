#include "platform/win32/win32_process.h"

#include <cstdlib>

#include "platform/win32/wide_text.h"

namespace ombrix::platform::win32 {

void Win32Process::EndProcess(std::uint32_t code) {
  // exit() rather than ExitProcess: the runtime's termination handlers run.
  std::exit(static_cast<int>(code));
}

bool Win32Process::CreateOwnedMutex(const Text& name, std::uint32_t* last_error) {
  HANDLE mutex = ::CreateMutexW(nullptr, TRUE, Wide(name));
  // Read at once: ERROR_ALREADY_EXISTS after a successful call is the answer.
  *last_error = ::GetLastError();
  if (mutex == nullptr) return false;
  owned_mutexes_.push_back(mutex);
  return true;
}

std::uint32_t Win32Process::LastError() { return ::GetLastError(); }

}  // namespace ombrix::platform::win32
