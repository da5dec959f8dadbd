// Drawing objects the stub's dialogs keep once made, to the end of the process.
#pragma once

#include "platform/dialogs.h"

namespace ombrix {

struct DialogObjects {
  // The common control classes of every dialog, registered before the first.
  bool ClassesRegistered = false;
  // The face of the dialogs' own fonts, chosen once: null until then.
  const char16_t* FontFace = nullptr;
  // The removal notice frame of the welcome dialog.
  platform::GdiObject NoticeBrush = 0;
  platform::GdiObject NoticePen = 0;
  // The elevation retry dialog's heading and body fonts.
  platform::GdiObject RetryHeadingFont = 0;
  platform::GdiObject RetryBodyFont = 0;
};

}  // namespace ombrix
