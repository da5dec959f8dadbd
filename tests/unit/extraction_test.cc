// Writing carried resources to temporary files and the base package to its cache.
#include <gtest/gtest.h>

#include "core/exit_codes.h"
#include "core/failure.h"
#include "core/numbers.h"
#include "core/resource_export.h"
#include "core/temp_files.h"
#include "core/temp_state.h"
#include "core/text_edits.h"
#include "install/package_cache.h"
#include "ombrix/build_settings.h"
#include "platform/fake/fake_util.h"
#include "stub_test_support.h"

namespace ombrix {
namespace {

using test::FakeRun;

const Text kTemp = u"C:\\Users\\Tester\\AppData\\Local\\Temp\\";
const Text kWindowsTemp = u"C:\\windows\\Temp\\";
const Text kCommonCache = Text(u"C:\\ProgramData\\") + settings::kProductCode + u"\\";
// What stands at the machine cache folder's name.
const Text kCommonEntry = kCommonCache.substr(0, kCommonCache.size() - 1);
const Text kUserCache =
    Text(u"C:\\Users\\Tester\\AppData\\Roaming\\") + settings::kProductCode + u"\\";
const Text kCacheFile = kCommonCache + settings::kCacheFileBaseName + u".msi";
const Bytes kPackage = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

constexpr std::uint32_t kSharingViolation = 32;
constexpr std::uint32_t kFoldedSharingViolation = 0x80070020;
constexpr std::uint32_t kFoldedDiskFull = 0x80070070;

// A package one byte longer than the read-back's chunk, no two chunks alike.
Bytes TwoReadsLong() {
  Bytes bytes(64 * 1024 + 1);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i % 251);
  return bytes;
}

Text Alternate(std::uint32_t n) {
  return kCommonCache + settings::kCacheFileBaseName + u"_" + DecimalText(n) + u".msi";
}

// Both cases a path can be in, and the empty path.
TEST(WithTrailingBackslashTest, AddsExactlyOne) {
  struct Case {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {{u"C:\\Temp", u"C:\\Temp\\"},
               {u"C:\\Temp\\", u"C:\\Temp\\"},
               {u"", u"\\"},
               {u"C:\\Temp\\\\", u"C:\\Temp\\\\"},
               {u"C:", u"C:\\"}};
  for (const auto& c : cases) EXPECT_EQ(WithTrailingBackslash(c.in), c.out) << Utf8FromText(c.in);
}

// Without administrator rights: a new empty file in the user's temporary
// folder, named by the first three letters of the prefix.
TEST(TempFileNameTest, CreatesEmptyObmFile) {
  FakeRun run;
  run.fake.security.administrator = false;
  const Text first = TempFileName(run.ctx);
  const Text second = TempFileName(run.ctx);
  EXPECT_NE(first, second);
  for (const Text& path : {first, second}) {
    EXPECT_EQ(path.substr(0, kTemp.size()), kTemp) << Utf8FromText(path);
    EXPECT_EQ(path.substr(path.rfind(u'\\') + 1, 3), u"OBM") << Utf8FromText(path);
    EXPECT_EQ(path.substr(path.size() - 4), u".TMP");
    ASSERT_TRUE(run.fake.files.GetFile(path).has_value());
    EXPECT_TRUE(run.fake.files.GetFile(path)->data.empty());
  }
  EXPECT_TRUE(run.fake.files.private_directories.empty());
}

// An elevated run makes one folder of its own in the Windows temporary
// folder, with an access list for Administrators and SYSTEM only, and puts
// every temporary file there, as a new file made through the folder's
// handle; the user's temporary folder is not touched.
TEST(TempFileNameTest, ElevatedRunKeepsItsFilesInItsOwnFolder) {
  FakeRun run;
  run.fake.system.tick_count = 0x12345678;
  const Text first = TempFileName(run.ctx);
  const Text second = TempFileName(run.ctx);
  const Text folder = kWindowsTemp + u"OB5678\\";
  EXPECT_EQ(run.ctx.TempFiles.PrivateFolder.Path, folder);
  ASSERT_EQ(run.fake.files.private_directories.size(), 1u);
  const auto& [created, security] = *run.fake.files.private_directories.begin();
  EXPECT_EQ(created, u"c:\\windows\\temp\\ob5678");
  EXPECT_EQ(security, u"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)");
  EXPECT_EQ(first, folder + u"OBM5678.TMP");
  EXPECT_EQ(second, folder + u"OBM5679.TMP");
  EXPECT_TRUE(run.fake.files.GetFile(first).has_value());
  EXPECT_TRUE(run.fake.files.GetFile(first)->data.empty());
  EXPECT_EQ(run.fake.files.AclOf(folder).user_may_change, false);
  for (const Text& changed : run.fake.files.changed) {
    EXPECT_EQ(changed.rfind(u"c:\\windows\\temp\\ob5678", 0), 0u) << Utf8FromText(changed);
  }
}

// A name someone took first (a folder, file or junction there already, or
// one the system refuses) is given up for the next number; when every
// attempt is spoiled the run ends rather than use a folder it did not make.
// Inside the run's folder a name already used is passed over too.
TEST(TempFileNameTest, TakenNamesAreSkipped) {
  FakeRun run;
  fake::FakeFileSystem& f = run.fake.files;
  run.fake.system.tick_count = 0xFFFD;
  ASSERT_EQ(f.UserCreateDirectory(kWindowsTemp + u"OBFFFD"), 0u);
  ASSERT_EQ(f.UserWrite(kWindowsTemp + u"OBFFFE", {}), 0u);
  ASSERT_EQ(f.UserMakeJunction(kWindowsTemp + u"OBFFFF", kTemp), 0u);
  f.denied_private_directories.insert(u"c:\\windows\\temp\\ob0000");
  const Text folder = kWindowsTemp + u"OB0001\\";
  EXPECT_EQ(TempFileName(run.ctx), folder + u"OBMFFFD.TMP");
  run.ctx.TempFiles.NextNumber = 0xFFFF;
  f.AddFile(folder + u"OBMFFFF.TMP", {});
  EXPECT_EQ(TempFileName(run.ctx), folder + u"OBM1.TMP");
  EXPECT_TRUE(f.FilesIn(kTemp).empty());

  // The 16th name is still tried.
  FakeRun last;
  last.fake.system.tick_count = 0x4240;
  for (char16_t digit : Text(u"0123456789abcde")) {
    last.fake.files.denied_private_directories.insert(Text(u"c:\\windows\\temp\\ob424") + digit);
  }
  EXPECT_EQ(TempFileName(last.ctx), kWindowsTemp + u"OB424F\\OBM4240.TMP");

  FakeRun spoiled;
  spoiled.fake.system.tick_count = 0x4240;
  for (char16_t digit : Text(u"0123456789abcdef")) {
    spoiled.fake.files.denied_private_directories.insert(Text(u"c:\\windows\\temp\\ob424") + digit);
  }
  EXPECT_EQ(spoiled.ExitOf([&] { TempFileName(spoiled.ctx); }), exit_code::Fatal(kEFail));
  ASSERT_EQ(spoiled.fake.ui.boxes.size(), 1u);
  EXPECT_EQ(spoiled.fake.ui.boxes[0].text.rfind(u"TempFileName2", 0), 0u);
  EXPECT_TRUE(spoiled.fake.files.private_directories.empty());
}

// A temporary folder that cannot be had ends the run with "TempFileName1";
// one in which nothing can be created, with "TempFileName2"; both E_FAIL.
// Without administrator rights that folder is the user's; with them, the
// Windows temporary folder.
TEST(TempFileNameTest, FailuresAreFatal) {
  struct Case {
    const char* name;
    bool administrator;
    void (*setup)(fake::FakeFileSystem&);
    const char16_t* context;
  } cases[] = {
      {"no temp path", false, [](fake::FakeFileSystem& f) { f.fail_temp_path = true; },
       u"TempFileName1"},
      {"temp path of 260 characters", false,
       [](fake::FakeFileSystem& f) { f.temp_path = u"C:\\" + Text(257, u'a'); }, u"TempFileName1"},
      {"no unique name", false, [](fake::FakeFileSystem& f) { f.fail_temp_file_name = true; },
       u"TempFileName2"},
      {"read-only temporary folder", false,
       [](fake::FakeFileSystem& f) { f.read_only_directories.insert(f.temp_path); },
       u"TempFileName2"},
      {"missing temporary folder", false,
       [](fake::FakeFileSystem& f) { f.temp_path = u"C:\\Users\\Tester\\Gone\\"; },
       u"TempFileName2"},
      {"no Windows folder", true,
       [](fake::FakeFileSystem& f) { f.system_windows_directory.clear(); }, u"TempFileName1"},
      {"Windows folder of 256 characters", true,
       [](fake::FakeFileSystem& f) { f.system_windows_directory = u"C:\\" + Text(253, u'w'); },
       u"TempFileName1"},
      {"read-only Windows temporary folder", true,
       [](fake::FakeFileSystem& f) { f.read_only_directories.insert(u"C:\\windows\\Temp"); },
       u"TempFileName2"},
      {"missing Windows temporary folder", true,
       [](fake::FakeFileSystem& f) { f.system_windows_directory = u"C:\\Gone"; }, u"TempFileName2"},
  };
  for (const auto& c : cases) {
    FakeRun run;
    run.fake.security.administrator = c.administrator;
    c.setup(run.fake.files);
    EXPECT_EQ(run.ExitOf([&] { TempFileName(run.ctx); }), exit_code::Fatal(kEFail)) << c.name;
    ASSERT_EQ(run.fake.ui.boxes.size(), 1u) << c.name;
    EXPECT_EQ(run.fake.ui.boxes[0].text.rfind(c.context, 0), 0u)
        << c.name << ": " << Utf8FromText(run.fake.ui.boxes[0].text);
  }
}

// In its own folder the run tries each of the 65535 numbers once: the last
// one free is still found.
TEST(TempFileNameTest, EveryNumberTriedOnce) {
  FakeRun run;
  const Text folder = kWindowsTemp + u"OB4240\\";
  ASSERT_EQ(TempFileName(run.ctx), folder + u"OBM4240.TMP");
  for (std::uint32_t n = 1; n < 0xFFFF; ++n) {
    Text name = folder + u"OBM";
    AppendHex(&name, n, n < 0x10 ? 1 : n < 0x100 ? 2 : n < 0x1000 ? 3 : 4);
    run.fake.files.AddFile(name + u".TMP", {});
  }
  run.ctx.TempFiles.NextNumber = 1;
  EXPECT_EQ(TempFileName(run.ctx), folder + u"OBMFFFF.TMP");
}

// The elevated run's folder goes into the Windows temporary folder, whose
// path must stay below 260 characters and leave room for the folder's
// seven ("OB", four digits, a backslash) within the 246 characters a
// temporary name's folder may have.
TEST(TempFileNameTest, LongWindowsFolders) {
  struct Case {
    std::size_t length;  // of the Windows folder
    const char16_t* context;
  } cases[] = {
      {233, nullptr}, {234, u"TempFileName2"}, {253, u"TempFileName2"}, {254, u"TempFileName1"}};
  for (const auto& c : cases) {
    FakeRun run;
    const Text windows = u"C:\\" + Text(c.length - 3, u'w');
    run.fake.files.system_windows_directory = windows;
    run.fake.files.AddDirectory(windows + u"\\Temp");
    Text path;
    const auto exit = run.ExitOf([&] { path = TempFileName(run.ctx); });
    if (c.context == nullptr) {
      EXPECT_EQ(exit, std::nullopt) << c.length;
      EXPECT_EQ(path.rfind(windows + u"\\Temp\\OB", 0), 0u) << c.length;
      EXPECT_TRUE(run.fake.files.FileExists(path)) << c.length;
    } else {
      EXPECT_EQ(exit, exit_code::Fatal(kEFail)) << c.length;
      ASSERT_EQ(run.fake.ui.boxes.size(), 1u) << c.length;
      EXPECT_EQ(run.fake.ui.boxes[0].text.rfind(c.context, 0), 0u) << c.length;
      EXPECT_TRUE(run.fake.files.private_directories.empty()) << c.length;
    }
  }
}

// The platform takes a folder of at most 246 characters for its names: the
// longest temporary folder that works gives a name within MAX_PATH, one
// character more ends the run with "TempFileName2" and creates nothing. An
// elevated run's own folder in the Windows one takes seven of those.
TEST(TempFileNameTest, LongTemporaryFolders) {
  struct Case {
    bool administrator;
    std::size_t length;  // of the temporary folder, with its backslash
    bool works;
  } cases[] = {
      {false, 246, true}, {false, 247, false}, {false, 259, false},
      {true, 239, true},  {true, 240, false},
  };
  for (const auto& c : cases) {
    FakeRun run;
    fake::FakeFileSystem& files = run.fake.files;
    run.fake.security.administrator = c.administrator;
    Text temp;
    if (c.administrator) {
      files.system_windows_directory = u"C:\\" + Text(c.length - 9, u'w');
      temp = files.system_windows_directory + u"\\Temp\\";
    } else {
      temp = files.temp_path = u"C:\\" + Text(c.length - 4, u'a') + u"\\";
    }
    files.AddDirectory(temp);
    Text path;
    const auto exit = run.ExitOf([&] { path = TempFileName(run.ctx); });
    if (c.works) {
      EXPECT_EQ(exit, std::nullopt) << c.length;
      EXPECT_LT(path.size(), platform::file::kMaxPath) << c.length;
      EXPECT_TRUE(run.fake.files.FileExists(path)) << c.length;
    } else {
      EXPECT_EQ(exit, exit_code::Fatal(kEFail)) << c.length;
      ASSERT_EQ(run.fake.ui.boxes.size(), 1u) << c.length;
      EXPECT_EQ(run.fake.ui.boxes[0].text.rfind(u"TempFileName2", 0), 0u) << c.length;
      EXPECT_TRUE(files.FilesIn(temp).empty()) << c.length;
      EXPECT_TRUE(files.private_directories.empty()) << c.length;
    }
  }
}

struct ResourceExportTest : testing::Test {
  FakeRun run;
  const Text path = kTemp + u"out.bin";
};

// The bytes land unchanged, over whatever the file held, in one write.
TEST_F(ResourceExportTest, WritesResourceOverExistingFile) {
  run.fake.resources.Add(u"KEZ_TOOLBAR", kPackage);
  run.fake.files.AddFile(path, Bytes(100, 0x55));
  EXPECT_EQ(WriteResourceToFile(run.ctx, path, u"KEZ_TOOLBAR"), 0);
  EXPECT_EQ(run.fake.files.GetFile(path)->data, kPackage);
  EXPECT_EQ(run.fake.files.OpenFileCount(), 0u);
}

// Missing, unloadable and empty resources fail with a negative code and write nothing.
TEST_F(ResourceExportTest, UnusableResourceFails) {
  run.fake.resources.Add(u"EMPTY", {});
  run.fake.resources.AddFailing(u"NO_ERROR_CODE", 0);
  run.fake.resources.AddFailing(u"NO_MEMORY", 8);
  struct Case {
    const char16_t* name;
    std::uint32_t result;
  } cases[] = {{u"MISSING", 0x80070716},
               {u"NO_MEMORY", 0x80070008},
               {u"EMPTY", static_cast<std::uint32_t>(kResourceUnavailable)},
               {u"NO_ERROR_CODE", static_cast<std::uint32_t>(kResourceUnavailable)}};
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<std::uint32_t>(WriteResourceToFile(run.ctx, path, c.name)), c.result)
        << Utf8FromText(c.name);
    EXPECT_FALSE(run.fake.files.FileExists(path)) << Utf8FromText(c.name);
  }
}

