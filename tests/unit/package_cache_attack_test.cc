// The elevated run's base package and language packs against the user's
// other programs: what they can try between a package's write and its
// installation, on a fake file system that checks owners, DACLs and open
// handles as Windows does.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "core/numbers.h"
#include "install/installer_run.h"
#include "install/package_cache.h"
#include "ombrix/build_settings.h"
#include "platform/fake/fake_util.h"
#include "stub_test_support.h"

namespace ombrix {
namespace {

using fake::FakeFileSystem;
using Owner = FakeFileSystem::Owner;

constexpr char16_t kSession1[] = u"SOFTWARE\\Ombrix\\Kelvane\\SIDData\\1";
constexpr char16_t kForeignProduct[] = u"{0BADC0DE-0000-4000-8000-000000000000}";
constexpr std::uint32_t kAccessDenied = 5;
constexpr std::uint32_t kSharingViolation = 32;

const Bytes kBase = {'b', 'a', 's', 'e'};
const Bytes kGerman = {'d', 'e'};
const Bytes kForeign = {'e', 'v', 'i', 'l'};
const Text kRoaming = u"C:\\Users\\Tester\\AppData\\Roaming";
const Text kCommonCache = Text(u"C:\\ProgramData\\") + settings::kProductCode;
const Text kUserCache = kRoaming + u"\\" + settings::kProductCode;
const Text kFileName = Text(u"\\") + settings::kCacheFileBaseName + u".msi";
const Text kProfile = u"C:\\Users\\Tester";
const Text kJunction = kProfile + u"\\j";
const Text kElsewhere = kProfile + u"\\elsewhere";
const Text kAttackersCache = kProfile + u"\\other\\" + settings::kProductCode;

fake::FakeInstaller::Package Package(const Text& code) {
  fake::FakeInstaller::Package package;
  package.product_code = code;
  package.version = u"12.0.1042.7";
  return package;
}

// An unattended installation with one language pack, and a package of the
// attacker's that Windows Installer would install just as well.
struct Machine : test::FakeRun {
  Machine() {
    fake.resources.Add(u"MSI", kBase);
    fake.resources.Add(u"OBLANGPACK_DE_DE", kGerman);
    fake.files.AddFile(fake.files.module_file_name, {'M', 'Z'});
    fake.registry.CreateKeyForTest(platform::RegRoot::LocalMachine, kSession1);
    fake.installer.DefinePackage(kBase, Package(settings::kProductCode));
    fake.installer.DefinePackage(kGerman, Package(settings::kLanguagePackProductCodes[1]));
    fake.installer.DefinePackage(kForeign, Package(kForeignProduct));
    ctx.Options.Silent = u"1";
    ctx.Toolbar.ToolbarMode = 4;
    ctx.Installed.Action = kActionNotInstalled;
  }
  // The packages Windows Installer was handed, by path and bytes.
  std::vector<std::pair<Text, Bytes>> Installed() const {
    std::vector<std::pair<Text, Bytes>> installed;
    for (const auto& call : fake.installer.installs) {
      installed.emplace_back(call.package_path, call.package_bytes);
    }
    return installed;
  }
};

// One move of the attacker: its Win32 result.
using Move = std::function<std::uint32_t(FakeFileSystem&)>;

Move GrantFullControl(const Text& path) {
  return [path](FakeFileSystem& f) { return f.UserGrantFullControl(path); };
}
Move Delete(const Text& path) {
  return [path](FakeFileSystem& f) { return f.UserDelete(path); };
}
Move Rename(const Text& from, const Text& to) {
  return [from, to](FakeFileSystem& f) { return f.UserRename(from, to); };
}
Move Replace(const Text& path) {
  return [path](FakeFileSystem& f) { return f.UserWrite(path, kForeign); };
}

void PlantFolderWithDacHandle(FakeFileSystem& f, const Text& folder) {
  ASSERT_EQ(f.UserCreateDirectory(folder), 0u);
  ASSERT_EQ(f.UserKeepWriteDacHandle(folder), 0u);
  ASSERT_EQ(f.UserWrite(folder + kFileName, kForeign), 0u);
}

void PlantFileAtCommonFolder(FakeFileSystem& f) {
  ASSERT_EQ(f.UserWrite(kCommonCache, kForeign), 0u);
}

// The attacker's package in a folder of their own, ready to be pointed at.
void PlantAttackersCache(FakeFileSystem& f) {
  f.AddDirectory(kAttackersCache);
  ASSERT_EQ(f.UserWrite(kAttackersCache + kFileName, kForeign), 0u);
  ASSERT_EQ(f.UserCreateDirectory(kElsewhere), 0u);
}

// AppData set (in the user's own registry) to `roaming`, and the common
// folder blocked so that the stub falls back to it.
void RedirectAppData(FakeFileSystem& f, const Text& roaming) {
  PlantFileAtCommonFolder(f);
  f.folders[platform::file::kCsidlAppData] = roaming;
}

// Each move is made while the stub waits for Windows Installer, after the
// package was written and before the base package is installed, and is
// refused; the installation then takes the stub's own bytes from the cache.
// Where the only cache left is one the user could redirect, the run is
// refused before anything is installed (its moves would follow).
TEST(PackageCacheAttackTest, EveryMoveIsRefused) {
  struct Step {
    const char* what;
    Move move;
    std::uint32_t error;
  };
  struct Case {
    const char* name;
    std::function<void(FakeFileSystem&)> plant;
    Text cache;  // the folder the package is installed from; empty: refused
    std::vector<Step> steps;
  } cases[] = {
      {"the cache folder made by the stub",
       [](FakeFileSystem&) {},
       kCommonCache,
       {{"delete the package", Delete(kCommonCache + kFileName), kAccessDenied},
        {"write into it", Replace(kCommonCache + kFileName), kAccessDenied},
        {"rename the folder", Rename(kCommonCache, kCommonCache + u".old"), kAccessDenied},
        {"rewrite the folder's DACL", GrantFullControl(kCommonCache), kAccessDenied}}},
      {"a cache folder the user made before the run",
       [](FakeFileSystem& f) { ASSERT_EQ(f.UserCreateDirectory(kCommonCache), 0u); },
       kCommonCache,
       {{"rewrite its DACL as its owner", GrantFullControl(kCommonCache), kAccessDenied},
        {"then delete the package", Delete(kCommonCache + kFileName), kAccessDenied},
        {"or replace it", Replace(kCommonCache + kFileName), kAccessDenied}}},
      {"a planted cache folder with a WRITE_DAC handle kept from before the run",
       [](FakeFileSystem& f) { PlantFolderWithDacHandle(f, kCommonCache); },
       kCommonCache,
       {{"rewrite its DACL through the handle", GrantFullControl(kCommonCache), 0},
        {"then delete the package", Delete(kCommonCache + kFileName), kSharingViolation},
        {"write into it", Replace(kCommonCache + kFileName), kSharingViolation},
        {"rename it", Rename(kCommonCache + kFileName, kCommonCache + u"\\old.msi"),
         kSharingViolation},
        {"rename the folder", Rename(kCommonCache, kCommonCache + u".old"), kSharingViolation}}},
      {"a file at the cache folder's name, forcing the user's folder",
       [](FakeFileSystem& f) { PlantFileAtCommonFolder(f); },
       kUserCache,
       {{"rename the user's cache folder", Rename(kUserCache, kRoaming + u"\\old"),
         kSharingViolation},
        {"rename the roaming folder above it", Rename(kRoaming, kRoaming + u".old"), kAccessDenied},
        {"delete the package", Delete(kUserCache + kFileName), kAccessDenied},
        {"write into it", Replace(kUserCache + kFileName), kAccessDenied},
        {"rewrite the folder's DACL", GrantFullControl(kUserCache), kAccessDenied}}},
      {"the user's cache folder planted too, with a kept WRITE_DAC handle",
       [](FakeFileSystem& f) {
         PlantFileAtCommonFolder(f);
         PlantFolderWithDacHandle(f, kUserCache);
       },
       kUserCache,
       {{"rewrite its DACL through the handle", GrantFullControl(kUserCache), 0},
        {"then delete the package", Delete(kUserCache + kFileName), kSharingViolation},
        {"write into it", Replace(kUserCache + kFileName), kSharingViolation},
        {"rename it", Rename(kUserCache + kFileName, kUserCache + u"\\old.msi"), kSharingViolation},
        {"rename the folder", Rename(kUserCache, kRoaming + u"\\old"), kSharingViolation},
        {"rename the roaming folder", Rename(kRoaming, kRoaming + u".old"), kAccessDenied}}},
      {"a cache folder the user made and keeps a write handle to",
       [](FakeFileSystem& f) {
         PlantAttackersCache(f);
         ASSERT_EQ(f.UserCreateDirectory(kCommonCache), 0u);
         ASSERT_EQ(f.UserKeepWriteHandle(kCommonCache), 0u);
       },
       kUserCache,
       {{"make it a mount point through the handle",
         [](FakeFileSystem& f) { return f.UserMakeJunction(kCommonCache, kElsewhere); }, 0}}},
      {"AppData through a junction, pointed at the attacker's folder once the package is held",
       [](FakeFileSystem& f) {
         PlantAttackersCache(f);
         ASSERT_EQ(f.UserCreateDirectory(kProfile + u"\\real"), 0u);
         ASSERT_EQ(f.UserMakeJunction(kJunction, kProfile + u"\\real"), 0u);
         RedirectAppData(f, kJunction);
       },
       Text(),
       {{"point the junction at the attacker's folder",
         [](FakeFileSystem& f) { return f.UserRetargetJunction(kJunction, kProfile + u"\\other"); },
         0}}},
      {"AppData on a network drive",
       [](FakeFileSystem& f) {
         f.remote_drives.insert(u"Z:");
         f.AddDirectory(u"Z:\\Roaming");
         RedirectAppData(f, u"Z:\\Roaming");
       },
       Text(),
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Machine run;
    c.plant(run.fake.files);
    bool attacked = false;
    run.fake.installer.before_install = [&](const Text&) {
      if (std::exchange(attacked, true)) return;
      for (const Step& step : c.steps) {
        EXPECT_EQ(step.move(run.fake.files), step.error) << step.what;
      }
    };
    const auto exit = run.ExitOf([&] { RunInstaller(run.ctx); });
    if (c.cache.empty()) {
      EXPECT_EQ(exit, kAccessDenied);
      EXPECT_TRUE(run.fake.installer.installs.empty());
      continue;
    }
    EXPECT_EQ(exit, std::nullopt);
    EXPECT_TRUE(attacked);
    ASSERT_EQ(run.fake.installer.installs.size(), 2u);
    EXPECT_EQ(run.Installed().back(), std::make_pair(c.cache + kFileName, kBase));
    EXPECT_EQ(run.fake.installer.products.count(kForeignProduct), 0u);
    EXPECT_TRUE(run.fake.installer.products.count(settings::kProductCode));
  }
}

// The temporary folder is the user's to set. Through a junction, the run's
// own folder is made in the junction's target; pointing the junction at a
// tree of the user's own, with the same folder and file names, would hand
// Windows Installer the user's language pack. On a network drive the server
// answers every open as it likes. Both runs end before anything is written
// into the folder, and nothing is installed.
TEST(PackageCacheAttackTest, LanguagePacksOnlyFromATemporaryFolderThatStaysBound) {
  const Text temp = kJunction + u"\\temp\\";
  const Text attackers_temp = kProfile + u"\\other\\temp\\";
  struct Case {
    const char* name;
    std::function<void(FakeFileSystem&)> plant;
  } cases[] = {
      {"TEMP through a junction, pointed at the attacker's tree once the folder is made",
       [&](FakeFileSystem& f) {
         f.AddDirectory(kProfile + u"\\real\\temp");
         ASSERT_EQ(f.UserMakeJunction(kJunction, kProfile + u"\\real"), 0u);
         f.AddDirectory(attackers_temp);
         f.temp_path = temp;
       }},
      {"TEMP on a network drive",
       [](FakeFileSystem& f) {
         f.remote_drives.insert(u"Z:");
         f.AddDirectory(u"Z:\\Temp");
         f.temp_path = u"Z:\\Temp\\";
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Machine run;
    c.plant(run.fake.files);
    // Each package handed over from the temporary folder is swapped first.
    run.fake.installer.before_install = [&](const Text& package) {
      if (fake::Folded(package).rfind(fake::Folded(temp), 0) != 0) return;
      const Text own = attackers_temp + package.substr(temp.size());
      run.fake.files.AddDirectory(own.substr(0, own.rfind(u'\\')));
      ASSERT_EQ(run.fake.files.UserWrite(own, kForeign), 0u);
      ASSERT_EQ(run.fake.files.UserRetargetJunction(kJunction, kProfile + u"\\other"), 0u);
    };
    EXPECT_EQ(run.ExitOf([&] { RunInstaller(run.ctx); }), 16389u);
    const auto& boxes = run.fake.ui.boxes;
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(!boxes.empty() && boxes[0].text.rfind(u"TempFileName2", 0) == 0);
    EXPECT_TRUE(run.fake.installer.installs.empty());
    EXPECT_EQ(run.fake.installer.products.count(kForeignProduct), 0u);
  }
}

// The rules the table relies on: where the user may change a folder, its
// files can be written, deleted and the folder renamed; a reader that
// shares everything still pins the folders above it; a folder the stub
// holds (made or protected for the cache) cannot be renamed.
TEST(PackageCacheAttackTest, WhatTheUserMayDoWithoutHolds) {
  Machine run;
  FakeFileSystem& f = run.fake.files;
  const Text own = kRoaming + u"\\own";
  const Text moved = kRoaming + u"\\moved";
  ASSERT_EQ(f.UserCreateDirectory(own), 0u);
  ASSERT_EQ(f.UserWrite(own + kFileName, kBase), 0u);
  EXPECT_EQ(f.UserWrite(own + kFileName, kForeign), 0u);
  EXPECT_EQ(f.UserRename(own, moved), 0u);
  EXPECT_TRUE(f.FileExists(moved + kFileName));
  platform::File reader(f);
  ASSERT_EQ(reader.OpenForRead(moved + kFileName), 0u);
  EXPECT_EQ(f.UserRename(moved, own), kAccessDenied);
  EXPECT_EQ(f.UserRename(kRoaming, kRoaming + u".old"), kAccessDenied);
  EXPECT_EQ(f.UserWrite(moved + kFileName, kBase), 0u);
  EXPECT_EQ(f.UserDelete(moved + kFileName), 0u);
  reader.Reset();
  EXPECT_EQ(f.UserRename(moved, own), 0u);

  PlantFolderWithDacHandle(f, kUserCache);
  Text folder;
  ASSERT_EQ(PackageCacheFolder(run.ctx, true, &folder), 0);
  ASSERT_EQ(f.UserGrantFullControl(kUserCache), 0u);
  EXPECT_EQ(f.UserDelete(kUserCache + kFileName), 0u);
  EXPECT_EQ(f.UserRename(kUserCache, moved), kSharingViolation);
}

// The fake's junctions and kept write handles, as Windows has them: a name
// through a junction reaches the target; retargeting it leaves what is open
// through it open; only an empty folder becomes a mount point; a handle able
// to write, kept from before, makes a later open that shares reading only
// fail, and such an open keeps later writers out.
TEST(PackageCacheAttackTest, JunctionsAndKeptWriteHandles) {
  Machine run;
  FakeFileSystem& f = run.fake.files;
  PlantAttackersCache(f);
  const Text real = kProfile + u"\\real";
  ASSERT_EQ(f.UserCreateDirectory(real), 0u);
  ASSERT_EQ(f.UserWrite(real + kFileName, kBase), 0u);
  ASSERT_EQ(f.UserMakeJunction(kJunction, real), 0u);
  platform::File held(f);
  ASSERT_EQ(held.OpenShareReadOnly(kJunction + kFileName), 0u);
  EXPECT_EQ(held.CheckFinalPath(real + kFileName), 0u);
  EXPECT_EQ(held.CheckFinalPath(kJunction + kFileName), kAccessDenied);
  EXPECT_EQ(f.UserRename(real, kProfile + u"\\moved"), kAccessDenied);
  EXPECT_EQ(f.UserRetargetJunction(kJunction, kAttackersCache), 0u);
  EXPECT_EQ(f.GetFile(kJunction + kFileName)->data, kForeign);
  std::uint8_t byte = 0;
  std::size_t read = 0;
  EXPECT_EQ(held.Read(&byte, 1, &read), 0u);
  EXPECT_EQ(byte, 'b');

  EXPECT_EQ(f.UserMakeJunction(real, kElsewhere), platform::error::kDirNotEmpty);
  ASSERT_EQ(f.UserCreateDirectory(kCommonCache), 0u);
  ASSERT_EQ(f.UserKeepWriteHandle(kCommonCache), 0u);
  EXPECT_EQ(f.ProtectAdminOnlyDirectory(kCommonCache), kSharingViolation);
  PlantFolderWithDacHandle(f, kUserCache);
  EXPECT_EQ(f.ProtectAdminOnlyDirectory(kUserCache), 0u);
  EXPECT_EQ(f.UserKeepWriteHandle(kUserCache), kAccessDenied);
  ASSERT_EQ(f.UserGrantFullControl(kUserCache), 0u);
  EXPECT_EQ(f.UserKeepWriteHandle(kUserCache), kSharingViolation);
}

// A file swapped for the attacker's between the write and the hold, through
// a DACL handle kept from before the run, is read back, found foreign and
// given up for the next name; swapped every time, the run ends with the
// fatal report and installs nothing.
TEST(PackageCacheAttackTest, FileSwappedBeforeTheHoldIsGivenUp) {
  for (bool every_time : {false, true}) {
    SCOPED_TRACE(every_time ? "every write swapped" : "the first write swapped");
    Machine run;
    PlantFolderWithDacHandle(run.fake.files, kCommonCache);
    int swaps = 0;
    run.fake.files.after_written = [&](const Text& path) {
      if (path.rfind(fake::Folded(kCommonCache), 0) != 0) return;
      if (!every_time && swaps > 0) return;
      ++swaps;
      ASSERT_EQ(run.fake.files.UserGrantFullControl(kCommonCache), 0u);
      ASSERT_EQ(run.fake.files.UserDelete(path), 0u);
      ASSERT_EQ(run.fake.files.UserWrite(path, kForeign), 0u);
    };
    const auto exit = run.ExitOf([&] { RunInstaller(run.ctx); });
    if (every_time) {
      EXPECT_EQ(exit, kAccessDenied);
      EXPECT_EQ(swaps, 101);
      EXPECT_TRUE(run.fake.installer.installs.empty());
    } else {
      EXPECT_EQ(exit, std::nullopt);
      const Text alternate = kCommonCache + u"\\" + settings::kCacheFileBaseName + u"_" +
                             DecimalText(run.fake.system.tick_count) + u".msi";
      EXPECT_EQ(run.Installed().back(), std::make_pair(alternate, kBase));
      EXPECT_EQ(run.fake.installer.products.count(kForeignProduct), 0u);
    }
  }
}

}  // namespace
}  // namespace ombrix
