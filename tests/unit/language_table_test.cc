#include "ui/language_table.h"

#include <gtest/gtest.h>

#include "ombrix/build_settings.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace ombrix {
namespace {

constexpr TextId kAllTextIds[] = {
    TextId::Title,
    TextId::LanguageLabel,
    TextId::Next,
    TextId::Retry,
    TextId::Cancel,
    TextId::CustomInstallation,
    TextId::Welcome,
    TextId::Recommendation,
    TextId::OtherVersionInstalled,
    TextId::SameVersionInstalled,
    TextId::NewerVersionInstalled,
    TextId::OtherSetupPending,
    TextId::AutoRemovalNotice,
    TextId::CancelConfirmation,
    TextId::ReturnToPrevious,
    TextId::ProductName2010,
    TextId::ProductName2011,
    TextId::ConfirmInstallation,
    TextId::UacRetryHint,
    TextId::AdminRightsRequired,
    TextId::StartingSoon,
};
static_assert(std::size(kAllTextIds) == kTextIdCount);

// Texts one language ships borrowed from another.
struct Borrowed {
  const char16_t* tag;
  const char16_t* lender;
  std::vector<TextId> ids;
};

const std::vector<Borrowed>& BorrowedTexts() {
  static const std::vector<Borrowed> borrowed = {
      {u"da-DK",
       u"de-DE",
       {TextId::Title, TextId::Welcome, TextId::AutoRemovalNotice, TextId::CancelConfirmation,
        TextId::ReturnToPrevious, TextId::ConfirmInstallation, TextId::UacRetryHint,
        TextId::AdminRightsRequired, TextId::StartingSoon}},
      {u"zh-TW", u"zh-CN", {TextId::Next, TextId::Cancel}},
      {u"zh-TW",
       u"de-DE",
       {TextId::ConfirmInstallation, TextId::UacRetryHint, TextId::AdminRightsRequired,
        TextId::StartingSoon}},
      {u"es-ES", u"pt-BR", {TextId::LanguageLabel, TextId::Retry, TextId::Cancel}},
  };
  return borrowed;
}

bool IsBorrowed(TextView tag, TextId id) {
  for (const auto& b : BorrowedTexts()) {
    if (tag == b.tag && std::find(b.ids.begin(), b.ids.end(), id) != b.ids.end()) {
      return true;
    }
  }
  return false;
}

std::size_t CountOf(TextView text, TextView part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != TextView::npos; at = text.find(part, at + part.size())) {
    ++count;
  }
  return count;
}

std::string Name(TextView tag, TextId id) {
  return Utf8FromText(tag) + " text " + std::to_string(static_cast<std::size_t>(id));
}

// The fifteen records, in table order, each found again by its tag.
TEST(LanguageTableTest, RecordsInTableOrder) {
  struct Row {
    const char16_t* tag;
    const char16_t* native_name;
    std::int32_t flag;
    const char16_t* short_code;
  } rows[] = {
      {u"da-DK", u"Dansk", 205, u"da"},    {u"de-DE", u"Deutsch", 207, u"ge"},
      {u"en-GB", u"English", 215, u"us"},  {u"en-US", u"English", 216, u"us"},
      {u"es-ES", u"Español", 214, u"sp"},  {u"fr-FR", u"Français", 206, u"fr"},
      {u"it-IT", u"Italiano", 208, u"it"}, {u"ja-JP", u"日本語", 209, u"jp"},
      {u"ko-KR", u"한국어", 210, u"ko"},   {u"nl-NL", u"Nederlands", 211, u"nl"},
      {u"pl-PL", u"Polski", 212, u"pl"},   {u"pt-BR", u"Português", 203, u"pb"},
      {u"ru-RU", u"Русский", 213, u"ru"},  {u"zh-CN", u"中文", 204, u"zh"},
      {u"zh-TW", u"繁體中文", 217, u"zt"},
  };
  static_assert(std::size(rows) == kLanguageCount);
  for (std::size_t i = 0; i < kLanguageCount; ++i) {
    const LanguageRecord& record = LanguageRecordAt(i);
    SCOPED_TRACE(Utf8FromText(rows[i].tag));
    EXPECT_EQ(TextView(record.Tag), rows[i].tag);
    EXPECT_EQ(TextView(record.NativeName), rows[i].native_name);
    EXPECT_EQ(record.FlagBitmap, rows[i].flag);
    EXPECT_EQ(TextView(record.ShortCode), rows[i].short_code);
    EXPECT_EQ(FindLanguageIndex(rows[i].tag), i);
  }
  EXPECT_EQ(FindLanguageIndex(u"DE-DE"), std::nullopt);
  EXPECT_EQ(FindLanguageIndex(u"de-DE "), std::nullopt);
}

