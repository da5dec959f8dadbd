// The seam monitor on the fake platform: which call fails and how, and what
// the ledger keeps of what the logic takes.
#include "platform/fake/seam_monitor.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/error_codes.h"
#include "platform/fake/fake_platform.h"

namespace ombrix {
namespace {

using platform::RegRoot;
namespace error = platform::error;
constexpr char16_t kKey[] = u"Software\\Ombrix";

// The nth call of the run fails, counted over every capability, in the way
// the plan names (the method's first error by default); the calls around it
// go through.
TEST(SeamMonitorTest, FailsTheNthCallAsWindowsDoes) {
  struct Case {
    std::size_t n;
    std::size_t variant;
    std::uint32_t open;
    bool module_name;
    std::uint32_t create;
  } cases[] = {
      {1, 0, error::kFileNotFound, true, 0},
      {1, 1, error::kAccessDenied, true, 0},
      {1, 2, error::kNotEnoughMemory, true, 0},
      {1, 3, error::kFileNotFound, true, 0},  // the ways wrap around
      {2, 0, 0, false, 0},
      {3, 1, 0, true, error::kNotEnoughMemory},
  };
  for (const auto& c : cases) {
    fake::FakePlatform fake;
    fake.registry.CreateKeyForTest(RegRoot::CurrentUser, kKey);
    fake.seam.FailCall(c.n, c.variant);
    platform::Platform& os = fake.platform();
    platform::RegKey opened(os.registry);
    EXPECT_EQ(opened.Open(RegRoot::CurrentUser, kKey, platform::reg::kRead), c.open) << c.n;
    EXPECT_EQ(opened.IsSet(), c.open == 0) << c.n;
    EXPECT_EQ(!os.files.ModuleFileName(260).empty(), c.module_name) << c.n;
    platform::RegKey created(os.registry);
    EXPECT_EQ(created.Create(RegRoot::CurrentUser, kKey, platform::reg::kWrite), c.create) << c.n;
    ASSERT_EQ(fake.seam.calls().size(), 3u);
    EXPECT_EQ(fake.seam.FailedCount(), 1u);
    EXPECT_TRUE(fake.seam.calls()[c.n - 1].failed);
  }
}

// Every call of one method from its kth on fails; other methods go through.
TEST(SeamMonitorTest, FailsEveryCallOfAMethodFromTheKth) {
  fake::FakePlatform fake;
  fake.registry.SetString(RegRoot::CurrentUser, kKey, u"A", u"1");
  fake.seam.FailEvery("Registry::QueryValue", 2);
  platform::RegKey key(fake.platform().registry);
  ASSERT_EQ(key.Open(RegRoot::CurrentUser, kKey, platform::reg::kRead), 0u);
  std::uint32_t size = 0;
  EXPECT_EQ(key.Query(u"A", nullptr, nullptr, &size), 0u);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(key.Query(u"A", nullptr, nullptr, &size), error::kFileNotFound);
  Text value;
  EXPECT_FALSE(key.ReadString(u"A", &value));  // the value has vanished between the two queries
}

// A write that fails leaves part of the data behind, as a full disk does.
TEST(SeamMonitorTest, FailedWriteIsShort) {
  for (std::size_t variant : {0u, 1u}) {
    fake::FakePlatform fake;
    const Text path = fake.files.temp_path + u"out.bin";
    {
      platform::File file(fake.platform().files);
      ASSERT_EQ(file.CreateForWrite(path), 0u);
      fake.seam.FailCall(2, variant);
      const std::uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
      EXPECT_EQ(file.Write(data, sizeof data),
                variant == 0 ? error::kDiskFull : error::kWriteFault);
    }
    EXPECT_EQ(fake.files.GetFile(path)->data, (Bytes{1, 2, 3, 4}));
  }
}

// The ledger holds what was handed out until it is given back and names the
// call that took it.
TEST(SeamMonitorTest, LedgerNamesWhatIsHeld) {
  fake::FakePlatform fake;
  fake.files.AddFile(u"C:\\in.bin", {1});
  platform::Platform& os = fake.platform();
  platform::RegKey key(os.registry);
  ASSERT_EQ(key.Create(RegRoot::CurrentUser, kKey, platform::reg::kWrite), 0u);
  platform::File file(os.files);
  ASSERT_EQ(file.OpenForRead(u"C:\\in.bin"), 0u);
  ASSERT_EQ(fake.seam.Outstanding().size(), 2u);
  const std::string report = fake.seam.Report();
  EXPECT_NE(report.find("registry key from Registry::CreateKey (call 1) \"Software\\Ombrix\""),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("file handle from FileSystem::OpenForRead (call 2)"), std::string::npos);
  EXPECT_TRUE(
      fake.seam.Report({{fake::Held::kFile, file.get()}, {fake::Held::kRegistryKey, key.get()}})
          .empty());
  file.Reset();
  key.Reset();
  EXPECT_TRUE(fake.seam.Report().empty());
  // Fonts and other drawing objects stay with the platform: counted, not owed.
  EXPECT_NE(os.dialogs.CreateFont(-12, platform::dlg::kDefaultCharset, u"Tahoma"), 0u);
  EXPECT_EQ(fake.seam.KeptByPlatform(), 1u);
  EXPECT_TRUE(fake.seam.Report().empty());
}

// A platform that goes while the logic still holds a key fails the test that
// ran it, naming the call; so does a handle given back twice.
TEST(SeamMonitorTest, LeakFailsTheTest) {
  EXPECT_NONFATAL_FAILURE(
      {
        fake::FakePlatform fake;
        platform::RegHandle key = 0;
        fake.platform().registry.CreateKey(RegRoot::CurrentUser, kKey, platform::reg::kWrite, &key);
      },
      "still held: registry key from Registry::CreateKey (call 1)");
  EXPECT_NONFATAL_FAILURE(
      {
        fake::FakePlatform fake;
        fake.files.AddFile(u"C:\\in.bin", {1});
        platform::FileHandle file = 0;
        fake.platform().files.OpenForRead(u"C:\\in.bin", &file);
        fake.platform().files.Close(file);
        fake.platform().files.Close(file);
      },
      "misuse: FileSystem::Close of file handle");
}

// A run past its call limit, a test's own or the default, ends with one
// Runaway instead of hanging, also while it holds what its unwinding releases.
TEST(SeamMonitorTest, RunawayEndsARunThatNeverEnds) {
  for (const std::size_t limit : {std::size_t{100}, fake::SeamMonitor::kDefaultCallLimit}) {
    fake::FakePlatform fake;
    fake.files.AddFile(u"C:\\in.bin", {1});
    if (limit != fake::SeamMonitor::kDefaultCallLimit) fake.seam.LimitCalls(limit);
    platform::Platform& os = fake.platform();
    auto loop = [&] {
      for (;;) {
        platform::File file(os.files);
        if (file.OpenForRead(u"C:\\in.bin") == 0) os.system.Sleep(10);
      }
    };
    EXPECT_THROW(loop(), fake::Runaway) << limit;
  }
}

}  // namespace
}  // namespace ombrix
