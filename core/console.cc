#include "core/console.h"

#include "core/context.h"
#include "platform/error_codes.h"

namespace ombrix {

namespace {
// AttachConsole's documented answer for a process that already has a console
// (a windowed program started from a terminal under Wine): writing works.
constexpr std::uint32_t kAlreadyAttached = platform::error::kAccessDenied;
}  // namespace

bool AttachParentConsole(const Context& ctx) {
  const std::uint32_t error = ctx.os.console.AttachParent();
  if (error != 0 && error != kAlreadyAttached) return false;
  if (!ctx.os.console.ReopenStandardOutput()) return false;
  ctx.os.console.Write(u"\n");
  return true;
}

void ReleaseParentConsole(const Context& ctx) {
  ctx.os.console.Detach();
  ctx.os.ui.SendKey(platform::kVirtualKeyReturn, false);
  ctx.os.ui.SendKey(platform::kVirtualKeyReturn, true);
}

void WriteConsole(const Context& ctx, const Text& text) { ctx.os.console.Write(text); }

}  // namespace ombrix
