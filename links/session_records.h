// The install session's facts in the registry: one key per session
// identifier (the affiliate id), and the current-session mark in the
// product's versioned key while and after the base package installs.
#pragma once

#include "platform/system.h"
#include "platform/text.h"

namespace ombrix {

struct Context;

// "SOFTWARE\Ombrix\Kelvane\SIDData\" followed by the affiliate id.
Text SessionDataKey(const Context& ctx);

// "SOFTWARE\Ombrix\Kelvane\" with the running executable's major file version
// and ".0" ("...\12.0"), or the bare key when it has no version resource.
Text ProductVersionKey(const Context& ctx);

// "2012-03-05 09:04:07": the year unpadded, everything else two digits.
Text SessionTimeText(const platform::SystemTime& time);

// Writes "SID", "Install", "Download" and "Flags" into the session's key
// under HKEY_LOCAL_MACHINE, all four or none: a write that fails deletes
// the four again. Without rights nothing is written.
void RecordSession(const Context& ctx);

// Sets "CurSID" to the affiliate id in the product's versioned key.
void MarkCurrentSession(const Context& ctx);

// Deletes "CurSID" from the product's versioned key.
void ClearCurrentSession(const Context& ctx);

}  // namespace ombrix
