// Every capability of the seam wrapped once: each call asks the SeamMonitor
// whether it fails (and fails as the Windows call does), and what it hands
// out or takes back is entered in the monitor's ledger. The fakes behind stay
// unaware of both.
#pragma once

#include <memory>

#include "platform/fake/seam_monitor.h"
#include "platform/platform.h"

namespace ombrix::fake {

// The wrapped capabilities, wired into a platform::Platform.
class GuardedPlatform {
 public:
  GuardedPlatform(platform::Platform& inner, SeamMonitor& monitor);
  GuardedPlatform(const GuardedPlatform&) = delete;
  GuardedPlatform& operator=(const GuardedPlatform&) = delete;
  ~GuardedPlatform();

  platform::Platform& platform();

 private:
  struct Capabilities;
  std::unique_ptr<Capabilities> capabilities_;
};

}  // namespace ombrix::fake
