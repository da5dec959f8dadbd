// How far the user got through the base package's dialogs and what became of
// the toolbar offer, read from the installer's log after the installation.
#pragma once

#include <functional>

#include "platform/files.h"
#include "platform/text.h"

namespace ombrix {

struct Context;

// The longest piece of a log line looked at in one go; longer lines are
// taken in several pieces.
inline constexpr std::size_t kLogPieceLength = 998;

// Calls `piece` for each line of the open log, in pieces of at most
// kLogPieceLength characters. A log that starts with a UTF-16 byte-order mark
// or holds zero bytes in its first block is read as UTF-16 (little-endian),
// any other as 8-bit text.
void ForEachLogPiece(platform::File& log, const std::function<void(TextView)>& piece);

// Takes the name between the first ": " and the next "." of a piece and
// notes it as the last package dialog or the toolbar outcome.
void NoteLogPiece(Context& ctx, TextView piece);

// LastInstallerDialog-ToolbarMode-ToolbarOutcome, e.g. "70-1-3".
Text ToolbarRecordText(const Context& ctx);

// Reads the log at `log_path` (what can be read of it) and writes the record
// as "tbar" into the session's existing key. Never fails the installation.
void RecordToolbarResult(Context& ctx, const Text& log_path);

}  // namespace ombrix
