// Borrowing the console of the program that started the stub, for the few
// messages a windowed program writes there.
#pragma once

#include "platform/text.h"

namespace ombrix {

struct Context;

// Attaches to the parent's console and writes a line feed to it; false when
// there is no console to write to.
bool AttachParentConsole(const Context& ctx);
// Detaches and presses Enter once, so the waiting command prompt shows again.
void ReleaseParentConsole(const Context& ctx);
void WriteConsole(const Context& ctx, const Text& text);

}  // namespace ombrix
