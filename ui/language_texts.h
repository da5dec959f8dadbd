// The translation data behind LocalizedText, kept apart from the lookup.
#pragma once

#include <array>

#include "ui/language_table.h"

namespace ombrix {

// One text per TextId, in TextId order.
using LanguageTexts = std::array<const char16_t*, kTextIdCount>;

// The texts of each language, in language-table order. A declaration: its
// definition in language_texts.cc is constant-initialised.
// NOLINTNEXTLINE(bugprone-dynamic-static-initializers)
extern const std::array<const LanguageTexts*, kLanguageCount> kTextsByLanguage;

}  // namespace ombrix