// The build refuses packs and orders the pack codes by its own copy of the
// table: it must be this one.
TEST(LanguageTableTest, BuildChecksPacksAgainstThisTable) {
  for (std::size_t i = 0; i < kLanguageCount; ++i) {
    EXPECT_EQ(TextView(LanguageRecordAt(i).Tag), settings::kBuildLanguageTags[i]) << i;
  }
}

// Every id has a text for every tag, with exactly the placeholders its
// callers fill and no other conversion.
TEST(LanguageTableTest, EveryTextPresentWithItsPlaceholders) {
  auto placeholders = [](TextId id) -> std::size_t {
    switch (id) {
      case TextId::OtherVersionInstalled:
        return 5;
      case TextId::NewerVersionInstalled:
        return 3;
      case TextId::SameVersionInstalled:
        return 2;
      case TextId::OtherSetupPending:
      case TextId::ReturnToPrevious:
        return 1;
      default:
        return 0;
    }
  };
  for (std::size_t i = 0; i < kLanguageCount; ++i) {
    const TextView tag = LanguageRecordAt(i).Tag;
    for (TextId id : kAllTextIds) {
      const TextView text = LocalizedText(id, tag);
      EXPECT_FALSE(text.empty()) << Name(tag, id);
      EXPECT_EQ(CountOf(text, u"%s"), placeholders(id)) << Name(tag, id);
      EXPECT_EQ(CountOf(text, u"%"), placeholders(id)) << Name(tag, id);
    }
  }
}

// The English texts word for word; en-GB speaks exactly the same.
TEST(LanguageTableTest, EnglishTexts) {
  struct Row {
    TextId id;
    const char16_t* text;
  } rows[] = {
      {TextId::Title, u"Ombrix Kelvane 2012 Installation"},
      {TextId::LanguageLabel, u"Language:"},
      {TextId::Next, u"Next"},
      {TextId::Retry, u"Retry"},
      {TextId::Cancel, u"Cancel"},
      {TextId::CustomInstallation, u"Custom installation"},
      {TextId::Welcome, u"Welcome to the installation of Ombrix Kelvane 2012"},
      {TextId::Recommendation,
       u"Before installation, we recommend that you save all files and close all programs."},
      {TextId::OtherVersionInstalled,
       u"%s version %s is already installed. You must remove the existing version before you "
       u"install %s version %s.\r\n\r\nWould you like to uninstall the existing version of %s?"},
      {TextId::SameVersionInstalled,
       u"%s is already installed.\r\n\r\nWould you like to uninstall %s now?"},
      {TextId::NewerVersionInstalled,
       u"%s version %s cannot be installed because a more recent version of %s is already "
       u"installed."},
      {TextId::OtherSetupPending,
       u"You cannot install %s because the installation of another Ombrix product is not "
       u"completed yet. You need to restart your computer to complete the installation.\r\n\r\n"
       u"Would you like to restart your computer now?"},
      {TextId::AutoRemovalNotice,
       u"Your currently installed version of Ombrix Kelvane will be automatically removed."},
      {TextId::CancelConfirmation,
       u"Are you sure you want to cancel the installation of Ombrix Kelvane 2012?"},
      {TextId::ReturnToPrevious,
       u"You can easily return to %s at a later stage by reinstalling it.\nOmbrix Kelvane 2012 "
       u"includes all the functions of the previous version plus some additional brand new "
       u"functions."},
      {TextId::ProductName2010, u"Ombrix Kelvane 2010"},
      {TextId::ProductName2011, u"Ombrix Kelvane 2011"},
      {TextId::ConfirmInstallation, u"Confirm the installation of Ombrix Kelvane 2012"},
      {TextId::UacRetryHint,
       u"Click \"Retry\" and confirm the User Account Control query with \"Yes\" to install "
       u"Ombrix Kelvane 2012."},
      {TextId::AdminRightsRequired,
       u"You need administrator rights to install Ombrix Kelvane 2012.\r\n\r\nPlease log on with "
       u"a user account that has Administrator permissions, or contact your administrator."},
      {TextId::StartingSoon,
       u"The installation of Ombrix Kelvane 2012 will start in a few seconds..."},
  };
  static_assert(std::size(rows) == kTextIdCount);
  for (const auto& row : rows) {
    EXPECT_EQ(LocalizedText(row.id, u"en-US"), row.text) << Name(u"en-US", row.id);
    EXPECT_EQ(LocalizedText(row.id, u"en-GB"), row.text) << Name(u"en-GB", row.id);
  }
}

