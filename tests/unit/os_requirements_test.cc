#include "prepare/os_requirements.h"

#include <gtest/gtest.h>

#include "core/exit_codes.h"
#include "ombrix/build_settings.h"
#include "stub_test_support.h"

namespace ombrix {
namespace {

platform::OsVersion Windows(std::uint32_t major, std::uint32_t minor, std::uint16_t sp_major) {
  platform::OsVersion v;
  v.major = major;
  v.minor = minor;
  v.service_pack_major = sp_major;
  return v;
}

class OsRequirementsTest : public testing::Test {
 protected:
  OsRequirementsTest() {
    run_.fake.resources.AddString(104, u"System requirements are not met");
    run_.fake.resources.AddString(105, u"not supported");
    run_.fake.resources.AddString(106, u"service pack needed");
  }
  std::optional<std::uint32_t> Check(const platform::OsVersion& version) {
    run_.fake.system.version = version;
    return run_.ExitOf([&] { CheckOsRequirements(run_.ctx); });
  }
  // Presses Help in every box that has it, `times` times.
  void PressHelpInBoxes(int times) {
    run_.fake.ui.while_shown = [this, times](const fake::FakeUi::Box& box) {
      for (int i = 0; i < times; ++i) run_.fake.windows.PressHelp(box.owner);
    };
  }

  test::FakeRun run_;
};

// The version thresholds: before XP unsupported, XP before SP2 needs the
// service pack, everything from XP SP2 on qualifies.
TEST_F(OsRequirementsTest, ThresholdTable) {
  struct Case {
    std::uint32_t major, minor;
    std::uint16_t sp;
    std::uint32_t failure;
  } cases[] = {
      {4, 0, 6, 1}, {4, 90, 0, 1}, {5, 0, 4, 1}, {5, 1, 0, 2}, {5, 1, 1, 2}, {5, 1, 2, 0},
      {5, 1, 3, 0}, {5, 2, 0, 0},  {5, 2, 2, 0}, {6, 0, 0, 0}, {6, 1, 1, 0}, {10, 0, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OsRequirementFailureFor(Windows(c.major, c.minor, c.sp)), c.failure)
        << c.major << "." << c.minor << " SP" << c.sp;
  }
}

// A qualifying system, or one whose version cannot be read, goes on silently.
TEST_F(OsRequirementsTest, QualifyingSystemGoesOn) {
  EXPECT_EQ(Check(Windows(5, 1, 2)), std::nullopt);
  run_.fake.system.fail_version = true;
  EXPECT_EQ(Check(Windows(5, 0, 4)), std::nullopt);
  EXPECT_TRUE(run_.fake.ui.boxes.empty());
  EXPECT_TRUE(run_.fake.windows.registered.empty());
}

// Windows 2000: the error with OK and Help, owned by the hidden window,
// then the end with 0; the window is gone afterwards.
TEST_F(OsRequirementsTest, UnsupportedSystemShowsTheErrorAndEnds) {
  EXPECT_EQ(Check(Windows(5, 0, 4)), exit_code::kDone);
  EXPECT_EQ(run_.fake.windows.registered, std::vector<Text>{u"hiddenwindow"});
  EXPECT_EQ(run_.fake.windows.titles, std::vector<Text>{u"hiddenwindow"});
  ASSERT_EQ(run_.fake.ui.boxes.size(), 1u);
  const auto& box = run_.fake.ui.boxes[0];
  EXPECT_NE(box.owner, 0u);
  EXPECT_EQ(box.text, u"not supported");
  EXPECT_EQ(box.caption, u"System requirements are not met");
  EXPECT_EQ(box.flags, 0x4010u);
  EXPECT_EQ(run_.fake.windows.LiveWindowCount(), 0u);
  EXPECT_TRUE(run_.fake.shell.executions.empty());
}

// Help on Windows 2000 opens the requirements link with the install
// information, each time it is pressed, owned by the hidden window.
TEST_F(OsRequirementsTest, HelpOpensTheRequirementsLink) {
  PressHelpInBoxes(2);
  EXPECT_EQ(Check(Windows(5, 0, 4)), exit_code::kDone);
  ASSERT_EQ(run_.fake.shell.executions.size(), 2u);
  const Text head = Text(settings::kLinkHost) + u"/link/?target=osrequirements&app=OBK2012&";
  for (const auto& run : run_.fake.shell.executions) {
    EXPECT_EQ(run.owner, run_.fake.ui.boxes[0].owner);
    EXPECT_EQ(run.verb, u"open");
    EXPECT_EQ(run.file.substr(0, head.size()), head) << Utf8FromText(run.file);
    EXPECT_NE(run.file.find(u"os_ver="), Text::npos) << Utf8FromText(run.file);
    EXPECT_EQ(run.show, 5);
  }
}

// XP before SP2: Yes, No and Help with a warning; Yes opens Windows Update,
// No opens nothing, Help the knowledge-base article.
TEST_F(OsRequirementsTest, ServicePackQuestion) {
  run_.fake.ui.answers = {platform::mb::kIdYes};
  EXPECT_EQ(Check(Windows(5, 1, 1)), exit_code::kDone);
  ASSERT_EQ(run_.fake.ui.boxes.size(), 1u);
  EXPECT_EQ(run_.fake.ui.boxes[0].text, u"service pack needed");
  EXPECT_EQ(run_.fake.ui.boxes[0].flags, 0x4034u);
  ASSERT_EQ(run_.fake.shell.executions.size(), 1u);
  EXPECT_EQ(run_.fake.shell.executions[0].file, settings::kWindowsUpdateUrl);
  EXPECT_EQ(run_.fake.shell.executions[0].owner, run_.fake.ui.boxes[0].owner);

  test::FakeRun no;
  no.fake.system.version = Windows(5, 1, 0);
  no.fake.ui.while_shown = [&no](const fake::FakeUi::Box& box) {
    no.fake.windows.PressHelp(box.owner);
  };
  EXPECT_EQ(no.ExitOf([&] { CheckOsRequirements(no.ctx); }), exit_code::kDone);
  ASSERT_EQ(no.fake.shell.executions.size(), 1u);
  EXPECT_EQ(no.fake.shell.executions[0].file, settings::kServicePackKbUrl);
}

// Without the window class or the window only the plain error remains, even
// for the service-pack case: no owner, no Help, no page.
TEST_F(OsRequirementsTest, NoHiddenWindowFallsBackToThePlainError) {
  for (bool fail_register : {true, false}) {
    test::FakeRun run;
    run.fake.resources.AddString(104, u"caption");
    run.fake.resources.AddString(105, u"not supported");
    run.fake.windows.fail_register = fail_register;
    run.fake.windows.fail_create = !fail_register;
    run.fake.system.version = Windows(5, 1, 1);
    EXPECT_EQ(run.ExitOf([&] { CheckOsRequirements(run.ctx); }), exit_code::kDone);
    ASSERT_EQ(run.fake.ui.boxes.size(), 1u);
    EXPECT_EQ(run.fake.ui.boxes[0].owner, 0u);
    EXPECT_EQ(run.fake.ui.boxes[0].text, u"not supported");
    EXPECT_EQ(run.fake.ui.boxes[0].caption, u"caption");
    EXPECT_EQ(run.fake.ui.boxes[0].flags, 0x10u);
    EXPECT_TRUE(run.fake.shell.executions.empty());
  }
}

}  // namespace
}  // namespace ombrix
