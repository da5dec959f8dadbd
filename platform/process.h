// The running process: its end, its mutex, its last error.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "platform/text.h"

namespace ombrix::platform {

class Process {
 public:
  virtual ~Process() = default;

  // Ends the process through the runtime's normal exit path.
  [[noreturn]] void Exit(std::uint32_t code) {
    EndProcess(code);
    std::abort();  // EndProcess never returns
  }
  // CreateMutexW(NULL, TRUE, name), never closed. Returns false when the call
  // failed; *last_error is the thread's last error after the call.
  virtual bool CreateOwnedMutex(const Text& name, std::uint32_t* last_error) = 0;
  // GetLastError of the calling thread.
  virtual std::uint32_t LastError() = 0;

 protected:
  virtual void EndProcess(std::uint32_t code) = 0;
};

}  // namespace ombrix::platform