// A file that cannot be opened is left as it was; a failed write leaves no file at all.
TEST_F(ResourceExportTest, UnwritableFile) {
  run.fake.resources.Add(u"MSI", kPackage);
  run.fake.files.AddFile(path, Bytes(3, 1));
  run.fake.files.locked.insert(path);
  EXPECT_EQ(static_cast<std::uint32_t>(WriteResourceToFile(run.ctx, path, u"MSI")),
            kFoldedSharingViolation);
  EXPECT_EQ(run.fake.files.GetFile(path)->data, Bytes(3, 1));

  const Text full = kTemp + u"full.bin";
  run.fake.files.failing_writes.insert(full);
  EXPECT_EQ(static_cast<std::uint32_t>(WriteResourceToFile(run.ctx, full, u"MSI")),
            kFoldedDiskFull);
  EXPECT_FALSE(run.fake.files.FileExists(full));
  EXPECT_EQ(run.fake.files.OpenFileCount(), 0u);
}

// A failed write whose file cannot be deleted either leaves it empty, never
// holding part of the package: by its path and in the run's own folder alike.
TEST_F(ResourceExportTest, UndeletableHalfWrittenFileIsEmptied) {
  run.fake.resources.Add(u"MSI", Bytes(64, 0x4D));
  const Text own = TempFileName(run.ctx);
  run.fake.seam.FailEvery("FileSystem::Write");
  run.fake.seam.FailEvery("FileSystem::DeleteFile");
  run.fake.seam.FailEvery("FileSystem::DeleteIn");
  for (const Text& target : {path, own}) {
    EXPECT_EQ(static_cast<std::uint32_t>(WriteResourceToFile(run.ctx, target, u"MSI")),
              kFoldedDiskFull)
        << Utf8FromText(target);
    ASSERT_TRUE(run.fake.files.FileExists(target)) << Utf8FromText(target);
    EXPECT_TRUE(run.fake.files.GetFile(target)->data.empty()) << Utf8FromText(target);
  }
}

