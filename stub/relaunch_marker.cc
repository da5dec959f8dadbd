#include "stub/relaunch_marker.h"

#include "core/context.h"

namespace ombrix {

namespace {

// No option starts with two dashes, and the option loop passes over
// anything that does not start with a slash.
constexpr char16_t kMarker[] = u"--ombrix-elevated-copy";

}  // namespace

Text RelaunchMarker(const Context&) { return Text(kMarker); }

void TakeRelaunchMarker(Context& ctx) {
  std::vector<Text>& args = ctx.Arguments;
  if (args.size() < 2 || args[1] != kMarker) return;
  args.erase(args.begin() + 1);
  ctx.Relaunch.ElevatedCopy = true;
}

}  // namespace ombrix
