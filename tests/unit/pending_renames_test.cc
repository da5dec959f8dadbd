#include "install/pending_renames.h"

#include "platform/fake/fake_util.h"
#include "tests/unit/install_fixture.h"
#include "tests/unit/rewritten_registry.h"

namespace ombrix {
namespace {

using platform::RegRoot;

constexpr char16_t kSessionManager[] = u"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr char16_t kPending[] = u"PendingFileRenameOperations";
constexpr char16_t kPackagePath[] = u"C:\\ProgramData\\cache\\base.msi";

Bytes Utf16(std::initializer_list<const char16_t*> parts) {
  Bytes out;
  for (const char16_t* part : parts) {
    Bytes piece = fake::BytesOf(part, true);
    out.insert(out.end(), piece.begin(), piece.end());
  }
  return out;
}

// The FileName column gives the text after the first bar.
TEST(PendingRenamesTest, LongFileName) {
  EXPECT_EQ(LongFileName(u"PROGRA~1.EXE|Program File.exe"), u"Program File.exe");
  EXPECT_EQ(LongFileName(u"kelvane.exe"), u"kelvane.exe");
  EXPECT_EQ(LongFileName(u"A~1|b|c"), u"b|c");
  EXPECT_EQ(LongFileName(u"A~1|"), u"");
}

// Splitting keeps non-empty strings only and never reads a half character.
TEST(PendingRenamesTest, SplitPendingEntries) {
  struct Case {
    Bytes data;
    std::vector<Text> entries;
  } cases[] = {
      {Utf16({u"\\??\\C:\\a.dll", u"", u"\\??\\C:\\b.dll", u"!\\??\\C:\\c.dll", u""}),
       {u"\\??\\C:\\a.dll", u"\\??\\C:\\b.dll", u"!\\??\\C:\\c.dll"}},
      {Utf16({u""}), {}},
      {{}, {}},
      // No terminator at all: the last string still counts.
      {fake::BytesOf(u"\\??\\C:\\x.sys", false), {u"\\??\\C:\\x.sys"}},
      // An odd byte count: the stray byte is not a character.
      {[] {
         Bytes b = fake::BytesOf(u"ab", false);
         b.push_back('c');
         return b;
       }(),
       {u"ab"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitPendingEntries(c.data.data(), c.data.size()), c.entries);
  }
}

// Only the file-name part of an entry is compared, every character of it,
// ignoring the case of A to Z (not of "@" and "[" beside them).
TEST(PendingRenamesTest, EntryConcernsFile) {
  struct Case {
    const char16_t* entry;
    const char16_t* file;
    bool match;
  } cases[] = {
      {u"\\??\\C:\\Program Files\\Ombrix\\Kelvane.EXE", u"kelvane.exe", true},
      {u"!\\??\\C:\\Windows\\system32\\obk.dll", u"OBK.DLL", true},
      {u"obk.dll", u"obk.dll", true},
      {u"\\??\\C:\\Windows\\system32\\obk.dll.old", u"obk.dll", false},
      {u"\\??\\C:\\Windows\\system32\\xobk.dll", u"obk.dll", false},
      {u"\\??\\C:\\obk.dll\\", u"obk.dll", false},
      {u"\\??\\C:\\Windows\\obk.dll", u"", false},
      {u"\\??\\C:\\Windows\\obk.dll", u"obk.dlx", false},
      {u"\\??\\C:\\Windows\\ZIP-A.DLL", u"zip-a.dll", true},
      {u"\\??\\C:\\Windows\\@[.dll", u"`{.dll", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PendingEntryConcernsFile(c.entry, c.file), c.match) << Utf8FromText(c.entry);
  }
}

class PackageFilePendingRenameTest : public InstallTest {
 protected:
  void SetUp() override {
    const Bytes bytes = {'M', 'S', 'I'};
    fake.files.AddFile(kPackagePath, bytes);
    fake::FakeInstaller::Package package;
    package.product_code = u"{P}";
    package.file_names = {u"KELVAN~1.EXE|Kelvane.exe", u"obkcore.dll"};
    fake.installer.DefinePackage(bytes, package);
  }
  void Pending(std::uint32_t type, Bytes data) {
    fake.registry.SetValue(RegRoot::LocalMachine, kSessionManager, kPending, type, std::move(data));
  }
  bool Check() {
    const bool result = PackageFilePendingRename(ctx, kPackagePath);
    EXPECT_EQ(fake.registry.OpenKeyCount(), 0u);
    EXPECT_EQ(fake.installer.OpenHandleCount(), 0u);
    return result;
  }
};

// A pending replacement of a package file, source or target, is found.
TEST_F(PackageFilePendingRenameTest, FindsPackageFile) {
  Pending(platform::reg::kMultiSz, Utf16({u"\\??\\C:\\temp\\x1.tmp",
                                          u"!\\??\\C:\\Program Files\\Ombrix\\KELVANE.exe", u""}));
  EXPECT_TRUE(Check());
  Pending(platform::reg::kMultiSz, Utf16({u"\\??\\C:\\Windows\\obkcore.dll", u"", u""}));
  EXPECT_TRUE(Check());
}

// After the check the Windows directory is the current directory.
TEST_F(PackageFilePendingRenameTest, MovesToWindowsDirectory) {
  Check();
  EXPECT_EQ(fake.files.CurrentDirectory(), u"C:\\windows");
}

// Entries of other files, missing or malformed values, and an unreadable
// package all answer false.
TEST_F(PackageFilePendingRenameTest, AnswersFalse) {
  EXPECT_FALSE(Check());  // no value at all
  struct Case {
    const char* what;
    std::uint32_t type;
    Bytes data;
  } cases[] = {
      {"other files", platform::reg::kMultiSz,
       Utf16({u"\\??\\C:\\a\\other.dll", u"", u"\\??\\C:\\a\\Kelvane.exe.bak", u"", u""})},
      {"empty", platform::reg::kMultiSz, {}},
      {"one byte", platform::reg::kMultiSz, {0}},
      {"wrong type", platform::reg::kSz, Utf16({u"\\??\\C:\\a\\Kelvane.exe"})},
      {"binary", platform::reg::kBinary, Utf16({u"\\??\\C:\\a\\Kelvane.exe", u""})},
      {"odd length", platform::reg::kMultiSz,
       [] {
         Bytes b = fake::BytesOf(u"\\??\\C:\\a\\Kelvane.ex", false);
         b.push_back('e');
         return b;
       }()},
  };
  for (const auto& c : cases) {
    Pending(c.type, c.data);
    EXPECT_FALSE(Check()) << c.what;
  }
  Pending(platform::reg::kMultiSz, Utf16({u"\\??\\C:\\a\\Kelvane.exe", u""}));
  fake.installer.fail_open_database = true;
  EXPECT_FALSE(Check()) << "unreadable package";
}

// A value rewritten between its size query and its read is taken as the
// read finds it: a list still, or of another type, nothing.
TEST_F(PackageFilePendingRenameTest, ValueRewrittenBetweenItsQueries) {
  struct Case {
    const char* what;
    std::uint32_t type;
    bool found;
  } cases[] = {
      {"a list", platform::reg::kMultiSz, true},
      {"a text", platform::reg::kSz, false},
      {"binary", platform::reg::kBinary, false},
  };
  for (const auto& c : cases) {
    Pending(platform::reg::kMultiSz, Utf16({u"\\??\\C:\\a\\another-file.dll", u"", u""}));
    test::RewrittenBetweenQueries registry(ctx.os.registry, [&] {
      Pending(c.type, Utf16({u"\\??\\C:\\a\\Kelvane.exe", u"", u""}));
    });
    platform::Platform racing = test::WithRegistry(ctx.os, registry);
    Context racing_ctx(racing);
    EXPECT_EQ(PackageFilePendingRename(racing_ctx, kPackagePath), c.found) << c.what;
  }
  EXPECT_EQ(fake.registry.OpenKeyCount(), 0u);
}

// A terminator-less value still counts its last entry, down to a value of
// one character naming a file of one character.
TEST_F(PackageFilePendingRenameTest, UnterminatedValue) {
  Pending(platform::reg::kMultiSz, fake::BytesOf(u"\\??\\C:\\a\\obkcore.dll", false));
  EXPECT_TRUE(Check());

  fake::FakeInstaller::Package package;
  package.product_code = u"{P}";
  package.file_names = {u"x"};
  fake.installer.DefinePackage({'M', 'S', 'I'}, package);
  Pending(platform::reg::kMultiSz, fake::BytesOf(u"x", false));
  EXPECT_TRUE(Check());
}

}  // namespace
}  // namespace ombrix