// The export goes to a fresh OBM temporary file.
TEST_F(ResourceExportTest, ExportToTemporaryFile) {
  run.fake.resources.Add(u"OBLANGPACK_DE_DE", kPackage);
  const Text out = ResExportToFile(run.ctx, u"OBLANGPACK_DE_DE");
  EXPECT_EQ(out.substr(0, run.ctx.TempFiles.PrivateFolder.Path.size()),
            run.ctx.TempFiles.PrivateFolder.Path);
  EXPECT_EQ(out.substr(out.rfind(u'\\') + 1, 3), u"OBM");
  EXPECT_EQ(run.fake.files.GetFile(out)->data, kPackage);
}

// A failed export ends the run with "ResExportToFile", the system text and the error's low word.
TEST_F(ResourceExportTest, ExportFailureIsFatal) {
  run.fake.system.messages[1814] = u"The specified resource name cannot be found.\r\n";
  EXPECT_EQ(run.ExitOf([&] { ResExportToFile(run.ctx, u"OBLANGPACK_XX_XX"); }),
            platform::error::kResourceNameNotFound);
  ASSERT_EQ(run.fake.ui.boxes.size(), 1u);
  EXPECT_EQ(run.fake.ui.boxes[0].text,
            u"ResExportToFileThe specified resource name cannot be found.\r\n");
}

