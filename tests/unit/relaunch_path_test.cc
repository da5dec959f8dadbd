#include "stub/relaunch_path.h"

#include <gtest/gtest.h>

#include "stub_test_support.h"

namespace ombrix {
namespace {

// The layouts a download is started from: the path the elevated copy is
// started by, and whether that copy, in its own logon session, opens it.
TEST(RelaunchPathTest, TheElevatedSessionOpensThePath) {
  const Text long_share =
      u"\\\\fileserver\\" + Text(230, u'd') + u"\\releases\\kelvane\\2012\\setup";
  const struct {
    const char* name;
    std::function<void(fake::FakeFileSystem&)> layout;
    Text module;
    Text program;  // empty: the module's own path
    bool seen;
  } cases[] = {
      {"a local drive", [](fake::FakeFileSystem&) {},
       u"C:\\Users\\Tester\\Downloads\\OmbrixSetup.exe", u"", true},
      {"an 8.3 name", [](fake::FakeFileSystem&) {}, u"C:\\PROGRA~1\\Ombrix\\OMBRIX~1.EXE", u"",
       true},
      {"a UNC path already", [](fake::FakeFileSystem&) {}, u"\\\\fileserver\\dl\\OmbrixSetup.exe",
       u"", true},
      {"an extended-length path", [](fake::FakeFileSystem&) {},
       u"\\\\?\\C:\\Users\\Tester\\Downloads\\OmbrixSetup.exe", u"", true},
      {"a mapped network drive",
       [](fake::FakeFileSystem& f) { f.AddNetworkDrive(u"Z:", u"\\\\fileserver\\dl"); },
       u"Z:\\setup\\OmbrixSetup.exe", u"\\\\fileserver\\dl\\setup\\OmbrixSetup.exe", true},
      {"a SUBST letter",
       [](fake::FakeFileSystem& f) { f.AddSubst(u"S:", u"C:\\Users\\Tester\\Downloads"); },
       u"S:\\OmbrixSetup.exe", u"C:\\Users\\Tester\\Downloads\\OmbrixSetup.exe", true},
      {"a SUBST letter of a drive's root",
       [](fake::FakeFileSystem& f) { f.AddSubst(u"S:", u"C:\\"); }, u"S:\\dl\\OmbrixSetup.exe",
       u"C:\\dl\\OmbrixSetup.exe", true},
      {"a SUBST letter of a share",
       [](fake::FakeFileSystem& f) { f.AddSubst(u"S:", u"\\\\fileserver\\dl\\setup"); },
       u"S:\\OmbrixSetup.exe", u"\\\\fileserver\\dl\\setup\\OmbrixSetup.exe", true},
      {"a SUBST letter on a mapped network drive",
       [](fake::FakeFileSystem& f) {
         f.AddNetworkDrive(u"Z:", u"\\\\fileserver\\dl");
         f.AddSubst(u"S:", u"Z:\\setup");
       },
       u"S:\\OmbrixSetup.exe", u"\\\\fileserver\\dl\\setup\\OmbrixSetup.exe", true},
      {"a network drive without UNC names",
       [](fake::FakeFileSystem& f) { f.AddNetworkDrive(u"Z:", u"\\\\fileserver\\dl", false); },
       u"Z:\\setup\\OmbrixSetup.exe", u"", false},
      {"a UNC name too long for the copy's path",
       [&](fake::FakeFileSystem& f) { f.AddNetworkDrive(u"Z:", long_share); },
       u"Z:\\OmbrixSetup.exe", u"", false},
      {"SUBST letters in a circle",
       [](fake::FakeFileSystem& f) {
         f.AddSubst(u"S:", u"T:\\");
         f.AddSubst(u"T:", u"S:\\");
       },
       u"S:\\OmbrixSetup.exe", u"", false},
  };
  for (const auto& c : cases) {
    test::FakeRun run;
    c.layout(run.fake.files);
    run.fake.files.AddFile(c.module, {'M', 'Z'});
    const RelaunchPath path = ElevatedSessionPath(run.ctx, c.module);
    EXPECT_EQ(path.Program, c.program.empty() ? c.module : c.program) << c.name;
    EXPECT_EQ(path.Seen, c.seen) << c.name;
    run.fake.files.elevated_session = true;
    EXPECT_EQ(run.fake.files.FileExists(path.Program), c.seen) << c.name;
  }
}

}  // namespace
}  // namespace ombrix
