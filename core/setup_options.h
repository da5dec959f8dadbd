// The run options of the command line.
#pragma once

#include <vector>

#include "platform/text.h"

namespace ombrix {

// The parsed options; written once at start-up, only read afterwards. A text
// flag holds "1" when its option was given and is empty otherwise.
struct SetupOptions {
  bool WebInstaller = false;
  bool WebInstallerAdmin = false;
  bool WebInstallerNoDialog = false;
  Text Silent;
  Text ReducedUi;
  Text NoUi;
  std::vector<Text> Languages;
  Text BasePackageLog;
  Text LanguagePackLog;
  Text BasePackageProperties;
  Text LanguagePackProperties;

  // Interactive unless one of /silent, /reducedui, /noui was given.
  bool Unattended() const { return !Silent.empty() || !ReducedUi.empty() || !NoUi.empty(); }
};

}  // namespace ombrix
