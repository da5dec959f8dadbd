#include "core/console.h"

#include "core/context.h"
#include "platform/console.h"
#include "platform/error_codes.h"

namespace ombrix {

namespace {

// AttachConsole's documented answer for a process that already has a console
// (a windowed program started from a terminal under Wine): writing works.
constexpr std::uint32_t kAlreadyAttached = platform::error::kAccessDenied;

// A standard output that is there and is not a console: a redirection the
// answer follows, to a file, a pipe or NUL.
bool OutputRedirected(const Context& ctx) {
  return ctx.os.console.StandardOutputType() != platform::file_type::kUnknown &&
         !ctx.os.console.StandardOutputIsConsole();
}

Text WithCrLf(TextView text) {
  Text out;
  out.reserve(text.size() + 4);
  for (char16_t c : text) {
    if (c == u'\n') out += u'\r';
    out += c;
  }
  return out;
}

bool Write(const Context& ctx, ParentConsole::Sink sink, TextView text) {
  const Text lines = WithCrLf(text);
  if (sink == ParentConsole::Sink::kStandardOutput) {
    return ctx.os.console.WriteStandardOutput(Utf8BytesFromText(lines)) == 0;
  }
  return ctx.os.console.WriteConsoleText(lines) == 0;
}

}  // namespace

ParentConsole AttachParentConsole(const Context& ctx) {
  const std::uint32_t error = ctx.os.console.AttachParent();
  if (error != 0 && error != kAlreadyAttached) return {};
  ParentConsole console;
  console.attached = error == 0;
  console.sink =
      OutputRedirected(ctx) ? ParentConsole::Sink::kStandardOutput : ParentConsole::Sink::kConsole;
  if (!Write(ctx, console.sink, u"\n")) {
    // Nowhere to answer after all: leave the console as it was found.
    if (console.attached) ctx.os.console.Detach();
    return {};
  }
  return console;
}

void WriteConsole(const Context& ctx, const ParentConsole& console, TextView text) {
  if (console.available()) Write(ctx, console.sink, text);
}

void ReleaseParentConsole(const Context& ctx, const ParentConsole& console) {
  if (!console.attached) return;
  if (console.sink == ParentConsole::Sink::kConsole) {
    ctx.os.console.WriteConsoleKey(platform::kVirtualKeyReturn, u'\r');
  }
  ctx.os.console.Detach();
}

}  // namespace ombrix
