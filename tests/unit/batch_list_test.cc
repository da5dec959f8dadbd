#include "tools/ombrix-tag/batch_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/ombrix-tag/printable.h"

namespace ombrix {
namespace {

using tagtool::BatchCopy;

constexpr char kTag[] = "AFFILIATEID=7&AFFILIATEIDFLAGS=.8";

// Names, tags and line numbers as the list gives them: comments and blank
// lines skipped, CRLF taken, blanks kept inside the tag, a last line without
// its newline counted.
TEST(BatchListTest, ReadsTheLines) {
  const std::string list =
      std::string("\xEF\xBB\xBF# copies for May\r\n") + "a.exe\t" + kTag + "\r\n" + "\r\n" +
      "   \n" + "B c.exe\tAFFILIATEID=8&AFFILIATEIDFLAGS=.8 TB_ID=2\n" + "d.exe\t" + kTag;
  const tagtool::BatchList parsed = tagtool::ParseBatchList("list", list);
  ASSERT_EQ(parsed.problems, std::vector<std::string>{});
  EXPECT_EQ(parsed.warnings,
            std::vector<std::string>{"list:6: the affiliate id 7 repeats line 2's"});
  const std::vector<BatchCopy>& copies = parsed.copies;
  ASSERT_EQ(copies.size(), 3u);
  EXPECT_EQ((std::vector<std::string>{copies[0].name, copies[1].name, copies[2].name}),
            (std::vector<std::string>{"a.exe", "B c.exe", "d.exe"}));
  EXPECT_EQ(copies[0].tag, kTag);
  EXPECT_EQ(copies[1].tag, "AFFILIATEID=8&AFFILIATEIDFLAGS=.8 TB_ID=2");
  EXPECT_EQ((std::vector<std::size_t>{copies[0].line, copies[1].line, copies[2].line}),
            (std::vector<std::size_t>{2, 5, 6}));
}

// Each kind of bad line refuses the whole list, naming the line.
TEST(BatchListTest, RefusesBadLines) {
  const std::string good = std::string("ok.exe\t") + kTag + "\n";
  struct Case {
    std::string line;
    std::string problem;
  } cases[] = {
      {std::string("sub/a.exe\t") + kTag, "list:2: the file name holds a path separator"},
      {std::string("sub\\a.exe\t") + kTag, "list:2: the file name holds a path separator"},
      {std::string("..\t") + kTag, "list:2: the file name is \"..\""},
      {std::string("C:a.exe\t") + kTag,
       "list:2: the file name holds a character Windows forbids in names"},
      {std::string("a.exe.\t") + kTag,
       "list:2: the file name ends in a dot or blank, which Windows drops"},
      {std::string("\t") + kTag, "list:2: no file name before the TAB"},
      {"a.exe " + std::string(kTag), "list:2: no TAB between the file name and the tag"},
      {std::string("OK.EXE\t") + kTag,
       "list:2: the file name repeats line 1's (Windows ignores case)"},
      {std::string(256, 'n') + "\t" + kTag, "list:2: the file name is longer than 255 bytes"},
      {"\xC3(.exe\t" + std::string(kTag), "list:2: the file name is not UTF-8"},
      {"\xC0\xAF.exe\t" + std::string(kTag), "list:2: the file name is not UTF-8"},
      {"a.exe\tAFFILIATEID=7",
       "list:2: the stub would reject this tag at start: Bad AID-Config "
       "(AFFILIATEIDFLAGS is missing)"},
      {"a.exe\tAFFILIATEID=7&AFFILIATEIDFLAGS=.8\tTB_ID=1",
       "list:2: the stub would reject this tag at start: Bad AID-Config (a quotation mark or "
       "control character)"},
  };
  for (const auto& c : cases) {
    const tagtool::BatchList parsed = tagtool::ParseBatchList(
        "list", good + c.line + "\nlast.exe\tAFFILIATEID=9&AFFILIATEIDFLAGS=.8");
    EXPECT_EQ(parsed.problems, std::vector<std::string>{c.problem}) << c.line;
  }
  EXPECT_EQ(tagtool::ParseBatchList("list", "# nothing\n\n").problems,
            std::vector<std::string>{"list: lists no copies"});
}

// Every bad line is named, in order, a line with two faults twice, and the
// good lines between them do not hide them; repeated affiliate ids warn.
TEST(BatchListTest, NamesEveryBadLine) {
  const std::string list = std::string("a.exe\t") + kTag + "\n" +          // 1
                           "no tab here\n" +                               // 2
                           "b.exe\tAFFILIATEID=8&AFFILIATEIDFLAGS=.8\n" +  // 3
                           "A.EXE\tAFFILIATEID=1&AFFILIATEIDFLAGS=.8\n" +  // 4
                           "# comment\n" +                                 // 5
                           "c.exe\tAFFILIATEID=7&AFFILIATEIDFLAGS=.9\n" +  // 6
                           "con.exe\tAFFILIATEID=8&PROMO=2\n";             // 7
  const tagtool::BatchList parsed = tagtool::ParseBatchList("list", list);
  EXPECT_EQ(parsed.problems,
            (std::vector<std::string>{
                "list:2: no TAB between the file name and the tag",
                "list:4: the file name repeats line 1's (Windows ignores case)",
                "list:4: the stub would reject this tag at start: Bad AID-Config (AFFILIATEID may "
                "not be 1)",
                "list:7: the file name is a reserved Windows device name",
                "list:7: the stub would reject this tag at start: bad aid_config: AFFILIATEID=8 "
                "PROMO=2 (unknown key PROMO)"}));
  EXPECT_EQ(parsed.warnings,
            std::vector<std::string>{"list:6: the affiliate id 7 repeats line 1's"});
  EXPECT_FALSE(parsed.ok());
}

// Names Windows takes as one, beyond ASCII too; and names it keeps apart.
TEST(BatchListTest, DuplicatesAsWindowsComparesThem) {
  struct Case {
    const char* first;
    const char* second;
    bool same;
  } cases[] = {
      {"\xC3\x89.exe", "\xC3\xA9.exe", true},   // É é
      {"\xC3\x9E.exe", "\xC3\xBE.exe", true},   // Þ þ
      {"\xC5\xB8.exe", "\xC3\xBF.exe", true},   // Ÿ ÿ
      {"\xC5\x81.exe", "\xC5\x82.exe", true},   // Ł ł (odd upper)
      {"\xC4\x8C.exe", "\xC4\x8D.exe", true},   // Č č (even upper)
      {"\xCE\xA3.exe", "\xCF\x82.exe", true},   // Σ ς
      {"\xCE\x8F.exe", "\xCF\x8E.exe", true},   // Ώ ώ
      {"\xD0\x96.exe", "\xD0\xB6.exe", true},   // Ж ж
      {"\xD0\x81.exe", "\xD1\x91.exe", true},   // Ё ё
      {"\xC3\x9F.exe", "SS.exe", false},        // ß has no simple upper case
      {"\xC3\xB7.exe", "\xC3\x97.exe", false},  // ÷ ×
      {"\xE2\x84\xAA.exe", "k.exe", false},     // the Kelvin sign
      // The ends of each range that maps, and the code points beside them.
      {"z.exe", "Z.exe", true},
      {"{.exe", "[.exe", false},
      {"`.exe", "@.exe", false},
      {"\xC3\xA0.exe", "\xC3\x80.exe", true},   // à À
      {"\xC3\x9F.exe", "\xC2\xBF.exe", false},  // ß ¿
      {"\xCE\xB1.exe", "\xCE\x91.exe", true},   // α Α
      {"\xCF\x8B.exe", "\xCE\xAB.exe", true},   // ϋ Ϋ
      {"\xCE\xB0.exe", "\xCE\x90.exe", false},  // ΰ ΐ
      {"\xCE\xAD.exe", "\xCE\x88.exe", true},   // έ Έ
      {"\xCE\xAF.exe", "\xCE\x8A.exe", true},   // ί Ί
      {"\xD0\xB0.exe", "\xD0\x90.exe", true},   // а А
      {"\xD1\x8F.exe", "\xD0\xAF.exe", true},   // я Я
      {"\xD1\x90.exe", "\xD0\x80.exe", true},   // ѐ Ѐ
      {"\xD1\x9F.exe", "\xD0\x8F.exe", true},   // џ Џ
      {"\xD1\xA0.exe", "\xD0\x90.exe", false},  // Ѡ А
      {"\xC4\x80.exe", "\xC4\x81.exe", true},   // Ā ā
      {"\xC4\xAE.exe", "\xC4\xAF.exe", true},   // Į į
      {"\xC4\xB0.exe", "\xC4\xB1.exe", false},  // İ ı
      {"\xC5\xBD.exe", "\xC5\xBE.exe", true},   // Ž ž (odd upper)
      {"\xD4\xAE.exe", "\xD4\xAF.exe", true},   // Ԯ ԯ
      {"\xD4\xB0.exe", "\xD4\xB1.exe", false},  // Ա ա beyond the table
  };
  for (const auto& c : cases) {
    const std::string list = std::string(c.first) + "\t" + kTag + "\n" + c.second + "\t" + kTag;
    const std::vector<std::string> expected =
        c.same ? std::vector<std::string>{"list:2: the file name repeats line 1's (Windows ignores "
                                          "case)"}
               : std::vector<std::string>{};
    EXPECT_EQ(tagtool::ParseBatchList("list", list).problems, expected)
        << c.first << " " << c.second;
  }
}

// Names are UTF-8 in its shortest form: the smallest and largest code
// point of each length is taken, the bytes just outside are not.
TEST(BatchListTest, NamesAtTheEdgesOfUtf8) {
  struct Case {
    const char* name;
    bool utf8;
  } cases[] = {
      {"\x7F.exe", true},
      {"\x80.exe", false},
      {"\xC1\xBF.exe", false},  // U+007F in two bytes
      {"\xC2\x80.exe", true},
      {"\xDF\xBF.exe", true},
      {"\xE0\x9F\xBF.exe", false},  // U+07FF in three bytes
      {"\xE0\xA0\x80.exe", true},
      {"\xED\x9F\xBF.exe", true},
      {"\xED\xA0\x80.exe", false},  // the surrogates
      {"\xED\xBF\xBF.exe", false},
      {"\xEE\x80\x80.exe", true},
      {"\xEF\xBF\xBD.exe", true},
      {"\xF0\x8F\xBF\xBF.exe", false},  // U+FFFF in four bytes
      {"\xF0\x90\x80\x80.exe", true},
      {"\xF4\x8F\xBF\xBF.exe", true},
      {"\xF4\x90\x80\x80.exe", false},  // beyond U+10FFFF
      {"\xF5\x80\x80\x80.exe", false},
      {"a.exe\xC3", false},
  };
  for (const auto& c : cases) {
    const std::string line = std::string(c.name) + "\t" + kTag;
    const std::vector<std::string> expected =
        c.utf8 ? std::vector<std::string>{}
               : std::vector<std::string>{"list:1: the file name is not UTF-8"};
    EXPECT_EQ(tagtool::ParseBatchList("list", line).problems, expected)
        << tagtool::PrintableText(c.name);
  }
}

// Characters Windows forbids in names, and the ends it drops.
TEST(BatchListTest, CharactersWindowsForbids) {
  for (const char* name : {"a<b.exe", "a>b.exe", "C:a.exe", "a\"b.exe", "a|b.exe", "a?b.exe",
                           "a*b.exe", "a\x01.exe", "a\x1F.exe"}) {
    EXPECT_EQ(tagtool::FileNameProblem(name),
              "the file name holds a character Windows forbids in names")
        << name;
  }
  for (const char* name : {"a.exe.", "a.exe ", "a. . "}) {
    EXPECT_EQ(tagtool::FileNameProblem(name),
              "the file name ends in a dot or blank, which Windows drops")
        << name;
  }
  EXPECT_EQ(tagtool::FileNameProblem(std::string(255, 'n')), "");
}

// The device names Windows reserves, in any case and with any extension;
// names that only contain them are plain.
TEST(BatchListTest, ReservedDeviceNames) {
  for (const char* name : {"CON", "con.exe", "Prn.exe", "AUX.tar.exe", "nul", "COM1.exe", "com9",
                           "LPT1.exe", "lpt9.x", "CON .exe", "COM0.exe", "lpt0", "conin$",
                           "CONOUT$.exe", "COM\xC2\xB9.exe", "com\xC2\xB2", "LPT\xC2\xB3.exe"}) {
    EXPECT_EQ(tagtool::FileNameProblem(name), "the file name is a reserved Windows device name")
        << name;
  }
  for (const char* name : {"CONSOLE.exe", "COM10.exe", "LPT.exe", "a.con", "nul1.exe", "CONIN.exe",
                           "CONOUT$1.exe", "COM\xE2\x81\xB4.exe",
                           "COM\xC2\xB9"
                           "0.exe"}) {
    EXPECT_EQ(tagtool::FileNameProblem(name), "") << name;
  }
}

// Printable ASCII as it is, every other byte escaped, and a backslash
// doubled so a tag's own "\x41" does not read as an escaped byte.
TEST(BatchListTest, PrintableText) {
  EXPECT_EQ(tagtool::PrintableText(std::string("A=1 \\x41\x1b[2J\x7f\x80\xff\t", 16)),
            "A=1 \\\\x41\\x1B[2J\\x7F\\x80\\xFF\\x09");
}

}  // namespace
}  // namespace ombrix
