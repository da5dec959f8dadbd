// Borrowing the console of the program that started the stub, for the few
// messages a windowed program answers there.
#pragma once

#include "platform/text.h"

namespace ombrix {

struct Context;

// Where one console answer goes.
struct ParentConsole {
  enum class Sink {
    kNone,            // no console: the answer is not given
    kConsole,         // the console's screen, as wide text
    kStandardOutput,  // the file, pipe or device the parent redirected to, as UTF-8
  };
  Sink sink = Sink::kNone;
  // The stub attached itself to its parent's console (rather than finding
  // one of its own), so it detaches again and gives the prompt back.
  bool attached = false;

  bool available() const { return sink != Sink::kNone; }
};

// Attaches to the parent's console and writes a line feed where the answer
// goes; not available when there is no console to answer on.
ParentConsole AttachParentConsole(const Context& ctx);
// Each line feed goes out as CR LF, as a text-mode stream writes it.
void WriteConsole(const Context& ctx, const ParentConsole& console, TextView text);
// Detaches from a console the stub attached to; where the answer went to its
// screen, presses Enter in its input first, so that a waiting command prompt
// shows again. Nothing is typed anywhere else.
void ReleaseParentConsole(const Context& ctx, const ParentConsole& console);

}  // namespace ombrix
