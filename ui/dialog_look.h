// What the stub's dialogs share in look and behaviour: the classes they
// need, fonts by the screen's dpi, the heading colour, and taking the
// foreground.
#pragma once

#include <cstdint>

#include "core/dialog_objects.h"
#include "platform/dialogs.h"

namespace ombrix {

inline constexpr char16_t kDialogFontFace[] = u"Segoe UI";
// Where "Segoe UI" is missing (a stock XP): the dialog face, which the
// system links to its East Asian fonts, so that every script draws.
inline constexpr char16_t kFallbackFontFace[] = u"MS Shell Dlg 2";
inline constexpr int kHeadingPoints = 12;
inline constexpr int kBodyPoints = 8;
inline constexpr platform::Color kHeadingColor = platform::Rgb(0, 51, 154);

// The font height for a point size at `dpi` dots per inch: minus the upper
// integer of points x dpi / 72 (-16 and -11 for 12 and 8 points at 96 dpi).
std::int32_t FontHeightForPoints(int points, int dpi);

// Runs the template modally. The common control classes of all the stub's
// dialogs (the language list, the progress bar) are registered once before
// the first, as a dialog's controls exist from its creation on.
std::intptr_t RunStubDialog(platform::Dialogs& dialogs, DialogObjects& objects, int template_id,
                            platform::DialogController& controller);

// A font of that point size for the dpi of `window`'s screen, in every
// script's character set: "Segoe UI" where installed, else the dialog face.
platform::GdiObject CreateDialogFont(platform::Dialogs& dialogs, DialogObjects& objects,
                                     platform::DialogWindow& dialog, platform::WindowId window,
                                     int points);

// WM_SETFONT with a font that was made; without one the control keeps the
// dialog's font, so its text still draws.
void SetMadeFont(platform::DialogWindow& dialog, platform::WindowId window,
                 platform::GdiObject font);

// Makes the dialog the foreground window. A dialog of another thread than
// the one in front may only take the foreground while that thread's input
// is attached to the dialog's thread, so the attachment lasts just that long.
void BringDialogToFront(platform::Dialogs& dialogs, platform::DialogWindow& dialog);

}  // namespace ombrix
