#include "affiliate/affiliate_tag.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace ombrix {
namespace {

Text PropertyTextOf(const std::string& tag) {
  return PropertyTextFromTag(reinterpret_cast<const std::uint8_t*>(tag.data()), tag.size());
}

// "&" turns into a blank and "." into "#"; a zero byte ends the text; bytes
// from 0x80 widen with sign extension.
TEST(AffiliateTagTest, PropertyTextFromTag) {
  struct Case {
    std::string tag;
    Text text;
  } cases[] = {
      {"AFFILIATEID=1004711&AFFILIATEIDFLAGS=.8&TB_ID=1",
       u"AFFILIATEID=1004711 AFFILIATEIDFLAGS=#8 TB_ID=1"},
      {"", u""},
      {std::string("AFFILIATEID=7\0&TB_ID=1", 22), u"AFFILIATEID=7"},
      {"a\x80\xBD\xFFz", u"a\xFF80\xFFBD\xFFFFz"},
      {"\x7F"
       "a",
       u"\x7F"
       u"a"},
      {"..&&", u"##  "},
  };
  for (const auto& c : cases) EXPECT_EQ(PropertyTextOf(c.tag), c.text) << c.tag;
}

struct ParseCase {
  std::string tag;
  Text rejection;  // empty: accepted with the values below
  Text affiliate_id = u"";
  Text affiliate_id_flags = u"";
  std::optional<std::int32_t> toolbar_mode = std::nullopt;
};

void ExpectParse(const ParseCase& c) {
  const AffiliateTagSettings settings = ParseAffiliatePropertyText(PropertyTextOf(c.tag));
  EXPECT_EQ(Utf8FromText(settings.Rejection), Utf8FromText(c.rejection)) << c.tag;
  if (!c.rejection.empty()) return;
  EXPECT_EQ(settings.AffiliateId, c.affiliate_id) << c.tag;
  EXPECT_EQ(settings.AffiliateIdFlags, c.affiliate_id_flags) << c.tag;
  EXPECT_EQ(settings.ToolbarMode, c.toolbar_mode) << c.tag;
}

// The documented tags and their outcomes, fatal texts included.
TEST(AffiliateTagTest, ParsesDocumentedTags) {
  const Text bad = u"Bad AID-Config";
  const ParseCase cases[] = {
      {"AFFILIATEID=1004711&AFFILIATEIDFLAGS=.8&TB_ID=1", u"", u"1004711", u"8", 1},
      {"AFFILIATEID=1&AFFILIATEIDFLAGS=.8", bad},
      {"AFFILIATEID=77&AFFILIATEIDFLAGS=64", bad},
      {"affiliateid=77&AFFILIATEIDFLAGS=.8", u"bad aid_config: affiliateid=77 AFFILIATEIDFLAGS=#8"},
      {"AFFILIATEID=1234-5&AFFILIATEIDFLAGS=.8", u"", u"1234", u"8", std::nullopt},
      {"AFFILIATEID=1.5&AFFILIATEIDFLAGS=.8", bad},
      {"AFFILIATEID=77&AFFILIATEIDFLAGS=..8", bad},
      {"AFFILIATEID=77&AFFILIATEIDFLAGS=#8", u"", u"77", u"8", std::nullopt},
      {"AFFILIATEID=77&AFFILIATEIDFLAGS=.8&TB_ID=abc", u"", u"77", u"8", 0},
      {"AFFILIATEID=77&AFFILIATEIDFLAGS=.8&TB_ID=2x", u"", u"77", u"8", 2},
      {"AFFILIATEID=77&AFFILIATEIDFLAGS=.8&TB_ID=10", u"", u"77", u"8", 10},
      {"AFFILIATEID=77&AFFILIATEIDFLAGS=.8&TB_ID=09", u"", u"77", u"8", 9},
      {"AFFILIATEID=77&AFFILIATEIDFLAGS=.8&TB_ID=99999999999", u"", u"77", u"8", 2147483647},
      {"", bad},
      {"TB_ID=1", bad},
      // A repeated key keeps the later value.
      {"AFFILIATEID=5&AFFILIATEID=6&AFFILIATEIDFLAGS=.8", u"", u"6", u"8", std::nullopt},
      // Keys are matched exactly, so a near-miss is an unknown key.
      {"AFFILIATEID=77&AFFILIATEIDFLAGS=.8&TB_IDX=1",
       u"bad aid_config: AFFILIATEID=77 AFFILIATEIDFLAGS=#8 TB_IDX=1"},
  };
  for (const auto& c : cases) ExpectParse(c);
}

// Text that the pair pattern skips must not reach the base package's property
// string: every piece is one of the three assignments, with no quotation mark
// and no control character.
TEST(AffiliateTagTest, RejectsPropertyInjection) {
  const Text bad = u"Bad AID-Config";
  const ParseCase cases[] = {
      {"AFFILIATEID=7&AFFILIATEIDFLAGS=.8&INSTALLDIR=\"C:\\x\"", bad},
      {"AFFILIATEID=7&AFFILIATEIDFLAGS=.8&TB_ID=\"1&X\"", bad},
      {"AFFILIATEID=7\"&AFFILIATEIDFLAGS=.8", bad},
      {"AFFILIATEID=7&AFFILIATEIDFLAGS=.8\t/qn", bad},
      {"AFFILIATEID=7\x1F&AFFILIATEIDFLAGS=.8", bad},
      {"AFFILIATEID=7&AFFILIATEIDFLAGS=.8\r\n", bad},
      {"AFFILIATEID=7&AFFILIATEIDFLAGS=.8&-", bad},
      {"AFFILIATEID=7&AFFILIATEIDFLAGS=.8&=x", bad},
      {"AFFILIATEID=7&AFFILIATEIDFLAGS=.8&\xC9=x", bad},
      {"AFFILIATEID=7 &AFFILIATEIDFLAGS=.8", u"", u"7", u"8", std::nullopt},
      {"&AFFILIATEID=7&&AFFILIATEIDFLAGS=.8&", u"", u"7", u"8", std::nullopt},
      // Values may carry other characters after the key, as the documented '1234-5' does.
      {"AFFILIATEID=7:x\xC9&AFFILIATEIDFLAGS=.8", u"", u"7", u"8", std::nullopt},
      // A key that the pair pattern does see keeps its own fatal text.
      {"AFFILIATEID=7&AFFILIATEIDFLAGS=.8&INSTALLDIR=x",
       u"bad aid_config: AFFILIATEID=7 AFFILIATEIDFLAGS=#8 INSTALLDIR=x"},
  };
  for (const auto& c : cases) ExpectParse(c);
}

// Bytes from 0x80 are no word characters: they neither join a key nor a value.
TEST(AffiliateTagTest, NonAsciiBytesEndWords) {
  ExpectParse({"AFFILIATEID=77\xC9\x39&AFFILIATEIDFLAGS=.8", u"", u"77", u"8", std::nullopt});
  ExpectParse({"AFFILIATEID=77&AFFILIATEIDFLAGS=.8&TB_ID=\xB1", u"", u"77", u"8", std::nullopt});
}

}  // namespace
}  // namespace ombrix
