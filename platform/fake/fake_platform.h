// Every fake capability in one place, wired into a platform::Platform.
#pragma once

#include "platform/fake/fake_com.h"
#include "platform/fake/fake_dialogs.h"
#include "platform/fake/fake_files.h"
#include "platform/fake/fake_hidden_window.h"
#include "platform/fake/fake_installer.h"
#include "platform/fake/fake_library.h"
#include "platform/fake/fake_process.h"
#include "platform/fake/fake_registry.h"
#include "platform/fake/fake_resources.h"
#include "platform/fake/fake_services.h"
#include "platform/fake/fake_sessions.h"
#include "platform/fake/fake_shell.h"
#include "platform/fake/fake_system.h"
#include "platform/fake/fake_task_scheduler.h"
#include "platform/fake/guarded_platform.h"
#include "platform/fake/seam_monitor.h"
#include "platform/platform.h"

namespace ombrix::fake {

class FakePlatform {
 public:
  FakePlatform() = default;
  FakePlatform(const FakePlatform&) = delete;
  FakePlatform& operator=(const FakePlatform&) = delete;
  // Whatever the logic took through platform() and never gave back is
  // reported here, once everything that held it (a Context) is gone.
  ~FakePlatform() {
    if (const std::string report = seam.Report(); !report.empty()) ReportLeaks(report);
  }

  // Counts, fails and keeps the ledger of every call made through platform().
  SeamMonitor seam;

  FakeRegistry registry;
  FakeFileSystem files;
  FakeResources resources;
  FakeInstaller installer{files};
  FakeSystem system;
  FakeProcess process;
  FakeUi ui;
  FakeConsole console;
  FakeSecurity security;
  FakeMachineIdModule library;
  FakeServices services{system};
  FakeCom com;
  FakeShell shell{seam, com};
  FakeTaskScheduler scheduler{com};
  FakeSessions sessions;
  FakeHiddenWindows windows;
  FakeDialogs dialogs;

  // The fakes as the logic reaches them: through the seam monitor.
  platform::Platform& platform() { return guarded_.platform(); }

  // A 64-bit Windows on x64 running the 32-bit stub (WoW64); before any set-up.
  void Use64BitWindows() {
    registry.Use64BitWindows();
    system.native_architecture = 9;  // PROCESSOR_ARCHITECTURE_AMD64
  }

 private:
  platform::Platform fakes_{registry, files,     resources, installer, system,   process,
                            ui,       console,   security,  library,   services, shell,
                            com,      scheduler, sessions,  windows,   dialogs};
  GuardedPlatform guarded_{fakes_, seam};
};

}  // namespace ombrix::fake
