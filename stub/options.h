// Reading the run options from the command line.
#pragma once

#include <vector>

#include "core/setup_options.h"
#include "platform/text.h"

namespace ombrix {

struct Context;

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
