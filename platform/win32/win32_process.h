// The running process through kernel32 and the C runtime.
#pragma once

#include <vector>

#include "platform/process.h"
#include "platform/win32/windows_api.h"

namespace ombrix::platform::win32 {

class Win32Process final : public Process {
 public:
  bool CreateOwnedMutex(const Text& name, std::uint32_t* last_error) override;
  std::uint32_t LastError() override;

 protected:
  void EndProcess(std::uint32_t code) override;

 private:
  // Mutexes held for the rest of the process: their ownership marks the run.
  // Deliberately raw and never closed, not even when this object goes: it
  // lives in wWinMain, and a run that returns would otherwise free the name
  // while the runtime's exit is still under way. Windows closes them when
  // the process ends.
  std::vector<HANDLE> owned_mutexes_;
};

}  // namespace ombrix::platform::win32
