// Writing carried resources to temporary files and the base package to its cache.
#include <gtest/gtest.h>

#include "core/exit_codes.h"
#include "core/failure.h"
#include "core/numbers.h"
#include "core/resource_export.h"
#include "core/temp_files.h"
#include "core/text_edits.h"
#include "install/package_cache.h"
#include "ombrix/build_settings.h"
#include "stub_test_support.h"

namespace ombrix {
namespace {

using test::FakeRun;

const Text kTemp = u"C:\\Users\\Tester\\AppData\\Local\\Temp\\";
const Text kCommonCache = Text(u"C:\\ProgramData\\") + settings::kProductCode + u"\\";
const Text kUserCache =
    Text(u"C:\\Users\\Tester\\AppData\\Roaming\\") + settings::kProductCode + u"\\";
const Text kCacheFile = kCommonCache + settings::kCacheFileBaseName + u".msi";
const Bytes kPackage = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

constexpr std::uint32_t kSharingViolation = 32;
constexpr std::uint32_t kFoldedSharingViolation = 0x80070020;
constexpr std::uint32_t kFoldedDiskFull = 0x80070070;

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

// A new empty file in the temporary folder, named by the first three letters of the prefix.
TEST(TempFileNameTest, CreatesEmptyObmFile) {
  FakeRun run;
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
}

// An elevated run makes one folder of its own in the temporary folder, with
// an access list for Administrators and SYSTEM only, and puts every
// temporary file there; nothing else is left in the temporary folder.
TEST(TempFileNameTest, ElevatedRunKeepsItsFilesInItsOwnFolder) {
  FakeRun run;
  run.fake.system.tick_count = 0x12345678;
  const Text first = TempFileName(run.ctx);
  const Text second = TempFileName(run.ctx);
  const Text folder = kTemp + u"OB5678\\";
  EXPECT_EQ(run.ctx.TempFiles.PrivateFolder, folder);
  ASSERT_EQ(run.fake.files.private_directories.size(), 1u);
  const auto& [created, security] = *run.fake.files.private_directories.begin();
  EXPECT_EQ(created, u"c:\\users\\tester\\appdata\\local\\temp\\ob5678");
  EXPECT_EQ(security, u"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)");
  EXPECT_EQ(first, folder + u"OBM1A2B.TMP");
  EXPECT_EQ(second, folder + u"OBM1A2C.TMP");
  EXPECT_TRUE(run.fake.files.GetFile(first).has_value());
  EXPECT_TRUE(run.fake.files.FilesIn(kTemp).empty());
}

// Without administrator rights nothing is handed on with more rights than
// the user's own: the files stay in the temporary folder itself.
TEST(TempFileNameTest, UnelevatedRunUsesTheTemporaryFolder) {
  FakeRun run;
  run.fake.security.administrator = false;
  EXPECT_EQ(TempFileName(run.ctx), kTemp + u"OBM1A2B.TMP");
  EXPECT_TRUE(run.fake.files.private_directories.empty());
}

// A name someone took first (a folder or file there already, or one the
// system refuses) is given up for the next number; when every attempt is
// spoiled the run ends rather than fall back to the temporary folder itself.
TEST(TempFileNameTest, TakenFolderNamesAreSkipped) {
  FakeRun run;
  run.fake.system.tick_count = 0xFFFE;
  run.fake.files.AddDirectory(kTemp + u"OBFFFE");
  run.fake.files.AddFile(kTemp + u"OBFFFF", {});
  run.fake.files.denied_private_directories.insert(
      u"c:\\users\\tester\\appdata\\local\\temp\\ob0000");
  EXPECT_EQ(TempFileName(run.ctx), kTemp + u"OB0001\\OBM1A2B.TMP");

  FakeRun spoiled;
  spoiled.fake.system.tick_count = 0x4240;
  for (char16_t digit : Text(u"0123456789abcdef")) {
    spoiled.fake.files.denied_private_directories.insert(
        Text(u"c:\\users\\tester\\appdata\\local\\temp\\ob424") + digit);
  }
  EXPECT_EQ(spoiled.ExitOf([&] { TempFileName(spoiled.ctx); }), exit_code::Fatal(kEFail));
  ASSERT_EQ(spoiled.fake.ui.boxes.size(), 1u);
  EXPECT_EQ(spoiled.fake.ui.boxes[0].text.rfind(u"TempFileName2", 0), 0u);
  EXPECT_TRUE(spoiled.fake.files.private_directories.empty());
}

// A temporary folder that cannot be had ends the run with "TempFileName1";
// one in which nothing can be created, with "TempFileName2"; both E_FAIL,
// with and without administrator rights.
TEST(TempFileNameTest, FailuresAreFatal) {
  struct Case {
    const char* name;
    void (*setup)(fake::FakeFileSystem&);
    const char16_t* context;
  } cases[] = {
      {"no temp path", [](fake::FakeFileSystem& f) { f.fail_temp_path = true; }, u"TempFileName1"},
      {"temp path of 260 characters",
       [](fake::FakeFileSystem& f) { f.temp_path = u"C:\\" + Text(257, u'a'); }, u"TempFileName1"},
      {"no unique name", [](fake::FakeFileSystem& f) { f.fail_temp_file_name = true; },
       u"TempFileName2"},
      {"read-only temporary folder",
       [](fake::FakeFileSystem& f) { f.read_only_directories.insert(f.temp_path); },
       u"TempFileName2"},
      {"missing temporary folder",
       [](fake::FakeFileSystem& f) { f.temp_path = u"C:\\Users\\Tester\\Gone\\"; },
       u"TempFileName2"},
  };
  for (const auto& c : cases) {
    for (bool administrator : {true, false}) {
      FakeRun run;
      run.fake.security.administrator = administrator;
      c.setup(run.fake.files);
      EXPECT_EQ(run.ExitOf([&] { TempFileName(run.ctx); }), exit_code::Fatal(kEFail)) << c.name;
      ASSERT_EQ(run.fake.ui.boxes.size(), 1u) << c.name;
      EXPECT_EQ(run.fake.ui.boxes[0].text.rfind(c.context, 0), 0u)
          << c.name << " " << administrator << ": " << Utf8FromText(run.fake.ui.boxes[0].text);
    }
  }
}

// The platform takes a folder of at most 246 characters for its names; the
// run's own folder adds seven. The longest temporary folder that works
// gives a name within MAX_PATH, one character more ends the run with
// "TempFileName2" and creates nothing.
TEST(TempFileNameTest, LongTemporaryFolders) {
  struct Case {
    bool administrator;
    std::size_t length;  // of the temporary folder, with its backslash
    bool works;
  } cases[] = {{true, 239, true},
               {true, 240, false},
               {false, 246, true},
               {false, 247, false},
               {false, 259, false}};
  for (const auto& c : cases) {
    FakeRun run;
    run.fake.security.administrator = c.administrator;
    run.fake.files.temp_path = u"C:\\" + Text(c.length - 4, u'a') + u"\\";
    run.fake.files.AddDirectory(run.fake.files.temp_path);
    Text path;
    const auto exit = run.ExitOf([&] { path = TempFileName(run.ctx); });
    const std::string what =
        std::to_string(c.length) + (c.administrator ? " elevated" : " unelevated");
    if (c.works) {
      EXPECT_EQ(exit, std::nullopt) << what;
      EXPECT_LT(path.size(), platform::file::kMaxPath) << what;
      EXPECT_TRUE(run.fake.files.FileExists(path)) << what;
    } else {
      EXPECT_EQ(exit, exit_code::Fatal(kEFail)) << what;
      ASSERT_EQ(run.fake.ui.boxes.size(), 1u) << what;
      EXPECT_EQ(run.fake.ui.boxes[0].text.rfind(u"TempFileName2", 0), 0u) << what;
      EXPECT_TRUE(run.fake.files.private_directories.empty()) << what;
      EXPECT_TRUE(run.fake.files.FilesIn(run.fake.files.temp_path).empty()) << what;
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
// holding part of the package.
TEST_F(ResourceExportTest, UndeletableHalfWrittenFileIsEmptied) {
  run.fake.resources.Add(u"MSI", Bytes(64, 0x4D));
  run.fake.seam.FailEvery("FileSystem::Write");
  run.fake.seam.FailEvery("FileSystem::DeleteFile");
  EXPECT_EQ(static_cast<std::uint32_t>(WriteResourceToFile(run.ctx, path, u"MSI")),
            kFoldedDiskFull);
  ASSERT_TRUE(run.fake.files.FileExists(path));
  EXPECT_TRUE(run.fake.files.GetFile(path)->data.empty());
}

// The export goes to a fresh OBM temporary file.
TEST_F(ResourceExportTest, ExportToTemporaryFile) {
  run.fake.resources.Add(u"OBLANGPACK_DE_DE", kPackage);
  const Text out = ResExportToFile(run.ctx, u"OBLANGPACK_DE_DE");
  EXPECT_EQ(out.substr(0, kTemp.size()), kTemp);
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

// The machine-wide folder first, the user's when that cannot be had; hidden and system.
TEST_F(PackageCacheTest, FolderChoiceAndAttributes) {
  constexpr std::uint32_t kHiddenSystem = 0x2 | 0x4 | 0x10;
  Text folder;
  EXPECT_EQ(PackageCacheFolder(run.ctx, false, &folder), 0);
  EXPECT_EQ(folder, kCommonCache);
  EXPECT_EQ(run.fake.files.DirectoryAttributes(kCommonCache), kHiddenSystem);
  // A second call finds it in place.
  EXPECT_EQ(PackageCacheFolder(run.ctx, false, &folder), 0);
  EXPECT_EQ(PackageCacheFolder(run.ctx, true, &folder), 0);
  EXPECT_EQ(folder, kUserCache);
  EXPECT_EQ(run.fake.files.DirectoryAttributes(kUserCache), kHiddenSystem);
}

// The cache folder admits no writer but SYSTEM and the Administrators, whether
// made now or found in place. One found with another owner (the user's own,
// another user's) gets the Administrators as its owner first: an owner may
// always rewrite the DACL. One whose owner cannot be changed is not used.
TEST_F(PackageCacheTest, FolderIsAdminOnly) {
  using Owner = fake::FakeFileSystem::Owner;
  Text folder;
  EXPECT_EQ(PackageCacheFolder(run.ctx, false, &folder), 0);
  EXPECT_TRUE(run.fake.files.AdminOnly(kCommonCache));
  EXPECT_EQ(run.fake.files.AclOf(kCommonCache).owner, Owner::kAdministrators);

  for (Owner found : {Owner::kUser, Owner::kOtherUser, Owner::kSystem}) {
    FakeRun in_place;
    in_place.fake.files.AddDirectory(kUserCache);
    in_place.fake.files.SetAcl(kUserCache, {found, true, false});
    EXPECT_EQ(PackageCacheFolder(in_place.ctx, true, &folder), 0);
    EXPECT_TRUE(in_place.fake.files.AdminOnly(kUserCache));
    const auto acl = in_place.fake.files.AclOf(kUserCache);
    EXPECT_EQ(acl.owner, found == Owner::kSystem ? Owner::kSystem : Owner::kAdministrators);
    EXPECT_FALSE(acl.user_may_change);
    EXPECT_EQ(in_place.fake.files.UserGrantFullControl(kUserCache), 5u);
  }

  FakeRun planted;
  planted.fake.resources.Add(u"MSI", kPackage);
  planted.fake.files.AddDirectory(kCommonCache);
  planted.fake.files.refuse_ownership = true;
  EXPECT_EQ(static_cast<std::uint32_t>(PackageCacheFolder(planted.ctx, false, &folder)),
            0x80070005u);
  EXPECT_EQ(planted.fake.files.AclOf(kCommonCache).owner, Owner::kUser);
  EXPECT_EQ(ExtractMsi(planted.ctx), kUserCache + settings::kCacheFileBaseName + u".msi");
}

// A cache file left in place is removed first, so the package is a new file.
TEST_F(PackageCacheTest, ReplacesLeftFile) {
  run.fake.files.AddFile(kCacheFile, Bytes(5, 7));
  EXPECT_EQ(ExtractMsi(run.ctx), kCacheFile);
  EXPECT_EQ(run.fake.files.deleted, std::vector<Text>{kCacheFile});
  EXPECT_EQ(run.fake.files.GetFile(kCacheFile)->data, kPackage);
}

// The folder query's failure comes back as it is; a folder that cannot be made, folded.
TEST_F(PackageCacheTest, FolderFailures) {
  Text folder = u"untouched";
  run.fake.files.folder_errors[platform::file::kCsidlCommonAppData] =
      static_cast<std::int32_t>(0x80070003);
  EXPECT_EQ(static_cast<std::uint32_t>(PackageCacheFolder(run.ctx, false, &folder)), 0x80070003u);
  run.fake.files.read_only_directories.insert(u"C:\\Users\\Tester\\AppData\\Roaming");
  EXPECT_EQ(static_cast<std::uint32_t>(PackageCacheFolder(run.ctx, true, &folder)), 0x80070005u);
  EXPECT_EQ(folder, u"untouched");
}

// The written file stays held sharing read only: others may read it but not
// write or delete it. The run's second extraction gives up its own hold and
// writes the same file again, not an alternate.
TEST_F(PackageCacheTest, HeldUntilWrittenAgain) {
  EXPECT_EQ(ExtractMsi(run.ctx), kCacheFile);
  EXPECT_EQ(run.fake.files.OpenFileCount(), 1u);
  platform::File reader(run.fake.files);
  EXPECT_EQ(reader.OpenShareReadOnly(kCacheFile), 0u);
  reader.Reset();
  platform::File writer(run.fake.files);
  EXPECT_EQ(writer.CreateForWrite(kCacheFile), kSharingViolation);
  EXPECT_FALSE(run.fake.files.DeleteFile(kCacheFile));

  EXPECT_EQ(ExtractMsi(run.ctx), kCacheFile);
  EXPECT_EQ(run.fake.files.OpenFileCount(), 1u);
  EXPECT_EQ(run.fake.files.FilesIn(kCommonCache).size(), 1u);
  run.ctx.PackageCache.Hold.reset();
  EXPECT_TRUE(run.fake.files.DeleteFile(kCacheFile));
}

// A first run writes the package as the base name and ".msi" in the machine-wide cache.
TEST_F(PackageCacheTest, WritesCacheFile) {
  Text path;
  EXPECT_EQ(WriteToPackageCache(run.ctx, BasePackage(), &path), 0);
  EXPECT_EQ(path, kCacheFile);
  EXPECT_EQ(run.fake.files.GetFile(kCacheFile)->data, kPackage);
  EXPECT_EQ(ExtractMsi(run.ctx), kCacheFile);
}

// Without write access to the machine's folder the package goes to the user's.
TEST_F(PackageCacheTest, FallsBackToUsersFolder) {
  run.fake.files.read_only_directories.insert(u"C:\\ProgramData");
  EXPECT_EQ(ExtractMsi(run.ctx), kUserCache + settings::kCacheFileBaseName + u".msi");
  EXPECT_FALSE(run.fake.files.DirectoryExists(kCommonCache));
}

// Neither folder usable: the user's folder's error ends the run.
TEST_F(PackageCacheTest, NoFolderIsFatal) {
  run.fake.files.read_only_directories = {u"C:\\ProgramData"};
  run.fake.files.folder_errors[platform::file::kCsidlAppData] =
      static_cast<std::int32_t>(0x80070003);
  run.fake.system.messages[3] = u"The system cannot find the path specified.\r\n";
  EXPECT_EQ(run.ExitOf([&] { ExtractMsi(run.ctx); }), platform::error::kPathNotFound);
  ASSERT_EQ(run.fake.ui.boxes.size(), 1u);
  EXPECT_EQ(run.fake.ui.boxes[0].text,
            u"ExtractMsi: The system cannot find the path specified.\r\n");
}

// A held cache file moves the package to "_" and the tick count; each held alternate adds 1.
TEST_F(PackageCacheTest, AlternatesCountFromTickCount) {
  run.fake.system.tick_count = 4000000000u;
  run.fake.files.locked = {kCacheFile, Alternate(4000000000u), Alternate(4000000002u)};
  Text path;
  EXPECT_EQ(WriteToPackageCache(run.ctx, BasePackage(), &path), 0);
  EXPECT_EQ(path, Alternate(4000000001u));
  EXPECT_EQ(run.fake.files.GetFile(path)->data, kPackage);
}

// After the cache file and 100 alternates fail, the last failure is the result.
TEST_F(PackageCacheTest, GivesUpAfterHundredAlternates) {
  run.fake.files.locked.insert(kCacheFile);
  for (std::uint32_t n = 0; n < 100; ++n) run.fake.files.locked.insert(Alternate(1000000 + n));
  Text path;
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
