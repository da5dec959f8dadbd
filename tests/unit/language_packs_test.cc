#include "ui/language_packs.h"

#include "core/exit_codes.h"
#include "core/failure.h"
#include "ombrix/build_settings.h"
#include "platform/error_codes.h"
#include "tests/unit/install_fixture.h"

namespace ombrix {
namespace {

class LanguagePacksTest : public InstallTest {
 protected:
  // Carries one pack per tag, its bytes being its resource name.
  void Carry(std::initializer_list<const char16_t*> names) {
    for (const char16_t* name : names) {
      const std::string bytes = Utf8FromText(name);
      fake.resources.Add(name, Bytes(bytes.begin(), bytes.end()));
    }
  }
  std::vector<Text> Tags() {
    FindLanguagePacks(ctx);
    std::vector<Text> tags;
    for (std::size_t i = 0; i < ctx.Languages.AvailableLanguages.size(); ++i) {
      tags.push_back(AvailableLanguageTag(ctx, i));
    }
    return tags;
  }
  // The resource names held by the extracted files, in order.
  std::vector<std::string> Contents(const std::vector<Text>& files) {
    std::vector<std::string> contents;
    for (const Text& file : files) {
      const Bytes data = fake.files.GetFile(file)->data;
      contents.emplace_back(data.begin(), data.end());
    }
    return contents;
  }
  void UserLanguage(const Text& language, const Text& country) {
    fake.system.ui_language = 0x0C09;
    fake.system.locales[0x0C09] = {language, country};
  }
};

// Which resource names yield a language, in name order.
TEST_F(LanguagePacksTest, FindLanguagePacks) {
  Carry({u"OBLANGPACK_EN_US", u"OBLANGPACK_EN_GB", u"OBLANGPACK_DE-DE", u"OBLANGPACK_FR_FRX",
         u"OBLANGPACK_XX_YY", u"oblangpack_it_IT", u"OBLANGPACK_ES_es", u"MSI", u"KEZ_TOOLBAR",
         u"OBLANGPACK_ZH_TW", u"OBLANGPACK_DA_DK", u"OBLANGPACK_NL_N"});
  EXPECT_EQ(Tags(), (std::vector<Text>{u"da-DK", u"de-DE", u"en-GB", u"en-US", u"zh-TW"}));
  EXPECT_EQ(ctx.Languages.PackResourceNames[1], u"OBLANGPACK_DE-DE");
  // Later calls do not scan again.
  Carry({u"OBLANGPACK_IT_IT"});
  EXPECT_EQ(Tags().size(), 5u);
}

// The preselection for each user language and set of carried packs.
TEST_F(LanguagePacksTest, DefaultLanguageIndex) {
  struct Case {
    std::vector<const char16_t*> packs;
    const char16_t* language;  // nullptr: the locale cannot be read
    const char16_t* country;
    const char16_t* preselected;
  } cases[] = {
      {{u"OBLANGPACK_EN_GB", u"OBLANGPACK_EN_US"}, u"en", u"AU", u"en-GB"},
      {{u"OBLANGPACK_EN_GB", u"OBLANGPACK_EN_US"}, u"en", u"US", u"en-US"},
      {{u"OBLANGPACK_DE_DE", u"OBLANGPACK_ES_ES"}, u"sv", u"SE", u"de-DE"},
      {{u"OBLANGPACK_ES_ES"}, u"de", u"AT", u"es-ES"},
      {{u"OBLANGPACK_DE_DE", u"OBLANGPACK_EN_US", u"OBLANGPACK_FR_FR"}, u"fr", u"CA", u"fr-FR"},
      {{u"OBLANGPACK_DE_DE", u"OBLANGPACK_EN_US", u"OBLANGPACK_FR_FR"}, nullptr, nullptr, u"en-US"},
      {{u"OBLANGPACK_DA_DK", u"OBLANGPACK_DE_DE"}, u"ja", u"JP", u"de-DE"},
      {{u"OBLANGPACK_DA_DK", u"OBLANGPACK_NL_NL"}, u"ja", u"JP", u"da-DK"},
      // All five characters count: "en-U" alone is not "en-US".
      {{u"OBLANGPACK_EN_GB", u"OBLANGPACK_EN_US"}, u"en", u"UM", u"en-GB"},
      // Only two characters count next: a three-letter language takes the
      // pack of the two-letter one it starts with.
      {{u"OBLANGPACK_EN_US", u"OBLANGPACK_KO_KR"}, u"kok", u"IN", u"ko-KR"},
  };
  for (const auto& c : cases) {
    test::FakeRun run;
    for (const char16_t* name : c.packs) run.fake.resources.Add(name, {1});
    run.fake.system.ui_language = 0x0C09;
    if (c.language) run.fake.system.locales[0x0C09] = {c.language, c.country};
    const int position = DefaultLanguageIndex(run.ctx);
    ASSERT_GE(position, 0);
    EXPECT_EQ(AvailableLanguageTag(run.ctx, static_cast<std::size_t>(position)), c.preselected)
        << Utf8FromText(c.language ? c.language : u"(none)");
  }
}

// Prefix matching as wcsncmp does it: a shorter text does not match a longer tag.
TEST_F(LanguagePacksTest, FindAvailableLanguage) {
  Carry({u"OBLANGPACK_EN_GB", u"OBLANGPACK_EN_US"});
  EXPECT_EQ(FindAvailableLanguage(ctx, u"en-US", 5), 1);
  EXPECT_EQ(FindAvailableLanguage(ctx, u"en-AU", 2), 0);
  EXPECT_EQ(FindAvailableLanguage(ctx, u"en", 5), -1);
  EXPECT_EQ(FindAvailableLanguage(ctx, u"", 2), -1);
  EXPECT_EQ(FindAvailableLanguage(ctx, u"EN-US", 5), -1);
}

// The user's language and country joined; each is read into 16 characters
// with its terminator, and either one longer leaves no tag.
TEST_F(LanguagePacksTest, UserUiLanguageTag) {
  const Text fifteen(15, u'x');
  struct Case {
    Text language, country, tag;
  } cases[] = {
      {u"de", u"AT", u"de-AT"},           {fifteen, u"AT", fifteen + u"-AT"},
      {u"de", fifteen, u"de-" + fifteen}, {fifteen + u"x", u"AT", u""},
      {u"de", fifteen + u"x", u""},
  };
  for (const auto& c : cases) {
    UserLanguage(c.language, c.country);
    EXPECT_EQ(UserUiLanguageTag(ctx), c.tag) << Utf8FromText(c.language + u"-" + c.country);
  }
}

// The "/language" entries and the packs they select, in selection order.
TEST_F(LanguagePacksTest, SelectRequestedLanguagePacks) {
  struct Case {
    std::vector<Text> requested;
    std::vector<std::string> selected;
  } cases[] = {
      {{}, {"OBLANGPACK_DE_DE", "OBLANGPACK_EN_US", "OBLANGPACK_ES_ES"}},
      {{u"es-ES"}, {"OBLANGPACK_ES_ES"}},
      {{u"es-ES", u"de-DE", u"es-ES"},
       {"OBLANGPACK_ES_ES", "OBLANGPACK_DE_DE", "OBLANGPACK_ES_ES"}},
      {{u"de-DE", u"all"}, {"OBLANGPACK_DE_DE", "OBLANGPACK_EN_US", "OBLANGPACK_ES_ES"}},
      {{u"all", u"de-DE"}, {"OBLANGPACK_DE_DE", "OBLANGPACK_EN_US", "OBLANGPACK_ES_ES"}},
  };
  for (const auto& c : cases) {
    test::FakeRun run;
    for (const char* name : {"OBLANGPACK_ES_ES", "OBLANGPACK_DE_DE", "OBLANGPACK_EN_US"}) {
      run.fake.resources.Add(TextFromAscii(name), Bytes(name, name + 16));
    }
    std::vector<std::string> contents;
    for (const Text& file : SelectRequestedLanguagePacks(run.ctx, c.requested)) {
      const Bytes data = run.fake.files.GetFile(file)->data;
      contents.emplace_back(data.begin(), data.end());
    }
    EXPECT_EQ(contents, c.selected) << c.requested.size();
  }
}

// An entry without a pack (case counts) ends the run with the console
// message, before anything is written; without a console, silently.
TEST_F(LanguagePacksTest, UnsupportedLanguageEndsTheRun) {
  Carry({u"OBLANGPACK_DE_DE"});
  fake.console.attach_error = 0;
  for (const std::vector<Text>& requested :
       {std::vector<Text>{u"de-DE", u"fr-FR"}, std::vector<Text>{u"de-de"}, {u""}}) {
    fake.console.written.clear();
    EXPECT_EQ(ExitOf([&] { SelectRequestedLanguagePacks(ctx, requested); }), exit_code::kDone);
    EXPECT_EQ(fake.console.written,
              u"\r\n\r\nSpecified Language \"" + requested.back() + u"\" is not supported!\r\n");
  }
  EXPECT_TRUE(fake.files.FilesIn(fake.files.temp_path).empty());
  EXPECT_EQ(fake.console.input_keys.size(), 3u);
  EXPECT_EQ(fake.console.detached, 3);

  // Without a console nothing is written, left or typed.
  fake.console.attach_error = platform::error::kInvalidHandle;
  fake.console.written.clear();
  EXPECT_EQ(ExitOf([&] { SelectRequestedLanguagePacks(ctx, {u"fr-FR"}); }), exit_code::kDone);
  EXPECT_EQ(fake.console.written, u"");
  EXPECT_EQ(fake.console.input_keys.size(), 3u);
  EXPECT_EQ(fake.console.detached, 3);
}

// No carried pack is fatal for every caller, console or not.
TEST_F(LanguagePacksTest, NoPackIsFatal) {
  Carry({u"OBLANGPACK_XX_XX"});
  EXPECT_EQ(ExitOf([&] { SelectRequestedLanguagePacks(ctx, {}); }), exit_code::Fatal(kEFail));
  EXPECT_EQ(ExitOf([&] { ListSupportedLanguages(ctx); }), exit_code::Fatal(kEFail));
  EXPECT_EQ(ExitOf([&] { ChooseLanguage(ctx, 1); }), exit_code::Fatal(kEFail));
  ASSERT_EQ(fake.ui.boxes.size(), 3u);
  EXPECT_EQ(fake.ui.boxes[0].text, u"No language pack found" + fake.system.messages[16389]);
}

// The dialog's answer: a cancel gives the first tag and ABORT, a position its pack.
TEST_F(LanguagePacksTest, LanguageChoiceFor) {
  Carry({u"OBLANGPACK_DE_DE", u"OBLANGPACK_ES_ES"});
  FindLanguagePacks(ctx);
  const LanguageChoice cancelled = LanguageChoiceFor(ctx, -1);
  EXPECT_EQ(cancelled.Tag, u"de-DE");
  EXPECT_EQ(cancelled.PackFile, kAbortMarker);
  EXPECT_TRUE(fake.files.FilesIn(fake.files.temp_path).empty());
  const LanguageChoice chosen = LanguageChoiceFor(ctx, 1);
  EXPECT_EQ(chosen.Tag, u"es-ES");
  EXPECT_EQ(Contents({chosen.PackFile}), std::vector<std::string>{"OBLANGPACK_ES_ES"});
  EXPECT_EQ(LanguageChoiceFor(ctx, 2).PackFile, kAbortMarker);
}

// "/supportedlang" writes the tags in pack order and ends with 0; without a
// console it does nothing.
TEST_F(LanguagePacksTest, ListSupportedLanguages) {
  Carry({u"OBLANGPACK_ES_ES", u"OBLANGPACK_DE_DE"});
  ListSupportedLanguages(ctx);
  EXPECT_EQ(fake.console.written, u"");
  fake.console.attach_error = platform::error::kAccessDenied;
  EXPECT_EQ(ExitOf([&] { ListSupportedLanguages(ctx); }), exit_code::kDone);
  EXPECT_EQ(fake.console.written, u"\r\n\r\nSupported languages:\r\n- de-DE\r\n- es-ES\r\n");
  // A console the stub had already is not its to leave or type into.
  EXPECT_TRUE(fake.console.input_keys.empty());
  EXPECT_EQ(fake.console.detached, 0);
}

// Installed packs are removed at the given level, which is restored afterwards.
TEST_F(LanguagePacksTest, RemoveLanguagePacks) {
  const auto& codes = settings::kLanguagePackProductCodes;
  fake.installer.Install(codes[1], {});
  fake::FakeInstaller::Product absent;
  absent.state = platform::msi::kStateAbsent;
  fake.installer.Install(codes[4], absent);
  fake.installer.Install(codes[14], {});
  RemoveLanguagePacks(ctx, platform::msi::kUiLevelNone);
  ASSERT_EQ(fake.installer.configures.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(fake.installer.configures[i].product_code, codes[i == 0 ? 1 : 14]);
    EXPECT_EQ(fake.installer.configures[i].install_level, 0);
    EXPECT_EQ(fake.installer.configures[i].install_state, platform::msi::kStateAbsent);
    EXPECT_EQ(fake.installer.configures[i].ui_level, platform::msi::kUiLevelNone);
  }
  EXPECT_EQ(fake.installer.ui_level, platform::msi::kUiLevelDefault);
}

}  // namespace
}  // namespace ombrix
