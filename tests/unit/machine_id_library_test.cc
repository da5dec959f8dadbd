#include "links/machine_id_library.h"

#include <gtest/gtest.h>

#include "core/context.h"
#include "platform/fake/fake_platform.h"
#include "stub_test_support.h"

namespace ombrix {
namespace {

constexpr char16_t kLibraryPath[] = u"C:\\Users\\Tester\\AppData\\Local\\Temp\\OBM1A2B.TMP";

// Files left in the run's own temporary folder, if it made one.
std::size_t LeftFiles(test::FakeRun& run) {
  const Text& folder = run.ctx.TempFiles.PrivateFolder.Path;
  return folder.empty() ? 0 : run.fake.files.FilesIn(folder).size();
}

class MachineIdLibraryTest : public testing::Test {
 protected:
  test::FakeRun run_;
};

// The whole use: loaded from the path, initialized with a fresh database file,
// asked once, destroyed, the database deleted and the library unloaded.
TEST_F(MachineIdLibraryTest, LoadsAsksAndReleases) {
  Text database;
  {
    MachineIdLibrary library(run_.ctx, u"obk2012", u"12.0.1042.7", kLibraryPath);
    ASSERT_EQ(run_.fake.library.initializations.size(), 1u);
    database = run_.fake.library.initializations[0].database_path;
    // In the run's own folder: the library writes it with the run's rights.
    EXPECT_EQ(database.rfind(run_.ctx.TempFiles.PrivateFolder.Path + u"rep", 0), 0u)
        << Utf8FromText(database);
    EXPECT_TRUE(run_.fake.files.FileExists(database));
    EXPECT_EQ(run_.fake.library.initializations[0].product_word, u"obk2012");
    EXPECT_EQ(run_.fake.library.initializations[0].product_version, u"12.0.1042.7");
    EXPECT_EQ(library.GetMachineId(), *run_.fake.library.machine_id);
    EXPECT_EQ(library.LastError(), u"");
  }
  EXPECT_EQ(run_.fake.library.loaded_paths, std::vector<Text>{kLibraryPath});
  EXPECT_EQ(run_.fake.library.destroy_calls, 1);
  EXPECT_EQ(run_.fake.library.loaded_now, 0);
  EXPECT_FALSE(run_.fake.files.FileExists(database));
}

// Every failure leaves the identifier empty, names itself, and releases what
// was acquired: no destroy without initialization, no database left behind,
// the module unloaded.
TEST_F(MachineIdLibraryTest, FailuresLeaveNoIdentifierAndReleaseEverything) {
  const struct {
    const char* what;
    Text path;
    bool load_fails;
    const char* missing_export;
    std::int32_t init_status;
    std::int32_t get_status;
    Text last_error;
    int loads;
    int inits;
    int gets;
    int destroys;
  } kCases[] = {
      {"empty path", u"", false, nullptr, 0, 0, u"CanNotLoadLib", 0, 0, 0, 0},
      {"load fails", kLibraryPath, true, nullptr, 0, 0, u"CanNotLoadLib", 1, 0, 0, 0},
      {"no id export", kLibraryPath, false, "KezRLGetMachineId", 0, 0, u"CanNotGetProcAddress", 1,
       0, 0, 0},
      {"no destroy export", kLibraryPath, false, "KezRLDestroy", 0, 0, u"CanNotGetProcAddress", 1,
       0, 0, 0},
      {"no init export", kLibraryPath, false, "KezRLInitialization", 0, 0, u"CanNotGetProcAddress",
       1, 0, 0, 0},
      {"init fails", kLibraryPath, false, nullptr, -2147467259, 0, u"KezRLInitializationError", 1,
       1, 0, 0},
      {"id fails", kLibraryPath, false, nullptr, 0, -1, u"KezRLGetMachineIdError", 1, 1, 1, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    test::FakeRun run;
    run.fake.library.load_fails = c.load_fails;
    if (c.missing_export != nullptr) run.fake.library.missing_exports.insert(c.missing_export);
    run.fake.library.initialization_status = c.init_status;
    run.fake.library.get_machine_id_status = c.get_status;
    {
      MachineIdLibrary library(run.ctx, u"obk2012", u"12.0.1042.7", c.path);
      EXPECT_EQ(library.GetMachineId(), u"");
      EXPECT_EQ(library.LastError(), c.last_error);
    }
    EXPECT_EQ(static_cast<int>(run.fake.library.loaded_paths.size()), c.loads);
    EXPECT_EQ(static_cast<int>(run.fake.library.initializations.size()), c.inits);
    EXPECT_EQ(run.fake.library.get_machine_id_calls, c.gets);
    EXPECT_EQ(run.fake.library.destroy_calls, c.destroys);
    EXPECT_EQ(run.fake.library.loaded_now, 0);
    EXPECT_EQ(run.fake.library.frees, c.load_fails || c.path.empty() ? 0 : 1);
    EXPECT_EQ(LeftFiles(run), 0u);
  }
}

// Without a temporary file the library still runs, with the empty text as
// its database path: no file in the user's temporary folder, or, elevated,
// no folder of the run's own.
TEST_F(MachineIdLibraryTest, NoDatabaseFilePassesEmptyPath) {
  for (bool administrator : {false, true}) {
    SCOPED_TRACE(administrator);
    test::FakeRun run;
    run.fake.security.administrator = administrator;
    run.fake.files.fail_temp_file_name = true;
    run.fake.files.read_only_directories.insert(u"C:\\windows\\Temp");
    MachineIdLibrary library(run.ctx, u"obk2012", u"12.0.1042.7", kLibraryPath);
    ASSERT_EQ(run.fake.library.initializations.size(), 1u);
    EXPECT_EQ(run.fake.library.initializations[0].database_path, u"");
    EXPECT_EQ(library.GetMachineId(), *run.fake.library.machine_id);
  }
}

// A library that reports success but hands back no text gives no identifier.
TEST_F(MachineIdLibraryTest, NullIdentifierIsEmpty) {
  run_.fake.library.machine_id.reset();
  MachineIdLibrary library(run_.ctx, u"obk2012", u"12.0.1042.7", kLibraryPath);
  EXPECT_EQ(library.GetMachineId(), u"");
  EXPECT_EQ(LeftFiles(run_), 1u) << "the database, until the release";
}

}  // namespace
}  // namespace ombrix
