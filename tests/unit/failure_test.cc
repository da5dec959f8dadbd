#include "core/failure.h"
#include "core/guid_text.h"
#include "core/numbers.h"

#include <gtest/gtest.h>

#include "stub_test_support.h"

namespace ombrix {
namespace {

// Win32 numbers fold into the HRESULT form; zero and negative codes pass.
TEST(FailureTest, FoldWin32Error) {
  struct Case {
    std::int32_t in;
    std::uint32_t out;
  } cases[] = {{5, 0x80070005u},       {1603, 0x80070643u}, {0, 0},
               {0x12345, 0x80072345u}, {-1, 0xFFFFFFFFu},   {kEFail, 0x80004005u}};
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<std::uint32_t>(FoldWin32Error(c.in)), c.out) << c.in;
  }
}

// Decimal digits up to the largest 64-bit value.
TEST(FailureTest, DecimalText) {
  EXPECT_EQ(DecimalText(0), u"0");
  EXPECT_EQ(DecimalText(1602), u"1602");
  EXPECT_EQ(DecimalText(4294967295u), u"4294967295");
  EXPECT_EQ(DecimalText(18446744073709551615ull), u"18446744073709551615");
}

// The braced upper-case form, and the parse that accepts exactly that shape.
TEST(FailureTest, GuidTextRoundTrip) {
  platform::Guid g{0x00112233, 0x4455, 0x6677, {0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}};
  EXPECT_EQ(GuidText(g), u"{00112233-4455-6677-8899-AABBCCDDEEFF}");
  platform::Guid parsed;
  ASSERT_TRUE(ParseGuid(u"{00112233-4455-6677-8899-aabbccddeeff}", &parsed));
  EXPECT_EQ(GuidText(parsed), GuidText(g));
  // A digit in place of each dash, too: the hex fields around it still read whole.
  for (const char16_t* bad :
       {u"abc", u"", u"00112233-4455-6677-8899-AABBCCDDEEFF",
        u"{00112233-4455-6677-8899-AABBCCDDEEFG}", u"{00112233-4455-6677-889-9AABBCCDDEEFF}",
        u"{0011223304455-6677-8899-AABBCCDDEEFF}", u"{00112233-445506677-8899-AABBCCDDEEFF}",
        u"{00112233-4455-667708899-AABBCCDDEEFF}", u"{00112233-4455-6677-88990AABBCCDDEEFF}",
        u"{00112233-4455-6677-8899-AABBCCDDEEFF}0", u"{00112233-4455-6677-8899-AABBCCDDEEF}",
        u"{0011223/-4455-6677-8899-AABBCCDDEEFF}", u"{0011223:-4455-6677-8899-AABBCCDDEEFF}",
        u"{0011223@-4455-6677-8899-AABBCCDDEEFF}", u"{0011223`-4455-6677-8899-AABBCCDDEEFF}",
        u"{0011223g-4455-6677-8899-AABBCCDDEEFF}"}) {
    EXPECT_FALSE(ParseGuid(bad, &parsed)) << Utf8FromText(bad);
  }
}

}  // namespace
}  // namespace ombrix

namespace ombrix {
namespace {

using test::FakeRun;

// The box text is the context followed by the system text of the low 16 bits;
// the exit code is those bits.
TEST(ReportFatalTest, TextAndExitCode) {
  struct Case {
    std::int32_t code;
    const char16_t* context;
    const char16_t* text;
    std::uint32_t exit;
  } cases[] = {
      {kEFail, u"TempFileName1", u"TempFileName1Unspecified error\r\n", 16389},
      {static_cast<std::int32_t>(0x80070005), u"ExtractMsi: ", u"ExtractMsi: Access is denied.\r\n",
       5},
      {-1, u"Bad AID-Config", u"Bad AID-Config65535", 65535},
      {0, u"just this", u"just this", 0},
  };
  for (const auto& c : cases) {
    FakeRun run;
    EXPECT_EQ(run.ExitOf([&] { ReportFatal(run.ctx, c.code, c.context); }), c.exit);
    ASSERT_EQ(run.fake.ui.boxes.size(), 1u);
    EXPECT_EQ(run.fake.ui.boxes[0].text, c.text);
    EXPECT_EQ(run.fake.ui.boxes[0].caption, u"");
    EXPECT_EQ(run.fake.ui.boxes[0].flags, platform::mb::kIconError);
  }
}

// An error the system has no message for is shown as its number.
TEST(ReportFatalTest, UnknownMessageGivesDigits) {
  FakeRun run;
  EXPECT_EQ(SystemMessageText(run.ctx.os.system, 61234), u"61234");
}

}  // namespace
}  // namespace ombrix
