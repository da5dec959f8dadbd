// The run options of the command line.
#pragma once

#include <vector>

#include "platform/text.h"

namespace ombrix {

struct Context;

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

namespace ombrix {

// Notes the web-installer mode when the only argument names one, compared
// exactly (before any case folding).
void ReadWebInstallerMode(Context& ctx);

// The option loop over ctx.Arguments: fills ctx.Options and the affiliate and
// toolbar values the options override. May end the process (a console
// request, or a fatal report for "/cid" or "/cidflags" without a value).
void ParseOptions(Context& ctx);

// Splits a "/language" value at ";": every ";" ends an entry (possibly
// empty); the text after the last one is an entry only when not empty.
std::vector<Text> SplitLanguageList(const Text& value);

}  // namespace ombrix
