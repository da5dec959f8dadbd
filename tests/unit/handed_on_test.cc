// Started by a drive letter that the elevated session does not see and that
// has no other name, the copy gets from its first process what it would read
// from its own file: the tag, the download time and OBProduct.dat.
#include <gtest/gtest.h>

#include "core/exit_codes.h"
#include "links/product_file.h"
#include "links/session_records.h"
#include "shell_split.h"
#include "stub/elevation.h"
#include "stub/relaunch_marker.h"
#include "stub/run.h"
#include "stub_test_support.h"
#include "tests/unit/signed_image_builder.h"

namespace ombrix {
namespace {

using platform::RegRoot;

constexpr char16_t kModule[] = u"Z:\\setup\\OmbrixSetup.exe";
constexpr char16_t kSessionKey[] = u"SOFTWARE\\Ombrix\\Kelvane\\SIDData\\77";

// The user's session: Z: a network drive whose provider has no UNC names,
// the tagged stub and its OBProduct.dat on it.
struct UserSession : test::FakeRun {
  explicit UserSession(std::initializer_list<const char16_t*> args) : FakeRun(args) {
    fake.files.AddNetworkDrive(u"Z:", u"\\\\fileserver\\dl", false);
    fake.files.module_file_name = kModule;
    fake.files.AddFile(
        kModule, test::SignedImage(0x40, test::TagContent{"AFFILIATEID=77&AFFILIATEIDFLAGS=.8"}));
    fake.files.AddTextFile(u"Z:\\setup\\OBProduct.dat",
                           "[VersionInfo]\r\nOBAppId=Kelvane\r\nOBAppMode=Trial\r\n");
  }
};

// The first process, with an administrator's filtered token: the marker
// argument it relaunches with.
Text FirstProcessMarker(std::initializer_list<const char16_t*> args) {
  UserSession first(args);
  first.fake.security.administrator = false;
  first.fake.security.elevation = platform::token::kElevationLimited;
  first.ExitOf([&] { RunElevationFlow(first.ctx); });
  EXPECT_EQ(first.fake.shell.extended_executions.size(), 1u);
  if (first.fake.shell.extended_executions.empty()) return Text();
  EXPECT_EQ(first.fake.shell.extended_executions[0].file, kModule);
  return test::SplitLikeTheShell(first.fake.shell.extended_executions[0].parameters).at(0);
}

// The copy in the elevated session, started with `marker` and "/silent".
struct ElevatedCopy : UserSession {
  explicit ElevatedCopy(const Text& marker) : UserSession({}) {
    ctx.Arguments.push_back(marker);
    ctx.Arguments.push_back(u"/silent");
    fake.files.elevated_session = true;
    fake.ui.answers = {platform::mb::kIdOk};  // a warning, if any
    ExitOf([&] { RunStub(ctx); });            // the run goes on past what this test looks at
  }
  bool Warned() const {
    for (const auto& box : fake.ui.boxes) {
      if (box.text.find(u"No AID Config") != Text::npos) return true;
    }
    return false;
  }
};

TEST(HandedOnTest, TheCopyGetsWhatItsFileHolds) {
  const Text marker = FirstProcessMarker({u"/silent"});
  ElevatedCopy copy(marker);
  EXPECT_FALSE(copy.Warned());
  EXPECT_EQ(copy.ctx.Affiliate.AffiliateId, u"77");
  EXPECT_EQ(copy.ctx.Affiliate.PropertyText, u"AFFILIATEID=77 AFFILIATEIDFLAGS=#8");
  EXPECT_EQ(copy.fake.registry.GetString(RegRoot::LocalMachine, kSessionKey, u"Download"),
            SessionTimeText(fake::FakeFileSystem::Entry().last_write));
  const ProductFileValues values = ReadProductFile(copy.ctx);
  EXPECT_EQ(values.AppId, u"Kelvane");
  EXPECT_EQ(values.AppMode, u"Trial");
  EXPECT_EQ(copy.ctx.Options.Silent, u"1");

  // The fake hides the drive indeed: without the facts the tag is lost.
  ElevatedCopy bare(u"--ombrix-elevated-copy");
  EXPECT_TRUE(bare.Warned());
  EXPECT_EQ(bare.fake.registry.GetString(RegRoot::LocalMachine,
                                         u"SOFTWARE\\Ombrix\\Kelvane\\SIDData\\1", u"Download"),
            Text());
}

// Every fact reads back as written, whatever its bytes or code units.
TEST(HandedOnTest, TheMarkerCarriesTheFactsWhole) {
  HandedOnFacts facts;
  facts.Tag = std::vector<std::uint8_t>{'A', '=', '1', 0x80, 0xFF, '&', '.'};
  facts.Written = platform::SystemTime{2012, 11, 5, 30, 23, 59, 5, 0};
  facts.AppId = Text(u"K\u00E9lvane \u4E2D\"x\"");
  facts.AppMode = Text();
  test::FakeRun run;
  run.ctx.Arguments.push_back(RelaunchMarker(facts));
  run.ctx.Arguments.push_back(u"/silent");
  EXPECT_EQ(run.ctx.Arguments[1].find_first_of(u" \t\""), Text::npos);
  TakeRelaunchMarker(run.ctx);
  EXPECT_TRUE(run.ctx.Relaunch.ElevatedCopy);
  EXPECT_EQ(run.ctx.Arguments, (std::vector<Text>{run.ctx.Arguments[0], u"/silent"}));
  const HandedOnFacts& read = run.ctx.Relaunch.HandedOn;
  EXPECT_EQ(read.Tag, facts.Tag);
  ASSERT_TRUE(read.Written.has_value());
  EXPECT_EQ(SessionTimeText(*read.Written), u"2012-11-30 23:59:05");
  EXPECT_EQ(read.AppId, facts.AppId);
  EXPECT_EQ(read.AppMode, facts.AppMode);
}

// A fact that does not read back whole is left out; only the first argument
// is ever taken for the marker, and only as the marker itself.
TEST(HandedOnTest, OnlyWholeFactsAndOnlyTheMarker) {
  using Bytes8 = std::vector<std::uint8_t>;
  const struct {
    std::vector<Text> arguments;
    bool elevated_copy;
    std::optional<Bytes8> tag;
    std::optional<Text> app_id;
  } cases[] = {
      {{u"--ombrix-elevated-copy"}, true, std::nullopt, std::nullopt},
      {{u"--ombrix-elevated-copy:t41"}, true, Bytes8{'A'}, std::nullopt},
      {{u"--ombrix-elevated-copy:t4"}, true, std::nullopt, std::nullopt},
      {{u"--ombrix-elevated-copy:t4G"}, true, std::nullopt, std::nullopt},
      {{u"--ombrix-elevated-copy:t6a"}, true, std::nullopt, std::nullopt},
      {{u"--ombrix-elevated-copy:x12.t61.i004B"}, true, Bytes8{'a'}, Text(u"K")},
      {{u"--ombrix-elevated-copy:i004.w07DC"}, true, std::nullopt, std::nullopt},
      {{u"--ombrix-elevated-copyish"}, false, std::nullopt, std::nullopt},
      {{u"/silent", u"--ombrix-elevated-copy"}, false, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    test::FakeRun run;
    for (const Text& argument : c.arguments) run.ctx.Arguments.push_back(argument);
    const std::size_t count = run.ctx.Arguments.size();
    TakeRelaunchMarker(run.ctx);
    const std::string name = Utf8FromText(c.arguments[0]);
    EXPECT_EQ(run.ctx.Relaunch.ElevatedCopy, c.elevated_copy) << name;
    EXPECT_EQ(run.ctx.Arguments.size(), c.elevated_copy ? count - 1 : count) << name;
    EXPECT_EQ(run.ctx.Relaunch.HandedOn.Tag, c.tag) << name;
    EXPECT_EQ(run.ctx.Relaunch.HandedOn.AppId, c.app_id) << name;
    EXPECT_FALSE(run.ctx.Relaunch.HandedOn.Written.has_value()) << name;
  }
}

}  // namespace
}  // namespace ombrix
