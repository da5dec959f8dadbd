// The argument by which the elevated copy knows it is one, with what its
// first process hands on. It goes before the user's arguments and is taken
// off again before anything reads them.
#pragma once

#include "core/relaunch_state.h"
#include "platform/text.h"

namespace ombrix {

struct Context;

// The marker argument the relaunch puts first: the marker alone, or with the
// facts behind it in hexadecimal digits, so that it needs no quotes.
Text RelaunchMarker(const HandedOnFacts& facts);

// Takes the marker off the front of ctx.Arguments and notes in ctx.Relaunch
// what it says; an argument anywhere else is the user's. A fact that does
// not read back whole is left out.
void TakeRelaunchMarker(Context& ctx);

}  // namespace ombrix
