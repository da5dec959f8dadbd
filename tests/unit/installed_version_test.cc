#include "install/installed_version.h"

#include "core/exit_codes.h"
#include "core/failure.h"
#include "install/registry_string.h"
#include "ombrix/build_settings.h"
#include "platform/error_codes.h"
#include "platform/fake/fake_util.h"
#include "tests/unit/install_fixture.h"
#include "tests/unit/rewritten_registry.h"

namespace ombrix {
namespace {

using platform::RegRoot;

constexpr char16_t kOwnCode[] = u"{11111111-2222-3333-4444-555555555555}";
constexpr char16_t kCompatibleCode[] = u"{66666666-7777-8888-9999-AAAAAAAAAAAA}";
constexpr char16_t kCompatibilityKey[] = u"Software\\Ombrix\\Setup\\Compatibility\\1";
// Several table rows differ from this version by one step in a single field, so changing it means
// recomputing their expected actions.
constexpr std::uint16_t kPackage[4] = {12, 0, 1042, 7};

// The installed versions of the decision table against package 12.0.1042.7.
TEST(InstalledVersionTest, DecisionTable) {
  // Fields weigh from the left: 12.0.1041.900 is older because 1041 < 1042, and its revision 900
  // no longer counts. In 10.0.2000.1 the higher build does not help, as major 10 already decides.
  struct Case {
    std::uint16_t installed[4];
    std::int32_t action;
  } cases[] = {
      {{12, 0, 1042, 7}, kActionSameVersion},
      {{12, 0, 1041, 900}, kActionOlderSameGeneration},
      {{12, 0, 1042, 6}, kActionOlderSameGeneration},
      {{12, 0, 1043, 0}, kActionNewerInstalled},
      {{12, 0, 1042, 8}, kActionNewerInstalled},
      {{12, 1, 0, 0}, kActionNewerInstalled},
      {{13, 0, 0, 0}, kActionNewerInstalled},
      {{9, 5, 0, 0}, kActionEarlierGeneration},
      {{10, 0, 2000, 1}, kActionEarlierGeneration},
      {{11, 0, 0, 0}, kActionEarlierGeneration},
      // Below the 2010 generation only minor, build and revision are compared.
      {{8, 0, 1000, 0}, kActionOlderSameGeneration},
      {{8, 0, 1042, 7}, kActionNewerInstalled},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecideConfigureAction(c.installed, kPackage), c.action)
        << c.installed[0] << "." << c.installed[1] << "." << c.installed[2] << "."
        << c.installed[3];
  }
}

// Texts as wcstoul reads them, with the limits and the required dots.
TEST(InstalledVersionTest, ParseVersion) {
  struct Case {
    const char16_t* text;
    std::int32_t result;
    std::uint16_t version[4];
  } cases[] = {
      {u"12.0.1042.7", 0, {12, 0, 1042, 7}},
      {u"12.0.100", 0, {12, 0, 100, 0}},
      {u"12.0.100 beta", 0, {12, 0, 100, 0}},
      {u"12.0.100.5.9", 0, {12, 0, 100, 5}},
      {u" 12. +0.7", 0, {12, 0, 7, 0}},
      {u"12.0.", 0, {12, 0, 0, 0}},
      {u"12.0.5.", 0, {12, 0, 5, 0}},
      {u".0.1", 0, {0, 0, 1, 0}},
      {u"65535.65535.65535.65535", 0, {65535, 65535, 65535, 65535}},
      {u"-0.0.1", 0, {0, 0, 1, 0}},
      {u"\t12.0.1", 0, {12, 0, 1, 0}},
      {u"\r12.0.1", 0, {12, 0, 1, 0}},
      {u"\x08"
       u"12.0.1",
       kEFail,
       {}},
      {u"\x0E"
       u"12.0.1",
       kEFail,
       {}},
      {u"12.0", kEFail, {}},
      {u"12", kEFail, {}},
      {u"", kEFail, {}},
      {u"abc", kEFail, {}},
      {u" .0.1", kEFail, {}},
      {u"12.0.70000.1", kEFail, {}},
      {u"12.0.1.65536", kEFail, {}},
      {u"65536.0.1", kEFail, {}},
      {u"-1.0.1", kEFail, {}},
      {u"99999999999999999999.0.1", kEFail, {}},
      {u"12,0,1", kEFail, {}},
  };
  for (const auto& c : cases) {
    const Text text = c.text;
    std::uint16_t version[4] = {1, 1, 1, 1};
    ASSERT_EQ(ParseVersion(&text, version), c.result) << Utf8FromText(text);
    if (c.result == 0) {
      for (int i = 0; i < 4; ++i) EXPECT_EQ(version[i], c.version[i]) << Utf8FromText(text);
    }
  }
  std::uint16_t version[4];
  EXPECT_EQ(ParseVersion(nullptr, version), kEInvalidArg);
}

class ConfigureActionTest : public InstallTest {
 protected:
  // Registers a copy in the fake installer; the record of what the lookup found is the separate
  // ctx.Installed.
  void Installed(const Text& code, const Text& version) {
    fake::FakeInstaller::Product product;
    product.version_string = version;
    fake.installer.Install(code, product);
  }
  std::int32_t Decide(std::int32_t* action) {
    return GetRequiredMsiConfigureAction(ctx, kOwnCode, kPackage, action);
  }
};

// Nothing installed: action 1, the product's own code, no major version.
TEST_F(ConfigureActionTest, NotInstalled) {
  // Starts at a value that is no expected result, so the action must really be written.
  std::int32_t action = -1;
  EXPECT_EQ(Decide(&action), 0);
  EXPECT_EQ(action, kActionNotInstalled);
  EXPECT_EQ(ctx.Installed.InstalledMajorVersion, 0u);
  EXPECT_EQ(ctx.Installed.InstalledProductCode, kOwnCode);
}

// The own code reporting this very version; an unknown property counts as not installed.
TEST_F(ConfigureActionTest, OwnCodeAnswers) {
  Installed(kOwnCode, u"12.0.1042.7");
  std::int32_t action = 0;
  EXPECT_EQ(Decide(&action), 0);
  EXPECT_EQ(action, kActionSameVersion);
  EXPECT_EQ(ctx.Installed.InstalledMajorVersion, 12u);

  // The product stays registered but loses its version text, and no other code is installed to
  // answer instead.
  fake.installer.products[kOwnCode].version_string.reset();
  EXPECT_EQ(Decide(&action), 0);
  EXPECT_EQ(action, kActionNotInstalled);
}

// The compatibility entry names the installed copy's code.
TEST_F(ConfigureActionTest, CompatibilityEntry) {
  // The own code is left uninstalled, so the copy can only be reached through this entry. Its
  // build 900 is below 1042, hence the older action.
  fake.registry.SetString(RegRoot::LocalMachine, kCompatibilityKey, u"ProductCode",
                          kCompatibleCode);
  Installed(kCompatibleCode, u"12.0.900.1");
  std::int32_t action = 0;
  EXPECT_EQ(Decide(&action), 0);
  EXPECT_EQ(action, kActionOlderSameGeneration);
  EXPECT_EQ(ctx.Installed.InstalledProductCode, kCompatibleCode);
  EXPECT_EQ(fake.registry.OpenKeyCount(), 0u);
}

// An entry of another type is not read; the fallback codes decide.
TEST_F(ConfigureActionTest, CompatibilityEntryOfWrongTypeIsIgnored) {
  fake.registry.SetValue(RegRoot::LocalMachine, kCompatibilityKey, u"ProductCode",
                         platform::reg::kExpandSz, fake::BytesOf(kCompatibleCode, true));
  // Installed on purpose: had the entry been followed, the result would be
  // kActionOlderSameGeneration instead.
  Installed(kCompatibleCode, u"12.0.900.1");
  std::int32_t action = 0;
  EXPECT_EQ(Decide(&action), 0);
  EXPECT_EQ(action, kActionNotInstalled);
}

// Only fallback code 2 answers, with a 2011 version.
TEST_F(ConfigureActionTest, SecondFallbackCode) {
  Installed(settings::kFallbackProductCode2, u"10.0.3.4");
  std::int32_t action = 0;
  EXPECT_EQ(Decide(&action), 0);
  EXPECT_EQ(action, kActionEarlierGeneration);
  EXPECT_EQ(ctx.Installed.InstalledMajorVersion, kMajor2011);
  EXPECT_EQ(ctx.Installed.InstalledProductCode, settings::kFallbackProductCode2);
}

// Fallback code 1 alone is an installed earlier generation (2010), found under
// that code, although code 2 is unknown or has no version; when both answer,
// code 2 wins.
TEST_F(ConfigureActionTest, FirstFallbackCodeAloneCountsAsInstalled) {
  Installed(settings::kFallbackProductCode1, u"9.0.1.1");
  for (bool second_known : {false, true}) {
    if (second_known) fake.installer.Install(settings::kFallbackProductCode2, {});
    std::int32_t action = 0;
    EXPECT_EQ(Decide(&action), 0) << second_known;
    EXPECT_EQ(action, kActionEarlierGeneration) << second_known;
    EXPECT_EQ(ctx.Installed.InstalledMajorVersion, kMajor2010) << second_known;
    EXPECT_EQ(ctx.Installed.InstalledProductCode, settings::kFallbackProductCode1) << second_known;
  }

  Installed(settings::kFallbackProductCode2, u"10.0.3.4");
  Text version;
  EXPECT_EQ(QueryInstalledVersion(ctx, kOwnCode, &version), 0u);
  EXPECT_EQ(version, u"10.0.3.4");
  EXPECT_EQ(ctx.Installed.InstalledProductCode, settings::kFallbackProductCode2);
}

// The version text is read into 32 characters with its terminator: one of
// 31 is read, one character more does not fit, and the product counts as
// not installed.
TEST_F(ConfigureActionTest, VersionTextOfThirtyOneCharactersAtMost) {
  const struct {
    std::size_t zeros;  // before the revision's 7
    std::int32_t action;
  } cases[] = {{20, kActionSameVersion}, {21, kActionNotInstalled}};
  for (const auto& c : cases) {
    Installed(kOwnCode, u"12.0.1042." + Text(c.zeros, u'0') + u"7");
    std::int32_t action = 0;
    EXPECT_EQ(Decide(&action), 0) << c.zeros;
    EXPECT_EQ(action, c.action) << c.zeros;
  }
}

// Another Windows Installer error goes back folded, with no action.
TEST_F(ConfigureActionTest, InstallerErrorIsFolded) {
  fake::FakeInstaller::Product product;
  product.info_error = platform::error::kBadConfiguration;
  // Every code the lookup could try here reports the error, so no fallback can hide it.
  for (const Text& code : {Text(kOwnCode), Text(settings::kFallbackProductCode1),
                           Text(settings::kFallbackProductCode2)}) {
    fake.installer.Install(code, product);
  }
  // The 9 must be overwritten even on failure. The error is 1610, or 0x64A, which folds to
  // 0x8007064A.
  std::int32_t action = 9;
  EXPECT_EQ(static_cast<std::uint32_t>(Decide(&action)), 0x8007064Au);
  EXPECT_EQ(action, kActionUndecided);
}

// A malformed version text is fatal with its context text and exit code.
TEST_F(ConfigureActionTest, MalformedVersionIsFatal) {
  // Two numbers are too few for ParseVersion, whose kEFail then supplies both the exit code and
  // the system text in the box.
  Installed(kOwnCode, u"12.0");
  std::int32_t action = 0;
  EXPECT_EQ(ExitOf([&] { Decide(&action); }), exit_code::Fatal(kEFail));
  ASSERT_EQ(fake.ui.boxes.size(), 1u);
  EXPECT_EQ(fake.ui.boxes[0].text, u"GetRequiredMsiConfigureAction1Unspecified error\r\n");
}

// Registry texts without a terminator or with an odd byte count are read
// only as far as their data goes.
TEST_F(InstallTest, ReadRegistryStringStaysInsideTheData) {
  struct Case {
    std::uint32_t type;
    Bytes data;
    std::optional<Text> text;
    std::optional<Bytes> later{};  // the REG_SZ data by the second query
  } cases[] = {
      {platform::reg::kSz, {'a', 0, 'b', 0}, Text(u"ab")},
      {platform::reg::kSz, {'a', 0, 'b', 0, 'c'}, Text(u"ab")},
      {platform::reg::kSz, {'a', 0, 0, 0, 'c', 0}, Text(u"a")},
      {platform::reg::kSz, {}, Text()},
      {platform::reg::kExpandSz, {'a', 0, 0, 0}, std::nullopt},
      {platform::reg::kDword, {1, 0, 0, 0}, std::nullopt},
      {platform::reg::kSz, {'a', 0}, std::nullopt, Bytes{'a', 0, 'b', 0}},
      {platform::reg::kSz, {'a', 0, 'b', 0, 0, 0}, Text(u"x"), Bytes{'x', 0, 'y'}},
  };
  for (const auto& c : cases) {
    fake.registry.SetValue(RegRoot::LocalMachine, u"Software\\Test", u"V", c.type, c.data);
    if (c.later) {
      fake.registry.ChangeAfterNextQuery(RegRoot::LocalMachine, u"Software\\Test", u"V",
                                         platform::reg::kSz, *c.later);
    }
    Text value = u"unchanged";
    const bool read = ReadRegistryString(ctx, u"Software\\Test", u"v", &value);
    EXPECT_EQ(read, c.text.has_value());
    if (c.text) {
      EXPECT_EQ(value, *c.text);
    }
  }
  Text value;
  EXPECT_FALSE(ReadRegistryString(ctx, u"Software\\Missing", u"V", &value));
  EXPECT_EQ(fake.registry.OpenKeyCount(), 0u);
}

// A text rewritten between the size query and the read is taken as the
// read finds it: shorter, still a text; of another type or longer, no text.
TEST_F(InstallTest, ReadRegistryStringTakesTheValueAsReadNotAsSized) {
  struct Case {
    std::uint32_t type;
    Bytes data;
    std::optional<Text> text;
  } cases[] = {
      {platform::reg::kSz, {'x', 0}, Text(u"x")},
      {platform::reg::kExpandSz, {'%', 0, 'X', 0, '%', 0, 0, 0}, std::nullopt},
      {platform::reg::kBinary, {'a', 0, 'b', 0, 'c', 0, 0, 0}, std::nullopt},
      {platform::reg::kSz, {'a', 0, 'b', 0, 'c', 0, 'd', 0, 'e', 0, 0, 0}, std::nullopt},
  };
  for (const auto& c : cases) {
    fake.registry.SetString(RegRoot::LocalMachine, u"Software\\Test", u"V", u"abc");
    test::RewrittenBetweenQueries registry(ctx.os.registry, [&] {
      fake.registry.SetValue(RegRoot::LocalMachine, u"Software\\Test", u"V", c.type, c.data);
    });
    platform::Platform racing = test::WithRegistry(ctx.os, registry);
    Context racing_ctx(racing);
    Text value = u"unchanged";
    EXPECT_EQ(ReadRegistryString(racing_ctx, u"Software\\Test", u"V", &value), c.text.has_value())
        << c.type;
    EXPECT_EQ(value, c.text.value_or(u"unchanged")) << c.type;
  }
  EXPECT_EQ(fake.registry.OpenKeyCount(), 0u);
}

}  // namespace
}  // namespace ombrix
