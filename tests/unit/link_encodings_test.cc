#include <gtest/gtest.h>

#include <string_view>

#include "core/text_edits.h"
#include "links/encodings.h"

namespace ombrix {
namespace {

Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Letters, digits, "-", "]" and "." pass; other ASCII is %xx in lower case;
// every code unit from 0x80 on is one "?".
TEST(EscapeValueTest, EscapesByCodeUnit) {
  const struct {
    Text in;
    Text out;
  } kCases[] = {
      {u"2012-05-03 10:11:12", u"2012-05-03%2010%3a11%3a12"},
      {u"a_b~c", u"a%5fb%7ec"},
      {u"x]y", u"x]y"},
      {u"gr\u00fc\u00dfe", u"gr??e"},
      {u"\U0001F600", u"??"},
      {u"", u""},
      {u"%20", u"%2520"},
      {u"a|b\tc", u"a%7cb%09c"},
      {u"AZaz09.", u"AZaz09."},
      {u"[\"&=/\x7f", u"%5b%22%26%3d%2f%7f"},
      {u"@`{:", u"%40%60%7b%3a"},
      {u"\u0080", u"?"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(EscapeValue(c.in), c.out) << Utf8FromText(c.in);
  }
}

// Escaping stops at nothing: an embedded null is escaped like any other
// control code unit.
TEST(EscapeValueTest, EscapesEmbeddedNull) { EXPECT_EQ(EscapeValue(Text(u"a\0b", 3)), u"a%00b"); }

// The URL alphabet with "~" padding: one byte left gives "~~", two give "~".
TEST(EncodeBase64Test, EncodesGroupsWithTildePadding) {
  const struct {
    Bytes in;
    Text out;
  } kCases[] = {
      {BytesOf(""), u""},
      {BytesOf("a"), u"YQ~~"},
      {BytesOf("ab"), u"YWI~"},
      {BytesOf("abc"), u"YWJj"},
      {BytesOf("70-1-3"), u"NzAtMS0z"},
      {Bytes{0xFB, 0xFF, 0xBF}, u"-_-_"},
      {Bytes{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD,
             0xEE, 0xFF},
       u"ABEiM0RVZneImaq7zN3u_w~~"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(EncodeBase64(c.in), c.out);
  }
}

// Pairs become four bytes; an unpaired surrogate becomes U+FFFD; the text
// ends at its first null.
TEST(ToUtf8Test, ConvertsCodeUnitsLikeTheSystem) {
  const struct {
    Text in;
    Bytes out;
  } kCases[] = {
      {u"", {}},
      {u"70-1-3", BytesOf("70-1-3")},
      {u"\u00fc", {0xC3, 0xBC}},
      {u"\u20ac", {0xE2, 0x82, 0xAC}},
      {u"\U0001F600", {0xF0, 0x9F, 0x98, 0x80}},
      {Text(1, char16_t{0xD83D}) + u"x", {0xEF, 0xBF, 0xBD, 'x'}},
      {Text(1, char16_t{0xDE00}), {0xEF, 0xBF, 0xBD}},
      {Text(u"ab\0cd", 5), BytesOf("ab")},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(ToUtf8(c.in), c.out) << Utf8FromText(c.in);
  }
}

// Only A to Z change.
TEST(LowercaseTest, LowersAsciiLettersOnly) {
  const struct {
    Text in;
    Text out;
  } kCases[] = {
      {u"OBK2012", u"obk2012"},
      {u"\u00c4B", u"\u00c4b"},
      {u"1_OBK2012X_DE-DE_1", u"1_obk2012x_de-de_1"},
      {u"@[`{", u"@[`{"},
      {u"AZ", u"az"},
  };
  for (const auto& c : kCases) {
    Text text = c.in;
    Lowercase(text);
    EXPECT_EQ(text, c.out);
  }
}

}  // namespace
}  // namespace ombrix
