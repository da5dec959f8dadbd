// The real platform: one instance of each Windows capability, handed to the
// logic as one Platform.
#pragma once

#include "platform/platform.h"
#include "platform/win32/win32_com.h"
#include "platform/win32/win32_console.h"
#include "platform/win32/win32_dialogs.h"
#include "platform/win32/win32_files.h"
#include "platform/win32/win32_hidden_window.h"
#include "platform/win32/win32_installer.h"
#include "platform/win32/win32_library.h"
#include "platform/win32/win32_process.h"
#include "platform/win32/win32_registry.h"
#include "platform/win32/win32_resources.h"
#include "platform/win32/win32_security.h"
#include "platform/win32/win32_services.h"
#include "platform/win32/win32_sessions.h"
#include "platform/win32/win32_shell.h"
#include "platform/win32/win32_system.h"
#include "platform/win32/win32_task_scheduler.h"
#include "platform/win32/win32_ui.h"

namespace ombrix::platform::win32 {

class Win32Platform {
 public:
  Win32Platform() = default;
  Win32Platform(const Win32Platform&) = delete;
  Win32Platform& operator=(const Win32Platform&) = delete;

  Platform& platform() { return platform_; }

 private:
  Win32Registry registry_;
  Win32FileSystem files_;
  Win32Resources resources_;
  Win32Installer installer_;
  Win32System system_;
  Win32Process process_;
  Win32Ui ui_;
  Win32Console console_;
  Win32Security security_;
  Win32MachineIdModule library_;
  Win32Services services_;
  Win32Shell shell_;
  Win32Com com_;
  Win32TaskScheduler scheduler_;
  Win32Sessions sessions_;
  Win32HiddenWindows windows_;
  Win32Dialogs dialogs_;
  // Declared last: it refers to every capability above.
  Platform platform_{registry_, files_,     resources_, installer_, system_,   process_,
                     ui_,       console_,   security_,  library_,   services_, shell_,
                     com_,      scheduler_, sessions_,  windows_,   dialogs_};
};

}  // namespace ombrix::platform::win32