struct PackageCacheTest : testing::Test {
  PackageCacheTest() { run.fake.resources.Add(u"MSI", kPackage); }
  FakeRun run;
};

// The machine-wide folder first, hidden and system, found again as it was
// on a second call. The user's roaming folder without administrator rights;
// with them, which the user may point anywhere, the run's own temporary
// folder in its place. Asking for the user's folder first leaves the
// machine-wide one as it is.
TEST_F(PackageCacheTest, FolderChoiceAndAttributes) {
  constexpr std::uint32_t kHiddenSystem = 0x2 | 0x4 | 0x10;
  HeldFolder folder;
  EXPECT_EQ(PackageCacheFolder(run.ctx, false, &folder), 0);
  EXPECT_EQ(folder.Path, kCommonCache);
  EXPECT_EQ(run.fake.files.DirectoryAttributes(kCommonCache), kHiddenSystem);
  EXPECT_EQ(run.fake.files.private_directories.at(fake::Folded(kCommonEntry)),
            kCacheFolderSecurity);
  EXPECT_EQ(PackageCacheFolder(run.ctx, false, &folder), 0);
  EXPECT_EQ(folder.Path, kCommonCache);
  EXPECT_EQ(PackageCacheFolder(run.ctx, true, &folder), 0);
  EXPECT_EQ(folder.Path, run.ctx.TempFiles.PrivateFolder.Path);
  EXPECT_FALSE(run.fake.files.DirectoryExists(kUserCache));

  FakeRun unelevated;
  unelevated.fake.security.administrator = false;
  EXPECT_EQ(PackageCacheFolder(unelevated.ctx, true, &folder), 0);
  EXPECT_EQ(folder.Path, kUserCache);
  EXPECT_EQ(unelevated.fake.files.DirectoryAttributes(kUserCache), kHiddenSystem);
  EXPECT_EQ(PackageCacheFolder(unelevated.ctx, false, &folder), 0);
  EXPECT_EQ(folder.Path, kCommonCache);
}

