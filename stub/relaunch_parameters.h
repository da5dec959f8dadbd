// The parameters the elevated copy of the stub is started with.
#pragma once

#include <vector>

#include "platform/text.h"

namespace ombrix {

// Every argument after the program path, each followed by one blank, quoted
// where needed so that the new process's command-line split gives back
// exactly these arguments: an empty argument, or one with a blank, a tab or
// a quotation mark, is enclosed in quotation marks, with its quotation marks
// and the backslashes before them (and before the closing mark) escaped by
// backslashes. Other arguments pass unchanged.
Text RelaunchParameters(const std::vector<Text>& arguments);

}  // namespace ombrix
