#include "stub/run.h"

#include <gtest/gtest.h>

#include "core/exit_codes.h"
#include "stub/rights.h"
#include "stub_test_support.h"
#include "tests/unit/signed_image_builder.h"

namespace ombrix {
namespace {

using test::FakeRun;

// Rights suffice for an enabled administrator whose token is not filtered, or
// on a system without User Account Control.
TEST(RightsTest, Decision) {
  struct Case {
    bool admin;
    std::uint32_t major;
    std::uint32_t elevation;
    bool sufficient;
  } cases[] = {
      {true, 6, 1, true},   {true, 6, 2, true}, {true, 6, 3, false},  {true, 6, 0, false},
      {false, 6, 2, false}, {true, 5, 3, true}, {false, 5, 1, false}, {true, 10, 2, true},
  };
  for (const auto& c : cases) {
    FakeRun run;
    run.fake.security.administrator = c.admin;
    run.fake.system.version.major = c.major;
    run.fake.security.elevation = c.elevation;
    EXPECT_EQ(HasInstallRights(run.ctx), c.sufficient)
        << c.admin << " " << c.major << " " << c.elevation;
  }
  FakeRun no_version;
  no_version.fake.system.fail_version = true;
  no_version.fake.security.elevation = 3;
  EXPECT_FALSE(IsVistaOrLater(no_version.ctx));
  EXPECT_TRUE(HasInstallRights(no_version.ctx));
}

// A second copy ends with 183 without a window (the common controls are set
// up first all the same); a failed mutex ends with 65535.
TEST(RunTest, SingleInstance) {
  FakeRun second({u"/silent"});
  second.fake.process.mutexes.insert(u"Ombrix2012Installer");
  EXPECT_EQ(RunStub(second.ctx), exit_code::kAlreadyRunning);
  EXPECT_TRUE(second.fake.ui.boxes.empty());
  EXPECT_TRUE(second.ctx.Options.Silent.empty());
  EXPECT_EQ(second.fake.ui.common_controls_initialised, 1);

  FakeRun broken;
  broken.fake.process.fail_mutex = true;
  EXPECT_EQ(RunStub(broken.ctx), exit_code::kMutexFailed);
}

// The tag is read before the options, so "/cid", "/cidflags" and the toolbar
// options win, while the property text keeps what the tag said.
TEST(RunTest, OptionsOverrideTheTag) {
  FakeRun run({u"/cid", u"555", u"/cidflags", u"16", u"/kez2"});
  run.fake.files.AddFile(
      run.fake.files.module_file_name,
      test::SignedImage(0x40, test::TagContent{"AFFILIATEID=77&AFFILIATEIDFLAGS=.8&TB_ID=1"}));
  run.ExitOf([&] { RunStub(run.ctx); });  // the run goes on past what this test looks at
  for (const auto& box : run.fake.ui.boxes) EXPECT_EQ(box.text.find(u"No AID Config"), Text::npos);
  EXPECT_EQ(run.ctx.Affiliate.AffiliateId, u"555");
  EXPECT_EQ(run.ctx.Affiliate.AffiliateIdFlags, u"16");
  EXPECT_EQ(run.ctx.Toolbar.ToolbarMode, kToolbarSecondVariant);
  EXPECT_EQ(run.ctx.Affiliate.PropertyText, u"AFFILIATEID=77 AFFILIATEIDFLAGS=#8 TB_ID=1");
}

}  // namespace
}  // namespace ombrix
