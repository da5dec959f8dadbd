// What the stub's dialogs share in look and behaviour: fonts by the screen's
// dpi, the heading colour, and taking the foreground.
#pragma once

#include <cstdint>

#include "platform/dialogs.h"

namespace ombrix {

inline constexpr char16_t kDialogFontFace[] = u"Segoe UI";
inline constexpr int kHeadingPoints = 12;
inline constexpr int kBodyPoints = 8;
inline constexpr platform::Color kHeadingColor = platform::Rgb(0, 51, 154);

// The font height for a point size at `dpi` dots per inch: minus the upper
// integer of points x dpi / 72 (-16 and -11 for 12 and 8 points at 96 dpi).
std::int32_t FontHeightForPoints(int points, int dpi);

// A "Segoe UI" font of that point size for the dpi of `window`'s screen.
platform::GdiObject CreateDialogFont(platform::Dialogs& dialogs, platform::DialogWindow& dialog,
                                     platform::WindowId window, int points);

// Makes the dialog the foreground window. A dialog of another thread than
// the one in front may only take the foreground while that thread's input
// is attached to the dialog's thread, so the attachment lasts just that long.
void BringDialogToFront(platform::Dialogs& dialogs, platform::DialogWindow& dialog);

}  // namespace ombrix
