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
  std::vector<BatchCopy> copies;
  ASSERT_EQ(tagtool::ParseBatchList("list", list, &copies), "");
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
      {"a.exe\tAFFILIATEID=7", "list:2: the stub would reject this tag at start: Bad AID-Config"},
      {"a.exe\tAFFILIATEID=7&AFFILIATEIDFLAGS=.8\tTB_ID=1",
       "list:2: the stub would reject this tag at start: Bad AID-Config"},
  };
  for (const auto& c : cases) {
    std::vector<BatchCopy> copies;
    EXPECT_EQ(tagtool::ParseBatchList("list", good + c.line + "\nlast.exe\t" + kTag, &copies),
              c.problem)
        << c.line;
  }
  std::vector<BatchCopy> copies;
  EXPECT_EQ(tagtool::ParseBatchList("list", "# nothing\n\n", &copies), "list: lists no copies");
}

// The device names Windows reserves, in any case and with any extension;
// names that only contain them are plain.
TEST(BatchListTest, ReservedDeviceNames) {
  for (const char* name : {"CON", "con.exe", "Prn.exe", "AUX.tar.exe", "nul", "COM1.exe", "com9",
                           "LPT1.exe", "lpt9.x", "CON .exe"}) {
    EXPECT_EQ(tagtool::FileNameProblem(name), "the file name is a reserved Windows device name")
        << name;
  }
  for (const char* name :
       {"CONSOLE.exe", "COM0.exe", "COM10.exe", "LPT.exe", "a.con", "nul1.exe"}) {
    EXPECT_EQ(tagtool::FileNameProblem(name), "") << name;
  }
}

// Printable ASCII as it is, every other byte escaped.
TEST(BatchListTest, PrintableText) {
  EXPECT_EQ(tagtool::PrintableText(std::string("A=1 \\x\x1b[2J\x7f\x80\xff\t", 14)),
            "A=1 \\x\\x1B[2J\\x7F\\x80\\xFF\\x09");
}

}  // namespace
}  // namespace ombrix
