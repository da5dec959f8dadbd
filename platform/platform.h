// Everything the logic reaches of Windows, one interface per capability.
// The entry point hands the real ones in; tests hand in fakes.
#pragma once

#include "platform/com.h"
#include "platform/console.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/hidden_window.h"
#include "platform/installer.h"
#include "platform/library.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/resources.h"
#include "platform/security.h"
#include "platform/services.h"
#include "platform/sessions.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "platform/task_scheduler.h"
#include "platform/ui.h"

namespace ombrix::platform {

struct Platform {
  Registry& registry;
  FileSystem& files;
  Resources& resources;
  Installer& installer;
  System& system;
  Process& process;
  Ui& ui;
  Console& console;
  Security& security;
  MachineIdModule& library;
  Services& services;
  Shell& shell;
  Com& com;
  TaskScheduler& scheduler;
  Sessions& sessions;
  HiddenWindows& windows;
  Dialogs& dialogs;
};

}  // namespace ombrix::platform
