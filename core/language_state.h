// The languages the stub can offer and the choices made in its dialogs.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/text.h"

namespace ombrix {

struct LanguageState {
  bool PacksScanned = false;
  // Language-table indices of the carried packs, in resource-name order,
  // with the packs' resource names beside them.
  std::vector<int> AvailableLanguages;
  std::vector<Text> PackResourceNames;
  // The tag the small dialogs speak.
  Text DialogLanguage;
  // Kept for the welcome dialog's removal notice.
  std::int32_t DialogConfigureAction = 0;
  // Ticked "Custom installation" when the user pressed Next.
  bool CustomInstallation = false;
};

}  // namespace ombrix
