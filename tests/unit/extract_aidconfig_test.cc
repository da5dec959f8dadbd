#include "affiliate/extract_aidconfig.h"

#include <gtest/gtest.h>

#include <string>

#include "core/context.h"
#include "core/exit_codes.h"
#include "platform/fake/fake_platform.h"
#include "stub_test_support.h"
#include "tests/unit/signed_image_builder.h"

namespace ombrix {
namespace {

class ExtractAidConfigTest : public testing::Test {
 protected:
  void StampOwnExecutable(const std::string& tag) {
    run_.fake.files.AddFile(run_.fake.files.module_file_name,
                            test::SignedImage(0x40, test::TagContent{tag}));
  }

  test::FakeRun run_;
};

// A good tag fills the affiliate record and the toolbar mode, without a box,
// and the executable's view is released afterwards.
TEST_F(ExtractAidConfigTest, AppliesTag) {
  StampOwnExecutable("AFFILIATEID=1004711&AFFILIATEIDFLAGS=.8&TB_ID=1");
  extract_aidconfig(run_.ctx);
  EXPECT_EQ(Utf8FromText(run_.ctx.Affiliate.PropertyText),
            "AFFILIATEID=1004711 AFFILIATEIDFLAGS=#8 TB_ID=1");
  EXPECT_EQ(run_.ctx.Affiliate.AffiliateId, u"1004711");
  EXPECT_EQ(run_.ctx.Affiliate.AffiliateIdFlags, u"8");
  EXPECT_EQ(run_.ctx.Toolbar.ToolbarMode, kToolbarFirstVariant);
  EXPECT_TRUE(run_.fake.ui.boxes.empty());
  EXPECT_EQ(run_.fake.files.MappedViewCount(), 0u);
}

// Without TB_ID the toolbar mode keeps its initial value.
TEST_F(ExtractAidConfigTest, ToolbarModeStaysWithoutTbId) {
  StampOwnExecutable("AFFILIATEID=77&AFFILIATEIDFLAGS=.8");
  extract_aidconfig(run_.ctx);
  EXPECT_EQ(run_.ctx.Affiliate.AffiliateId, u"77");
  EXPECT_EQ(run_.ctx.Toolbar.ToolbarMode, kToolbarUndecided);
}

// Each unreadable step warns under its own caption with the thread's last
// error and the path, and the defaults stay.
TEST_F(ExtractAidConfigTest, WarnsAndKeepsDefaults) {
  const Text path = run_.fake.files.module_file_name;
  struct Case {
    const char* name;
    bool no_module_name;
    std::optional<test::ImageBytes> image;
    std::uint32_t last_error;
    Text caption;
    Text file_name;
  } cases[] = {
      {"no module name", true, std::nullopt, 122, u"extract_aidconfig0", u""},
      {"no file", false, std::nullopt, 2, u"extract_aidconfig1", path},
      {"unsigned", false, test::UnsignedImage(), 0, u"extract_aidconfig2", path},
      {"signed without tag", false, test::SignedImage(0x40, std::nullopt), 0, u"extract_aidconfig2",
       path},
  };
  for (const auto& c : cases) {
    test::FakeRun run;
    if (c.no_module_name) run.fake.files.module_file_name.clear();
    if (c.image) run.fake.files.AddFile(path, *c.image);
    run.fake.process.last_error = c.last_error;
    extract_aidconfig(run.ctx);
    ASSERT_EQ(run.fake.ui.boxes.size(), 1u) << c.name;
    const auto& box = run.fake.ui.boxes[0];
    EXPECT_EQ(box.caption, c.caption) << c.name;
    EXPECT_EQ(Utf8FromText(box.text),
              "No AID Config found. Using default values.\r\nGetLastError(): " +
                  std::to_string(c.last_error) + "\r\nFileName: " + Utf8FromText(c.file_name))
        << c.name;
    EXPECT_EQ(box.owner, 0u);
    EXPECT_EQ(box.flags, platform::mb::kIconWarning | platform::mb::kOk) << c.name;
    EXPECT_EQ(run.ctx.Affiliate.PropertyText, u"AFFILIATEID=1 AFFILIATEIDFLAGS=#64") << c.name;
    EXPECT_EQ(run.ctx.Affiliate.AffiliateId, u"1") << c.name;
    EXPECT_EQ(run.ctx.Affiliate.AffiliateIdFlags, u"64") << c.name;
    EXPECT_EQ(run.ctx.Toolbar.ToolbarMode, kToolbarUndecided) << c.name;
    EXPECT_EQ(run.fake.files.MappedViewCount(), 0u) << c.name;
  }
}

// A malformed tag ends the run with its fatal text and code -1 (exit 65535),
// after the view is released.
TEST_F(ExtractAidConfigTest, MalformedTagIsFatal) {
  struct Case {
    std::string tag;
    std::string fatal;
  } cases[] = {
      {"AFFILIATEID=1&AFFILIATEIDFLAGS=.8", "Bad AID-Config"},
      {"affiliateid=77&AFFILIATEIDFLAGS=.8", "bad aid_config: affiliateid=77 AFFILIATEIDFLAGS=#8"},
      {"AFFILIATEID=7&AFFILIATEIDFLAGS=.8&INSTALLDIR=\"C:\\x\"", "Bad AID-Config"},
      {"", "Bad AID-Config"},
  };
  for (const auto& c : cases) {
    test::FakeRun fresh;
    fresh.fake.files.AddFile(fresh.fake.files.module_file_name,
                             test::SignedImage(0x40, test::TagContent{c.tag}));
    fresh.fake.system.messages[65535] = u"<message 65535>";
    try {
      extract_aidconfig(fresh.ctx);
      ADD_FAILURE() << c.tag << ": the run went on";
    } catch (const fake::ProcessExit& exit) {
      EXPECT_EQ(exit.code, exit_code::Fatal(kMalformedTagCode)) << c.tag;
    }
    ASSERT_EQ(fresh.fake.ui.boxes.size(), 1u) << c.tag;
    EXPECT_EQ(Utf8FromText(fresh.fake.ui.boxes[0].text), c.fatal + "<message 65535>");
    EXPECT_EQ(fresh.fake.ui.boxes[0].flags, platform::mb::kIconError | platform::mb::kOk);
    EXPECT_EQ(fresh.fake.files.MappedViewCount(), 0u) << c.tag;
  }
}

}  // namespace
}  // namespace ombrix