// An elevated run uses a machine folder found in place only when no one but
// an administrator can have made it as it stands (one of its own earlier
// runs); any other is not taken over but moved aside, with its access list
// and all it holds, to the first free name (an earlier run's aside may hold
// the first), and the folder made anew for the package. Without
// administrator rights any folder there will do.
TEST_F(PackageCacheTest, FoundFolderUsedOnlyWhenAdministratorsMadeIt) {
  using Owner = fake::FakeFileSystem::Owner;
  using Acl = fake::FakeFileSystem::Acl;
  struct Case {
    const char* name;
    Acl found;
    bool used;
  } cases[] = {
      {"an earlier run's: the Administrators', closed to users",
       Acl{Owner::kAdministrators, false, false}, true},
      {"SYSTEM's, closed to users", Acl{Owner::kSystem, false, false}, true},
      {"the user's", Acl{Owner::kUser, true, false}, false},
      {"the Administrators', but users may write in it", Acl{Owner::kAdministrators, true, false},
       false},
      {"the Administrators', but users may add to it", Acl{Owner::kAdministrators, false, true},
       false},
      {"another user's, closed to the user", Acl{Owner::kOtherUser, false, false}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeRun found;
    found.fake.resources.Add(u"MSI", kPackage);
    fake::FakeFileSystem& files = found.fake.files;
    files.AddFile(kCommonCache + u"notes.txt", {'x'});
    files.SetAcl(kCommonCache, c.found);
    found.fake.system.tick_count = 0xBEEF;
    files.AddDirectory(kCommonEntry + u".old-BEEF");
    EXPECT_EQ(ExtractMsi(found.ctx), kCacheFile);
    EXPECT_EQ(files.GetFile(kCacheFile)->data, kPackage);
    Text kept = kCommonEntry;
    if (c.used) {
      EXPECT_TRUE(files.moved_aside.empty());
    } else {
      ASSERT_EQ(files.moved_aside.size(), 1u);
      const auto& [from, to] = files.moved_aside[0];
      EXPECT_EQ(from, fake::Folded(kCommonEntry));
      EXPECT_EQ(to, fake::Folded(kCommonEntry + u".old-BEF0"));
      kept = to;
      EXPECT_EQ(files.AclOf(kCommonCache).owner, Owner::kAdministrators);
      EXPECT_FALSE(files.AclOf(kCommonCache).user_may_change);
      EXPECT_FALSE(files.AclOf(kCommonCache).user_may_add);
    }
    EXPECT_EQ(files.AclOf(kept).owner, c.found.owner);
    EXPECT_EQ(files.AclOf(kept).user_may_change, c.found.user_may_change);
    EXPECT_EQ(files.GetFile(kept + u"\\notes.txt")->data, Bytes{'x'});

    FakeRun unelevated;
    unelevated.fake.security.administrator = false;
    unelevated.fake.resources.Add(u"MSI", kPackage);
    unelevated.fake.files.AddDirectory(kCommonCache);
    unelevated.fake.files.SetAcl(kCommonCache, c.found);
    EXPECT_EQ(ExtractMsi(unelevated.ctx), kCacheFile);
  }
}

// A cache file left in place is removed first, so the package is a new file.
TEST_F(PackageCacheTest, ReplacesLeftFile) {
  ExtractMsi(run.ctx);
  run.ctx.PackageCache.Hold.reset();
  run.fake.files.UserWrite(kCacheFile, Bytes(5, 7));
  run.fake.files.deleted.clear();
  EXPECT_EQ(ExtractMsi(run.ctx), kCacheFile);
  EXPECT_EQ(run.fake.files.deleted, std::vector<Text>{fake::Folded(kCacheFile)});
  EXPECT_EQ(run.fake.files.GetFile(kCacheFile)->data, kPackage);
  EXPECT_EQ(run.fake.files.FilesIn(kCommonCache).size(), 1u);
}

// The folder query's failure comes back as it is; a folder that cannot be made, folded.
TEST_F(PackageCacheTest, FolderFailures) {
  HeldFolder folder{u"untouched"};
  run.fake.files.folder_errors[platform::file::kCsidlCommonAppData] =
      static_cast<std::int32_t>(0x80070003);
  EXPECT_EQ(static_cast<std::uint32_t>(PackageCacheFolder(run.ctx, false, &folder)), 0x80070003u);
  run.fake.security.administrator = false;
  run.fake.files.read_only_directories.insert(u"C:\\Users\\Tester\\AppData\\Roaming");
  EXPECT_EQ(static_cast<std::uint32_t>(PackageCacheFolder(run.ctx, true, &folder)), 0x80070005u);
  EXPECT_EQ(folder.Path, u"untouched");
}

// The written file stays held sharing read only: others may read it but not
// write or delete it. The run's second extraction hands back the held copy,
// written and read back once, without writing it again.
TEST_F(PackageCacheTest, HeldUntilWrittenAgain) {
  EXPECT_EQ(ExtractMsi(run.ctx), kCacheFile);
  EXPECT_EQ(run.fake.files.OpenFileCount(), 1u);
  platform::File reader(run.fake.files);
  EXPECT_EQ(reader.OpenShareReadOnly(kCacheFile), 0u);
  reader.Reset();
  platform::File writer(run.fake.files);
  EXPECT_EQ(writer.CreateForWrite(kCacheFile), kSharingViolation);
  EXPECT_FALSE(run.fake.files.DeleteFile(kCacheFile));

  run.fake.files.changed.clear();
  EXPECT_EQ(ExtractMsi(run.ctx), kCacheFile);
  EXPECT_TRUE(run.fake.files.changed.empty());
  EXPECT_EQ(run.fake.files.OpenFileCount(), 1u);
  EXPECT_EQ(run.fake.files.FilesIn(kCommonCache).size(), 1u);
  run.ctx.PackageCache.Hold.reset();
  EXPECT_TRUE(run.fake.files.DeleteFile(kCacheFile));
}

// A scanner or the indexer opens a fresh file sharing deletion: deleting it
// then succeeds, but its name stays pending deletion, refusing every open
// and create, until the scanner closes it. The package then goes to an
// alternate in the same folder, never to the run's temporary folder; once
// the scanner is done, the folder holds that one copy. While the run holds
// its copy, a second extraction meets no scanner at all.
TEST_F(PackageCacheTest, ScannerHoldingTheNameKeepsTheMachineFolder) {
  fake::FakeFileSystem& files = run.fake.files;
  platform::FileHandle scanner = 0;
  files.after_written = [&](const Text& path) {
    if (scanner == 0) {
      ASSERT_EQ(files.UserOpenSharingAll(path, &scanner), 0u);
    }
  };
  EXPECT_EQ(ExtractMsi(run.ctx), kCacheFile);
  ASSERT_NE(scanner, 0u);
  EXPECT_EQ(ExtractMsi(run.ctx), kCacheFile);

  // The installation has returned and a later extraction writes anew.
  run.ctx.PackageCache.Hold.reset();
  EXPECT_EQ(ExtractMsi(run.ctx), Alternate(1000000));
  EXPECT_TRUE(files.DeletePending(kCacheFile));
  platform::File reader(files);
  EXPECT_EQ(reader.OpenForRead(kCacheFile), 5u);
  EXPECT_EQ(files.GetFile(Alternate(1000000))->data, kPackage);

  files.UserClose(scanner);
  EXPECT_FALSE(files.FileExists(kCacheFile));
  EXPECT_EQ(files.FilesIn(kCommonCache).size(), 1u);
  EXPECT_TRUE(files.FileExists(Alternate(1000000)));
}

// A first run writes the package as the base name and ".msi" in the
// machine-wide cache; one longer than a read reads back whole.
TEST_F(PackageCacheTest, WritesCacheFile) {
  Text path;
  EXPECT_EQ(WriteToPackageCache(run.ctx, BasePackage(), &path), 0);
  EXPECT_EQ(path, kCacheFile);
  EXPECT_EQ(run.fake.files.GetFile(kCacheFile)->data, kPackage);
  EXPECT_EQ(ExtractMsi(run.ctx), kCacheFile);

  FakeRun large;
  large.fake.resources.Add(u"MSI", TwoReadsLong());
  EXPECT_EQ(ExtractMsi(large.ctx), kCacheFile);
  EXPECT_EQ(large.fake.files.GetFile(kCacheFile)->data, TwoReadsLong());
}

// A cause that lies in the machine's folder (no write access, a failing
// write, a file at the folder's name) moves the package to the next
// location, without numbered alternates and leaving nothing behind: the
// user's folder, or for an elevated run its own temporary folder. An
// unelevated run never moves another party's entry aside: a file, or a
// junction leading nowhere, at the folder's name stays as it is (elevated,
// those two are moved aside and the folder made anew).
TEST_F(PackageCacheTest, FolderCausesMoveOn) {
  struct Case {
    const char* name;
    void (*setup)(fake::FakeFileSystem&);
    bool elevated_too;
  } cases[] = {
      {"no write access",
       [](fake::FakeFileSystem& f) { f.read_only_directories.insert(u"C:\\ProgramData"); }, true},
      {"the write fails", [](fake::FakeFileSystem& f) { f.failing_writes.insert(kCacheFile); },
       true},
      {"a file at the folder's name that another program holds without delete sharing",
       [](fake::FakeFileSystem& f) {
         f.AddFile(kCommonEntry, {'x'});
         ASSERT_EQ(f.UserKeepHandleWithoutDeleteSharing(kCommonEntry), 0u);
       },
       true},
      {"a file at the folder's name",
       [](fake::FakeFileSystem& f) { ASSERT_EQ(f.UserWrite(kCommonEntry, {'x'}), 0u); }, false},
      {"a junction at the folder's name whose folder has gone",
       [](fake::FakeFileSystem& f) {
         const Text gone = u"C:\\Users\\Tester\\gone";
         ASSERT_EQ(f.UserCreateDirectory(gone), 0u);
         ASSERT_EQ(f.UserMakeJunction(kCommonEntry, gone), 0u);
         ASSERT_EQ(f.UserRename(gone, gone + u".old"), 0u);
       },
       false},
  };
  for (const auto& c : cases) {
    for (bool administrator : {true, false}) {
      if (administrator && !c.elevated_too) continue;
      SCOPED_TRACE(std::string(c.name) + (administrator ? " elevated" : " unelevated"));
      FakeRun moved;
      moved.fake.security.administrator = administrator;
      moved.fake.resources.Add(u"MSI", kPackage);
      c.setup(moved.fake.files);
      const std::optional<fake::FakeFileSystem::Entry> file =
          moved.fake.files.GetFile(kCommonEntry);
      const Text stood = moved.fake.files.Resolve(kCommonEntry);
      const Text folder = administrator ? moved.ctx.TempFiles.PrivateFolder.Path : kUserCache;
      const Text path = ExtractMsi(moved.ctx);
      EXPECT_EQ(path, (administrator ? moved.ctx.TempFiles.PrivateFolder.Path : folder) +
                          settings::kCacheFileBaseName + u".msi");
      EXPECT_EQ(moved.fake.files.GetFile(path)->data, kPackage);
      EXPECT_TRUE(moved.fake.files.FilesIn(kCommonCache).empty());
      EXPECT_TRUE(moved.fake.files.moved_aside.empty());
      EXPECT_EQ(moved.fake.files.Resolve(kCommonEntry), stood);
      if (file) {
        EXPECT_EQ(moved.fake.files.GetFile(kCommonEntry)->data, file->data);
      }
    }
  }
}

// Neither folder usable: the last error ends the run.
TEST_F(PackageCacheTest, NoFolderIsFatal) {
  run.fake.security.administrator = false;
  run.fake.files.read_only_directories = {u"C:\\ProgramData"};
  run.fake.files.folder_errors[platform::file::kCsidlAppData] =
      static_cast<std::int32_t>(0x80070003);
  run.fake.system.messages[3] = u"The system cannot find the path specified.\r\n";
  EXPECT_EQ(run.ExitOf([&] { ExtractMsi(run.ctx); }), platform::error::kPathNotFound);
  ASSERT_EQ(run.fake.ui.boxes.size(), 1u);
  EXPECT_EQ(run.fake.ui.boxes[0].text,
            u"ExtractMsi: The system cannot find the path specified.\r\n");
}

// A file that does not read back as written is deleted, and counts as a
// cause in the folder: no alternates are written after it. Other bytes,
// one byte short, empty or one byte long all fail; so does a package of
// more than one read's worth whose last byte alone differs.
TEST_F(PackageCacheTest, FileThatFailsItsReadBackIsDeleted) {
  const Bytes large = TwoReadsLong();
  Bytes large_changed = large;
  ++large_changed.back();
  struct Case {
    const char* name;
    Bytes package;
    Bytes found;
  } cases[] = {
      {"other bytes", kPackage, {'e', 'v', 'i', 'l'}},
      {"one byte short", kPackage, Bytes(kPackage.begin(), kPackage.end() - 1)},
      {"empty", kPackage, {}},
      {"one byte long", kPackage,
       [] {
         Bytes longer = kPackage;
         longer.push_back(0);
         return longer;
       }()},
      {"the last byte of the second read", large, large_changed},
      {"one byte short of the second read", large, Bytes(large.begin(), large.end() - 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeRun copied;
    copied.fake.resources.Add(u"MSI", c.package);
    copied.fake.security.administrator = false;
    copied.fake.files.read_only_directories = {u"C:\\ProgramData"};
    int rewrites = 0;
    copied.fake.files.after_written = [&](const Text& path) {
      if (path.rfind(fake::Folded(kUserCache), 0) != 0) return;
      ++rewrites;
      ASSERT_EQ(copied.fake.files.UserWrite(path, c.found), 0u);
    };
    EXPECT_EQ(copied.ExitOf([&] { ExtractMsi(copied.ctx); }), platform::error::kAccessDenied);
    EXPECT_EQ(rewrites, 1);
    EXPECT_TRUE(copied.fake.files.FilesIn(kUserCache).empty());
  }
}

// A held cache file moves the package to "_" and the tick count; each held alternate adds 1.
TEST_F(PackageCacheTest, AlternatesCountFromTickCount) {
  run.fake.system.tick_count = 4000000000u;
  run.fake.files.locked = {kCacheFile, Alternate(4000000000u), Alternate(4000000002u)};
  Text path;
  EXPECT_EQ(WriteToPackageCache(run.ctx, BasePackage(), &path), 0);
  EXPECT_EQ(path, Alternate(4000000001u));
  EXPECT_EQ(run.fake.files.GetFile(path)->data, kPackage);
  EXPECT_EQ(run.fake.files.FilesIn(kCommonCache).size(), 1u);
}

// The 100th alternate is still tried; after the cache file and 100
// alternates fail, the last failure is the result.
TEST_F(PackageCacheTest, GivesUpAfterHundredAlternates) {
  run.fake.files.locked.insert(kCacheFile);
  for (std::uint32_t n = 0; n < 99; ++n) run.fake.files.locked.insert(Alternate(1000000 + n));
  Text path;
  EXPECT_EQ(WriteToPackageCache(run.ctx, BasePackage(), &path), 0);
  EXPECT_EQ(path, Alternate(1000099));
  run.ctx.PackageCache.Hold.reset();
  ASSERT_TRUE(run.fake.files.DeleteFile(path));

  run.fake.files.locked.insert(Alternate(1000099));
  EXPECT_EQ(static_cast<std::uint32_t>(WriteToPackageCache(run.ctx, BasePackage(), &path)),
            kFoldedSharingViolation);
  EXPECT_TRUE(path.empty());
  // The 101st name would have worked: the count stops at 100.
  EXPECT_FALSE(run.fake.files.FileExists(Alternate(1000100)));
  EXPECT_EQ(run.fake.files.FilesIn(kCommonCache).size(), 0u);
}

// ExtractMsi's failures are fatal with "ExtractMsi: " and the system text.
TEST_F(PackageCacheTest, ExtractFailureIsFatal) {
  run.fake.system.messages[kSharingViolation] = u"The file is in use.\r\n";
  run.fake.files.locked.insert(kCacheFile);
  for (std::uint32_t n = 0; n < 100; ++n) run.fake.files.locked.insert(Alternate(1000000 + n));
  EXPECT_EQ(run.ExitOf([&] { ExtractMsi(run.ctx); }), kSharingViolation);
  ASSERT_EQ(run.fake.ui.boxes.size(), 1u);
  EXPECT_EQ(run.fake.ui.boxes[0].text, u"ExtractMsi: The file is in use.\r\n");

  FakeRun empty;
  empty.fake.resources.Add(u"MSI", {});
  EXPECT_EQ(empty.ExitOf([&] { ExtractMsi(empty.ctx); }), exit_code::Fatal(kEFail));
}

}  // namespace
}  // namespace ombrix
