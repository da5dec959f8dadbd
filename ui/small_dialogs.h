// The two small dialogs around the elevated relaunch.
#pragma once

namespace ombrix {

struct Context;

// The dialog shown after the User Account Control prompt was declined: 4
// for Retry, -1 for Cancel (also Escape, the close box, or a dialog that
// could not be created). Sets DialogLanguage.
int ShowUacRetryDialog(Context& ctx);

// The notice before the elevated relaunch of a web-started installation:
// closes itself after three seconds or on Enter and returns 1; -1 when it
// could not be created. Escape and the close box do nothing. Sets
// DialogLanguage.
int ShowStartingDialog(Context& ctx);

}  // namespace ombrix
