// The running process through kernel32 and the C runtime.
#pragma once

#include <vector>

#include "platform/process.h"
#include "platform/win32/scoped_handle.h"

namespace ombrix::platform::win32 {

class Win32Process final : public Process {
 public:
  bool CreateOwnedMutex(const Text& name, std::uint32_t* last_error) override;
  std::uint32_t LastError() override;

 protected:
  void EndProcess(std::uint32_t code) override;

 private:
  // Mutexes held for the rest of the process: their ownership marks the run.
  std::vector<ScopedHandle> owned_mutexes_;
};

}  // namespace ombrix::platform::win32
