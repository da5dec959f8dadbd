// Start-up reading of the affiliate tag of the running executable.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/text.h"

namespace ombrix {

struct Context;

// The code of the fatal report for a malformed tag.
inline constexpr std::int32_t kMalformedTagCode = -1;

// Fills ctx.Affiliate and, when the tag names TB_ID, the toolbar mode from the
// executable's own tag. Without a readable tag it shows the warning of the
// failed step and keeps the defaults; a malformed tag ends the process through
// ReportFatal with kMalformedTagCode. Where its own file cannot be opened,
// the tag its first process handed on (ctx.Relaunch) stands in for it.
void extract_aidconfig(Context& ctx);

// The tag text bytes of the file at `path`, without their terminator, when
// it has a tag of at most `most_bytes`; shows nothing.
std::optional<std::vector<std::uint8_t>> ReadTagText(const Context& ctx, const Text& path,
                                                     std::size_t most_bytes);

// The warning box for a missing tag: the thread's last error (taken first,
// before anything can change it) and the file name, under the step's caption.
void ShowNoAidConfigWarning(const Context& ctx, const Text& caption, const Text& file_name);

}  // namespace ombrix
