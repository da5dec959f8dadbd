#include "links/session_records.h"

#include "core/numbers.h"

#include "tests/unit/install_fixture.h"

namespace ombrix {
namespace {

using platform::RegRoot;

constexpr char16_t kSession1[] = u"SOFTWARE\\Ombrix\\Kelvane\\SIDData\\1";
constexpr char16_t kVersionKey[] = u"SOFTWARE\\Ombrix\\Kelvane\\12.0";

// Two digits everywhere but in the year.
TEST(SessionRecordsTest, SessionTimeText) {
  EXPECT_EQ(SessionTimeText({2012, 3, 1, 5, 9, 4, 7, 999}), u"2012-03-05 09:04:07");
  EXPECT_EQ(SessionTimeText({2012, 11, 5, 30, 23, 59, 5, 0}), u"2012-11-30 23:59:05");
  EXPECT_EQ(SessionTimeText({999, 1, 0, 1, 0, 0, 0, 0}), u"999-01-01 00:00:00");
}

// The flags text becomes a number the way _wtoi reads it.
TEST(NumbersTest, LeadingInteger) {
  struct Case {
    const char16_t* text;
    std::int32_t value;
  } cases[] = {{u"64", 64},
               {u"12abc", 12},
               {u"abc", 0},
               {u"", 0},
               {u"  \t-8", -8},
               {u"\r\n\v\f5", 5},
               {u"\x08"
                u"5",
                0},
               {u"\x0E"
                u"5",
                0},
               {u"+7", 7},
               {u"- 5", 0},
               {u"99999999999", 2147483647},
               {u"-99999999999", -2147483647 - 1}};
  for (const auto& c : cases) EXPECT_EQ(LeadingInteger(c.text), c.value) << Utf8FromText(c.text);
}

class SessionTest : public InstallTest {
 protected:
  void SetUp() override { fake.files.AddFile(fake.files.module_file_name, {'M', 'Z'}); }
};

// Without tag or "/cid": session "1" with its four values.
TEST_F(SessionTest, RecordSessionWritesTheFourValues) {
  RecordSession(ctx);
  EXPECT_EQ(fake.registry.GetString(RegRoot::LocalMachine, kSession1, u"SID"), u"1");
  EXPECT_EQ(fake.registry.GetString(RegRoot::LocalMachine, kSession1, u"Install"),
            u"2012-05-03 10:11:12");
  EXPECT_EQ(fake.registry.GetString(RegRoot::LocalMachine, kSession1, u"Download"),
            u"2012-03-01 12:00:00");
  EXPECT_EQ(fake.registry.GetDword(RegRoot::LocalMachine, kSession1, u"Flags"), 64u);
  EXPECT_EQ(fake.registry.OpenKeyCount(), 0u);
}

// A write that fails leaves none of the four, not an earlier run's values
// beside this run's, and keeps what other steps wrote into the key.
TEST(SessionRecordFailureTest, AllFourOrNone) {
  for (std::size_t failing = 1; failing <= 4; ++failing) {
    test::FakeRun run;
    run.fake.files.AddFile(run.fake.files.module_file_name, {'M', 'Z'});
    for (const char16_t* name : {u"SID", u"Install", u"Download"}) {
      run.fake.registry.SetString(RegRoot::LocalMachine, kSession1, name, u"earlier");
    }
    run.fake.registry.SetDword(RegRoot::LocalMachine, kSession1, u"Flags", 8);
    run.fake.registry.SetString(RegRoot::LocalMachine, kSession1, u"tbar", u"70-1-3");
    run.fake.seam.FailEvery("Registry::SetValue", failing);
    RecordSession(run.ctx);
    for (const char16_t* name : {u"SID", u"Install", u"Download", u"Flags"}) {
      EXPECT_FALSE(run.fake.registry.GetValue(RegRoot::LocalMachine, kSession1, name))
          << failing << " " << Utf8FromText(name);
    }
    EXPECT_EQ(run.fake.registry.GetString(RegRoot::LocalMachine, kSession1, u"tbar"), u"70-1-3");
  }
}

// A second run rewrites its values and leaves the others; an unreadable
// executable gives an empty download time; an empty id writes into SIDData.
TEST_F(SessionTest, RecordSessionVariants) {
  fake.registry.SetString(RegRoot::LocalMachine, kSession1, u"tbar", u"70-1-3");
  fake.files.DeleteFile(fake.files.module_file_name);
  ctx.Affiliate.AffiliateIdFlags = u"12abc";
  RecordSession(ctx);
  EXPECT_EQ(fake.registry.GetString(RegRoot::LocalMachine, kSession1, u"tbar"), u"70-1-3");
  EXPECT_EQ(fake.registry.GetString(RegRoot::LocalMachine, kSession1, u"Download"), u"");
  EXPECT_EQ(fake.registry.GetDword(RegRoot::LocalMachine, kSession1, u"Flags"), 12u);

  ctx.Affiliate.AffiliateId = u"";
  RecordSession(ctx);
  EXPECT_EQ(
      fake.registry.GetString(RegRoot::LocalMachine, u"SOFTWARE\\Ombrix\\Kelvane\\SIDData", u"SID"),
      u"");
}

// Without rights nothing is recorded and nothing fails.
TEST_F(SessionTest, NoRightsNoRecord) {
  fake.registry.DenyWrites(RegRoot::LocalMachine);
  RecordSession(ctx);
  MarkCurrentSession(ctx);
  ClearCurrentSession(ctx);
  EXPECT_FALSE(fake.registry.KeyExists(RegRoot::LocalMachine, kSession1));
  EXPECT_EQ(fake.registry.OpenKeyCount(), 0u);
}

// The mark lives in the versioned key, or in the bare key without a version resource.
TEST_F(SessionTest, MarkAndClearCurrentSession) {
  ctx.Affiliate.AffiliateId = u"1004711";
  MarkCurrentSession(ctx);
  EXPECT_EQ(fake.registry.GetString(RegRoot::LocalMachine, kVersionKey, u"CurSID"), u"1004711");
  ClearCurrentSession(ctx);
  EXPECT_FALSE(fake.registry.GetValue(RegRoot::LocalMachine, kVersionKey, u"CurSID"));

  fake.system.module_version.reset();
  MarkCurrentSession(ctx);
  EXPECT_EQ(fake.registry.GetString(RegRoot::LocalMachine, u"SOFTWARE\\Ombrix\\Kelvane", u"CurSID"),
            u"1004711");
  EXPECT_EQ(fake.registry.OpenKeyCount(), 0u);
}

}  // namespace
}  // namespace ombrix
