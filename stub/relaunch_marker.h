// The argument by which the elevated copy knows it is one. It goes before
// the user's arguments and is taken off again before anything reads them.
#pragma once

#include "platform/text.h"

namespace ombrix {

struct Context;

// The marker argument the relaunch puts first.
Text RelaunchMarker(const Context& ctx);

// Takes the marker off the front of ctx.Arguments and notes in
// ctx.Relaunch what it says; an argument anywhere else is the user's.
void TakeRelaunchMarker(Context& ctx);

}  // namespace ombrix
