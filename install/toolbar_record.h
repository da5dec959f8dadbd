// How far the user got through the base package's dialogs and what became of
// the toolbar offer, read from the installer's log after the installation.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"

namespace ombrix {

struct Context;

// The longest piece of a log line looked at in one go; longer lines are
// taken in several pieces.
inline constexpr std::size_t kLogPieceLength = 998;

// An installer log as it stood before an installation: its size, and a
// digest of each of its 256-byte chunks, which tell a log appended to from
// one rewritten in place or cut meanwhile.
struct LogStart {
  std::uint64_t size = 0;
  std::vector<std::uint32_t> chunks;
};

// The log at `log_path` as it stands before an installation that appends
// to it (Windows Installer appends to a /logbp log); empty when there is
// none or it cannot be read.
LogStart NoteLogStart(const Context& ctx, const Text& log_path);

// Calls `piece` for each line of the open log, in pieces of at most
// kLogPieceLength characters, from the character at byte `from` up to the
// one at byte `to` (what comes before is read and passed over). A log that starts with a UTF-16
// byte-order mark or holds zero bytes in its first block is read as UTF-16
// (little-endian), any other as 8-bit text.
void ForEachLogPiece(platform::File& log, const std::function<void(TextView)>& piece,
                     std::uint64_t from = 0, std::uint64_t to = ~std::uint64_t{0});

// Takes the name between the first ": " and the next "." of a piece and
// notes it as the last package dialog or the toolbar outcome.
void NoteLogPiece(Context& ctx, TextView piece);

// LastInstallerDialog-ToolbarMode-ToolbarOutcome, e.g. "70-1-3".
Text ToolbarRecordText(const Context& ctx);

// Reads what this run's installation wrote to the log at `log_path` (what
// can be read of it) and writes the record as "tbar" into the session's
// existing key: what follows `start` when the log was appended to (as
// Windows Installer does); when it was rewritten from the start without
// being cut (Wine's installer ignores the append) or cut meanwhile, the
// chunks that changed and what follows `start`. Never fails the
// installation.
void RecordToolbarResult(Context& ctx, const Text& log_path, const LogStart& start);

}  // namespace ombrix