// Each language's caption, blanks and hyphens exactly as shipped.
TEST(LanguageTableTest, Titles) {
  struct Row {
    const char16_t* tag;
    const char16_t* title;
  } rows[] = {
      {u"de-DE", u"Ombrix Kelvane 2012-Installation"},
      {u"da-DK", u"Ombrix Kelvane 2012-Installation"},
      {u"en-GB", u"Ombrix Kelvane 2012 Installation"},
      {u"en-US", u"Ombrix Kelvane 2012 Installation"},
      {u"es-ES", u"Instalación deOmbrix Kelvane 2012"},
      {u"fr-FR", u"Installation de Ombrix Kelvane 2012"},
      {u"it-IT", u"Installa Ombrix Kelvane 2012"},
      {u"ja-JP", u"Ombrix Kelvane 2012  インストール"},
      {u"ko-KR", u"Ombrix Kelvane 2012 설치"},
      {u"nl-NL", u"Ombrix Kelvane 2012- Installatie"},
      {u"pl-PL", u"Instalacja programu Ombrix Kelvane 2012"},
      {u"pt-BR", u"Ombrix Kelvane 2012-Instalação"},
      {u"ru-RU", u"Установка Ombrix Kelvane 2012"},
      {u"zh-CN", u"安装 Ombrix Kelvane 2012"},
      {u"zh-TW", u"Ombrix Kelvane 2012 安裝"},
  };
  static_assert(std::size(rows) == kLanguageCount);
  for (const auto& row : rows) {
    EXPECT_EQ(LocalizedText(TextId::Title, row.tag), row.title) << Utf8FromText(row.tag);
  }
}

// Borrowed texts equal the lender's; every other text of a translated
// language is its own (not English, not the lender's), except the two
// product names, which are the same everywhere.
TEST(LanguageTableTest, BorrowedAndOwnTexts) {
  for (const auto& b : BorrowedTexts()) {
    for (TextId id : b.ids) {
      EXPECT_EQ(LocalizedText(id, b.tag), LocalizedText(id, b.lender)) << Name(b.tag, id);
    }
  }
  EXPECT_EQ(LocalizedText(TextId::LanguageLabel, u"es-ES"), u"Idioma:");
  EXPECT_EQ(LocalizedText(TextId::Retry, u"es-ES"), u"Repetir");
  EXPECT_EQ(LocalizedText(TextId::Cancel, u"es-ES"), u"Cancelar");

  for (std::size_t i = 0; i < kLanguageCount; ++i) {
    const TextView tag = LanguageRecordAt(i).Tag;
    EXPECT_EQ(LocalizedText(TextId::ProductName2010, tag), u"Ombrix Kelvane 2010");
    EXPECT_EQ(LocalizedText(TextId::ProductName2011, tag), u"Ombrix Kelvane 2011");
    if (tag == u"en-GB" || tag == u"en-US") {
      continue;
    }
    for (TextId id : kAllTextIds) {
      if (id == TextId::ProductName2010 || id == TextId::ProductName2011 || IsBorrowed(tag, id)) {
        continue;
      }
      const TextView text = LocalizedText(id, tag);
      EXPECT_NE(text, LocalizedText(id, u"en-US")) << Name(tag, id);
      for (const auto& b : BorrowedTexts()) {
        if (tag == b.tag) {
          EXPECT_NE(text, LocalizedText(id, b.lender)) << Name(tag, id);
        }
      }
    }
  }
}

