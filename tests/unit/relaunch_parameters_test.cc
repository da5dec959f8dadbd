#include "stub/relaunch_parameters.h"

#include <gtest/gtest.h>

#include "shell_split.h"

namespace ombrix {
namespace {

using test::SplitLikeTheShell;

// Each argument is followed by one blank; plain ones pass unchanged and
// those with blanks, tabs or quotes, or empty ones, are quoted.
TEST(RelaunchParametersTest, ExactText) {
  const struct {
    std::vector<Text> arguments;
    Text parameters;
  } cases[] = {
      {{}, u""},
      {{u"/silent", u"/language", u"de-DE"}, u"/silent /language de-DE "},
      {{u"/webinstaller-nodialog"}, u"/webinstaller-nodialog "},
      {{u"/logbp", u"C:\\My Logs\\bp.log"}, u"/logbp \"C:\\My Logs\\bp.log\" "},
      {{u"/bpprops", u"NAME=\"a b\""}, u"/bpprops \"NAME=\\\"a b\\\"\" "},
      {{u"A=\"x\""}, u"\"A=\\\"x\\\"\" "},
      {{u""}, u"\"\" "},
      {{u"C:\\with blank\\"}, u"\"C:\\with blank\\\\\" "},
      {{u"C:\\no_blank\\"}, u"C:\\no_blank\\ "},
      {{u"a\\\"b"}, u"\"a\\\\\\\"b\" "},
      {{u"tab\there"}, u"\"tab\there\" "},
  };
  for (const auto& c : cases) {
    std::vector<Text> arguments{u"C:\\Downloads\\OmbrixSetup.exe"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    EXPECT_EQ(RelaunchParameters(arguments), c.parameters) << Utf8FromText(c.parameters);
  }
}

// The elevated copy splits the parameters back into exactly the arguments
// the first process received.
TEST(RelaunchParametersTest, TheShellSplitsThemBack) {
  const std::vector<Text> arguments = {
      u"C:\\Downloads\\OmbrixSetup.exe",
      u"/silent",
      u"/logbp",
      u"C:\\Program Files\\log dir\\bp.log",
      u"/bpprops",
      u"TARGETDIR=\"C:\\Ombrix Dir\\\\\" OTHER=1",
      u"",
      u"\\\\server\\share\\",
      u"\"",
      u"\\\"",
      u"two  blanks\t\ttabs",
      u"unicode Grüße 日本",
  };
  const std::vector<Text> expected(arguments.begin() + 1, arguments.end());
  EXPECT_EQ(SplitLikeTheShell(RelaunchParameters(arguments)), expected);
}

}  // namespace
}  // namespace ombrix
