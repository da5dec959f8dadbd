// The languages the stub speaks and every text its own dialogs and message
// boxes show, one per text id and language. Constant data for the whole run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/text.h"

namespace ombrix {

struct LanguageRecord {
  // ll-CC, e.g. u"de-DE".
  char16_t Tag[6];
  // The language's own name, shown in the language drop-down.
  const char16_t* NativeName;
  // Bitmap resource of the flag beside the name (16 x 14, 24 bits per pixel).
  std::int32_t FlagBitmap;
  // Two letters handed to the partner toolbar's installer; not always the
  // tag's language part (German is "ge", Brazilian Portuguese "pb").
  char16_t ShortCode[4];
};

// Texts that contain "%s" are formatted with FormatText; the arguments are
// passed in the same order for every language.
enum class TextId : std::size_t {
  Title,
  LanguageLabel,
  Next,
  Retry,
  Cancel,
  CustomInstallation,
  Welcome,
  Recommendation,
  // product name, installed version, product name, this version, product name
  OtherVersionInstalled,
  // product name, product name
  SameVersionInstalled,
  // product name, this version, product name
  NewerVersionInstalled,
  // product name
  OtherSetupPending,
  AutoRemovalNotice,
  CancelConfirmation,
  // ProductName2010 or ProductName2011
  ReturnToPrevious,
  ProductName2010,
  ProductName2011,
  ConfirmInstallation,
  UacRetryHint,
  AdminRightsRequired,
  StartingSoon,
};

inline constexpr std::size_t kTextIdCount = static_cast<std::size_t>(TextId::StartingSoon) + 1;
inline constexpr std::size_t kLanguageCount = 15;

// The record at an index below kLanguageCount; the rest of the stub keeps
// languages by this index.
const LanguageRecord& LanguageRecordAt(std::size_t index);

// The index of the record whose tag equals `tag` exactly (case-sensitive).
std::optional<std::size_t> FindLanguageIndex(TextView tag);

// The text of `id` for the language with exactly this tag; valid for the
// life of the process. A tag outside the table gives an empty text.
TextView LocalizedText(TextId id, TextView tag);

// The short code of the record whose tag equals `tag` exactly; "us" for any
// other tag (the installation's tag is the word "silent" in silent runs).
TextView ShortLanguageCode(TextView tag);

}  // namespace ombrix