// The typographic details of single languages: French no-break spaces, the
// Brazilian "\r\n\n", the Chinese full-width colon; paragraphs elsewhere are
// "\r\n\r\n", and the return paragraph is joined by a line feed alone.
TEST(LanguageTableTest, LanguagePeculiarities) {
  for (TextId id : kAllTextIds) {
    const TextView text = LocalizedText(id, u"fr-FR");
    const bool question = id == TextId::OtherVersionInstalled || id == TextId::SameVersionInstalled;
    EXPECT_EQ(CountOf(text, u"\u00A0"), question ? 1u : 0u) << Name(u"fr-FR", id);
    if (question) {
      EXPECT_EQ(text.substr(text.size() - 2), u"\u00A0?") << Name(u"fr-FR", id);
    }
  }
  EXPECT_EQ(LocalizedText(TextId::LanguageLabel, u"zh-CN").back(), u'\uFF1A');
  EXPECT_EQ(LocalizedText(TextId::LanguageLabel, u"zh-TW").back(), u':');

  for (std::size_t i = 0; i < kLanguageCount; ++i) {
    const TextView tag = LanguageRecordAt(i).Tag;
    const TextView back = LocalizedText(TextId::ReturnToPrevious, tag);
    EXPECT_EQ(CountOf(back, u"\n"), 1u) << Name(tag, TextId::ReturnToPrevious);
    EXPECT_EQ(CountOf(back, u"\r"), 0u) << Name(tag, TextId::ReturnToPrevious);
    for (TextId id : {TextId::OtherVersionInstalled, TextId::SameVersionInstalled,
                      TextId::OtherSetupPending, TextId::AdminRightsRequired}) {
      const TextView text = LocalizedText(id, tag);
      if (tag == u"pt-BR" && id == TextId::AdminRightsRequired) {
        EXPECT_EQ(CountOf(text, u"\r\n\n"), 1u);
        EXPECT_EQ(CountOf(text, u"\r"), 1u);
        continue;
      }
      EXPECT_EQ(CountOf(text, u"\r\n\r\n"), 1u) << Name(tag, id);
      EXPECT_EQ(CountOf(text, u"\n"), 2u) << Name(tag, id);
    }
  }
}

// Lookups compare tags exactly: another spelling finds no text.
TEST(LanguageTableTest, LookupNeedsTheExactTag) {
  EXPECT_EQ(LocalizedText(TextId::Title, u"en-us"), u"");
  EXPECT_EQ(LocalizedText(TextId::Title, u""), u"");
  EXPECT_EQ(LocalizedText(TextId::Title, u"en"), u"");
}

// Short codes come from the exact tag; anything else is "us".
TEST(LanguageTableTest, ShortLanguageCode) {
  struct Case {
    const char16_t* tag;
    const char16_t* code;
  } cases[] = {
      {u"de-DE", u"ge"}, {u"pt-BR", u"pb"}, {u"zh-TW", u"zt"}, {u"es-ES", u"sp"},
      {u"ja-JP", u"jp"}, {u"da-DK", u"da"}, {u"en-GB", u"us"}, {u"silent", u"us"},
      {u"", u"us"},      {u"en", u"us"},    {u"EN-US", u"us"}, {u"de-de", u"us"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShortLanguageCode(c.tag), c.code) << Utf8FromText(c.tag);
  }
}

}  // namespace
}  // namespace ombrix
