// The elevated run's files against the machines it meets and against the
// user's other programs: the layouts of TEMP, AppData and ProgramData that
// must install, and the moves that must not redirect what the stub writes,
// deletes or hands to Windows Installer, on a fake file system that checks
// owners, DACLs, links and open handles as Windows does.
#include <gtest/gtest.h>

#include <functional>
#include <map>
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
using fake::Folded;
using Owner = FakeFileSystem::Owner;

constexpr char16_t kSession1[] = u"SOFTWARE\\Ombrix\\Kelvane\\SIDData\\1";
constexpr char16_t kForeignProduct[] = u"{0BADC0DE-0000-4000-8000-000000000000}";
constexpr std::uint32_t kAccessDenied = 5;
constexpr std::uint32_t kSharingViolation = 32;

const Bytes kBase = {'b', 'a', 's', 'e'};
const Bytes kOldBase = {'o', 'l', 'd'};
const Bytes kGerman = {'d', 'e'};
const Bytes kForeign = {'e', 'v', 'i', 'l'};
const Text kRoaming = u"C:\\Users\\Tester\\AppData\\Roaming";
const Text kCommonCache = Text(u"C:\\ProgramData\\") + settings::kProductCode;
const Text kFileName = Text(u"\\") + settings::kCacheFileBaseName + u".msi";
const Text kWindowsTemp = u"C:\\windows\\Temp";
const Text kProfile = u"C:\\Users\\Tester";
const Text kJunction = kProfile + u"\\j";
const Text kElsewhere = kProfile + u"\\elsewhere";
const Text kAttackers = kProfile + u"\\other";
const Text kSystemFile = u"C:\\windows\\system.ini";
const Text kShare = u"\\\\server\\profiles\\Tester\\Roaming";

fake::FakeInstaller::Package Package(const Text& code) {
  fake::FakeInstaller::Package package;
  package.product_code = code;
  package.version = u"12.0.1042.7";
  return package;
}

// Where the base package is installed from.
enum class Cache { kMachine, kRunFolder, kRefused };

// An elevated, unattended installation with one language pack, and a
// package of the attacker's that Windows Installer would install just as well.
struct Machine : test::FakeRun {
  Machine() {
    fake.resources.Add(u"MSI", kBase);
    fake.resources.Add(u"OBLANGPACK_DE_DE", kGerman);
    fake.files.AddFile(fake.files.module_file_name, {'M', 'Z'});
    fake.files.AddFile(kSystemFile, {'i', 'n', 'i'});
    fake.files.SetAcl(kSystemFile, {Owner::kSystem, false, false});
    fake.registry.CreateKeyForTest(platform::RegRoot::LocalMachine, kSession1);
    fake.installer.DefinePackage(kBase, Package(settings::kProductCode));
    fake.installer.DefinePackage(kGerman, Package(settings::kLanguagePackProductCodes[1]));
    fake.installer.DefinePackage(kForeign, Package(kForeignProduct));
    ctx.Options.Silent = u"1";
    ctx.Toolbar.ToolbarMode = 4;
    ctx.Installed.Action = kActionNotInstalled;
  }

  // Runs the installation and checks what every row must show: it installs
  // the stub's own two packages, the base package from `cache`, or is
  // refused before anything is installed; what stood at the machine
  // folder's name is moved aside (itself, beside it) when `aside` says so
  // and nothing else is ever moved; no folder holds more than one copy of
  // the base package; and nothing the stub created, wrote or deleted lies
  // outside the folders of its own.
  void InstallsFrom(Cache cache, bool aside = false, std::uint32_t refusal = 0) {
    const auto exit = ExitOf([&] { RunInstaller(ctx); });
    const Text& own_path = ctx.TempFiles.PrivateFolder.Path;
    const Text run_folder = own_path.empty() ? Text() : fake.files.Resolve(own_path) + u"\\";
    const Text machine = fake.files.Resolve(kCommonCache) + u"\\";
    EXPECT_EQ(fake.installer.products.count(kForeignProduct), 0u);
    if (cache == Cache::kRefused) {
      EXPECT_EQ(exit, refusal);
      EXPECT_TRUE(fake.installer.installs.empty());
    } else {
      EXPECT_EQ(exit, std::nullopt);
      EXPECT_TRUE(fake.ui.boxes.empty());
      ASSERT_EQ(fake.installer.installs.size(), 2u);
      const auto& pack = fake.installer.installs.front();
      EXPECT_EQ(fake.files.Resolve(pack.package_path).rfind(run_folder, 0), 0u);
      EXPECT_EQ(pack.package_bytes, kGerman);
      const auto& base = fake.installer.installs.back();
      const Text folder = cache == Cache::kMachine ? machine : run_folder;
      EXPECT_EQ(fake.files.Resolve(base.package_path), folder + Folded(kFileName.substr(1)));
      EXPECT_EQ(base.package_bytes, kBase);
      EXPECT_TRUE(fake.installer.products.count(settings::kProductCode));
    }
    const Text entry =
        fake.files.Resolve(u"C:\\ProgramData") + u"\\" + Folded(settings::kProductCode);
    ASSERT_EQ(fake.files.moved_aside.size(), aside ? 1u : 0u);
    if (aside) {
      EXPECT_EQ(fake.files.moved_aside[0].first, entry);
      EXPECT_EQ(fake.files.moved_aside[0].second.rfind(entry + u".old-", 0), 0u);
    }
    std::map<Text, int> copies;
    for (const Text& copy : fake.files.FilesHolding(kBase)) {
      EXPECT_EQ(++copies[copy.substr(0, copy.rfind(u'\\'))], 1) << Utf8FromText(copy);
    }
    for (const Text& changed : fake.files.changed) {
      const bool own = (!run_folder.empty() && (changed + u"\\").rfind(run_folder, 0) == 0) ||
                       (cache == Cache::kMachine && (changed + u"\\").rfind(machine, 0) == 0);
      EXPECT_TRUE(own) << Utf8FromText(changed);
    }
  }
};

void UseTemp(FakeFileSystem& f, const Text& temp) {
  f.AddDirectory(temp);
  f.temp_path = temp;
}

// A file at the machine folder's name that another program keeps open
// without delete sharing: it can be neither used nor moved aside.
void BlockMachineFolder(FakeFileSystem& f) {
  ASSERT_EQ(f.UserWrite(kCommonCache, kForeign), 0u);
  ASSERT_EQ(f.UserKeepHandleWithoutDeleteSharing(kCommonCache), 0u);
}

// A cache folder as an earlier release or run left it: the Administrators',
// holding that run's `package`, closed to users or, `users_may_add`, with
// the access list ProgramData passes on to new folders (users may create
// files and folders in it).
void LeftCache(FakeFileSystem& f, const Bytes& package, bool users_may_add) {
  f.AddFile(kCommonCache + kFileName, package);
  f.SetAcl(kCommonCache, {Owner::kAdministrators, false, users_may_add});
  f.SetAcl(kCommonCache + kFileName, {Owner::kAdministrators, false, false});
}

void InheritedAclCache(FakeFileSystem& f) { LeftCache(f, kBase, true); }

// A folder the user made at the machine folder's name, and the first `taken`
// of the names it would be moved aside to (the tick count 1000000 gives
// ".old-4240" first) taken by folders of the user's.
std::function<void(FakeFileSystem&)> AsideNamesTaken(int taken) {
  return [taken](FakeFileSystem& f) {
    ASSERT_EQ(f.UserCreateDirectory(kCommonCache), 0u);
    for (int i = 0; i < taken; ++i) {
      Text name = kCommonCache + u".old-";
      AppendHex(&name, 0x4240 + i, 4);
      ASSERT_EQ(f.UserCreateDirectory(name), 0u);
    }
  };
}

// The layouts that work on Windows: whatever TEMP and AppData are, the
// elevated run installs, with the package from the machine's folder or,
// when that cannot be used, from its own folder.
TEST(ElevatedFoldersTest, MachinesThatWork) {
  struct Case {
    const char* name;
    std::function<void(FakeFileSystem&)> layout;
    Cache cache;
    bool aside = false;
  } cases[] = {
      {"the default layout", [](FakeFileSystem&) {}, Cache::kMachine},
      {"TEMP on another local drive", [](FakeFileSystem& f) { UseTemp(f, u"D:\\Temp\\"); },
       Cache::kMachine},
      {"TEMP on a network drive letter", [](FakeFileSystem& f) { UseTemp(f, u"N:\\Temp\\"); },
       Cache::kMachine},
      {"TEMP as UNC", [](FakeFileSystem& f) { UseTemp(f, u"\\\\server\\share\\Temp\\"); },
       Cache::kMachine},
      {"TEMP on a subst drive", [](FakeFileSystem& f) { UseTemp(f, u"S:\\Temp\\"); },
       Cache::kMachine},
      {"TEMP on a removable drive", [](FakeFileSystem& f) { UseTemp(f, u"E:\\Temp\\"); },
       Cache::kMachine},
      {"TEMP on a RAM disk", [](FakeFileSystem& f) { UseTemp(f, u"R:\\Temp\\"); }, Cache::kMachine},
      {"TEMP through Windows' own junctions",
       [](FakeFileSystem& f) {
         f.AddJunction(u"C:\\Documents and Settings", u"C:\\Users");
         f.AddJunction(kProfile + u"\\Local Settings", kProfile + u"\\AppData\\Local");
         f.temp_path = u"C:\\Documents and Settings\\Tester\\Local Settings\\Temp\\";
       },
       Cache::kMachine},
      {"TEMP through a junction the user made",
       [](FakeFileSystem& f) {
         ASSERT_EQ(f.UserCreateDirectory(kProfile + u"\\real"), 0u);
         ASSERT_EQ(f.UserMakeJunction(kJunction, kProfile + u"\\real"), 0u);
         f.temp_path = kJunction + u"\\";
       },
       Cache::kMachine},
      {"TEMP in its 8.3 form",
       [](FakeFileSystem& f) { UseTemp(f, u"C:\\Users\\TESTER~1\\AppData\\Local\\Temp\\"); },
       Cache::kMachine},
      {"TEMP with non-ASCII letters",
       [](FakeFileSystem& f) { UseTemp(f, u"C:\\Users\\J\u00fcrgen \u6771\\Temp\\"); },
       Cache::kMachine},
      {"the longest TEMP that works (MAX_PATH - 14, the backslash included)",
       [](FakeFileSystem& f) { UseTemp(f, u"C:\\" + Text(242, u't') + u"\\"); }, Cache::kMachine},
      {"a cache folder an earlier run left with ProgramData's inherited access list",
       InheritedAclCache, Cache::kMachine, true},
      {"a file at the machine folder's name",
       [](FakeFileSystem& f) { ASSERT_EQ(f.UserWrite(kCommonCache, kForeign), 0u); },
       Cache::kMachine, true},
      // FAT32 keeps no access lists: the folder an earlier run left is used
      // as it stands, not moved aside on every run; a file there still goes.
      {"a FAT32 system drive with the cache folder an earlier run left",
       [](FakeFileSystem& f) {
         f.volumes_without_acls.insert(u"C:");
         LeftCache(f, kOldBase, false);
       },
       Cache::kMachine},
      {"a FAT32 system drive with a file at the machine folder's name",
       [](FakeFileSystem& f) {
         f.volumes_without_acls.insert(u"C:");
         ASSERT_EQ(f.UserWrite(kCommonCache, kForeign), 0u);
       },
       Cache::kMachine, true},
      {"ProgramData behind a junction to a FAT32 drive",
       [](FakeFileSystem& f) {
         f.volumes_without_acls.insert(u"D:");
         f.AddJunction(u"C:\\ProgramData", u"D:\\ProgramData");
         LeftCache(f, kOldBase, false);
       },
       Cache::kMachine},
      {"a planted folder whose first 15 names aside are taken", AsideNamesTaken(15),
       Cache::kMachine, true},
      {"a planted folder whose 16 names aside are all taken", AsideNamesTaken(16),
       Cache::kRunFolder},
      {"AppData on a share, the machine folder blocked by a file held open",
       [](FakeFileSystem& f) {
         BlockMachineFolder(f);
         f.AddDirectory(kShare);
         f.folders[platform::file::kCsidlAppData] = kShare;
       },
       Cache::kRunFolder},
      {"ProgramData behind a junction",
       [](FakeFileSystem& f) { f.AddJunction(u"C:\\ProgramData", u"D:\\ProgramData"); },
       Cache::kMachine},
      {"C:\\Users behind a junction",
       [](FakeFileSystem& f) { f.AddJunction(u"C:\\Users", u"D:\\Users"); }, Cache::kMachine},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Machine run;
    c.layout(run.fake.files);
    run.InstallsFrom(c.cache, c.aside);
  }
}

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
Move MakeJunction(const Text& path, const Text& target) {
  return [path, target](FakeFileSystem& f) { return f.UserMakeJunction(path, target); };
}
Move Retarget(const Text& path, const Text& target) {
  return [path, target](FakeFileSystem& f) { return f.UserRetargetJunction(path, target); };
}
// The run's own temporary folder, known once the run has made it.
Text RunFolder(const Machine& run) {
  const Text& path = run.ctx.TempFiles.PrivateFolder.Path;
  return path.substr(0, path.size() - 1);
}

// Where the run moved aside what stood at the machine folder's name.
Text MovedAside(const Machine& run) {
  const auto& moved = run.fake.files.moved_aside;
  return moved.empty() ? Text() : moved.back().second;
}

// The attacker's package in a folder of their own, ready to be pointed at.
void PlantAttackersCache(FakeFileSystem& f) {
  f.AddDirectory(kAttackers);
  ASSERT_EQ(f.UserWrite(kAttackers + kFileName, kForeign), 0u);
  ASSERT_EQ(f.UserCreateDirectory(kElsewhere), 0u);
}

void EarlierRunsCache(FakeFileSystem& f) { LeftCache(f, kOldBase, false); }

// Each plant is made before the run; each move either at `when` (while the
// stub waits for Windows Installer, between the package's write and its
// installation), as soon as the stub holds a folder (between its check and
// its use) or right after it has moved aside what stood at the machine
// folder's name (before it makes the folder anew). Every move is refused,
// or harmless: the installation takes the stub's own bytes, and no write or
// delete of the stub lands elsewhere.
TEST(ElevatedFoldersTest, Attacks) {
  enum class When { kBeforeInstall, kFolderHeld, kMovedAside };
  struct Step {
    const char* what;
    std::function<Move(const Machine&)> move;
    std::uint32_t error;
  };
  auto fixed = [](Move move) { return [move](const Machine&) { return move; }; };
  auto in_run_folder = [](const Text& rest, std::function<Move(const Text&)> make) {
    return [rest, make](const Machine& run) { return make(RunFolder(run) + rest); };
  };
  auto in_moved_aside = [](const Text& rest, std::function<Move(const Text&)> make) {
    return [rest, make](const Machine& run) { return make(MovedAside(run) + rest); };
  };
  auto junction_to = [](const Text& target) {
    return [target](const Text& p) { return MakeJunction(p, target); };
  };
  const std::vector<Step> run_folder_steps = {
      {"delete the package", in_run_folder(kFileName, Delete), kAccessDenied},
      {"replace it", in_run_folder(kFileName, Replace), kAccessDenied},
      {"rename the run's folder",
       in_run_folder(u"", [](const Text& p) { return Rename(p, p + u".old"); }), kAccessDenied},
      {"rewrite the run folder's DACL", in_run_folder(u"", GrantFullControl), kAccessDenied}};
  const Step junction_at_new_folder = {"make the new folder a junction",
                                       fixed(MakeJunction(kCommonCache, kAttackers)),
                                       platform::error::kDirNotEmpty};
  struct Case {
    const char* name;
    std::function<void(FakeFileSystem&)> plant;
    When when;
    Cache cache;
    std::vector<Step> steps;
    bool aside = false;
  } cases[] = {
      {"the cache folder made by the stub",
       [](FakeFileSystem&) {},
       When::kBeforeInstall,
       Cache::kMachine,
       {{"delete the package", fixed(Delete(kCommonCache + kFileName)), kAccessDenied},
        {"write into it", fixed(Replace(kCommonCache + kFileName)), kAccessDenied},
        {"rename the folder", fixed(Rename(kCommonCache, kCommonCache + u".old")), kAccessDenied},
        {"rewrite the folder's DACL", fixed(GrantFullControl(kCommonCache)), kAccessDenied},
        {"make the folder a junction", fixed(MakeJunction(kCommonCache, kElsewhere)),
         platform::error::kDirNotEmpty}}},
      {"a junction planted between the check of an earlier run's folder and its use",
       EarlierRunsCache,
       When::kFolderHeld,
       Cache::kMachine,
       {{"rename the folder aside", fixed(Rename(kCommonCache, kCommonCache + u".old")),
         kAccessDenied},
        {"delete the old package for an empty folder", fixed(Delete(kCommonCache + kFileName)),
         kAccessDenied},
        {"make the folder a junction", fixed(MakeJunction(kCommonCache, kElsewhere)),
         platform::error::kDirNotEmpty}}},
      {"a cache folder the user made before the run",
       [](FakeFileSystem& f) { ASSERT_EQ(f.UserCreateDirectory(kCommonCache), 0u); },
       When::kBeforeInstall,
       Cache::kMachine,
       {junction_at_new_folder},
       true},
      {"a planted cache folder with a WRITE_DAC handle kept from before the run",
       [](FakeFileSystem& f) {
         ASSERT_EQ(f.UserCreateDirectory(kCommonCache), 0u);
         ASSERT_EQ(f.UserKeepWriteDacHandle(kCommonCache), 0u);
         ASSERT_EQ(f.UserWrite(kCommonCache + kFileName, kForeign), 0u);
       },
       When::kBeforeInstall,
       Cache::kMachine,
       {{"rewrite the moved folder's DACL through the handle",
         in_moved_aside(u"", GrantFullControl), 0},
        {"replace the package there", in_moved_aside(kFileName, Replace), 0},
        {"rewrite the new folder's DACL", fixed(GrantFullControl(kCommonCache)), kAccessDenied}},
       true},
      {"a planted empty cache folder with a kept FILE_WRITE_ATTRIBUTES | READ_CONTROL handle",
       [](FakeFileSystem& f) {
         PlantAttackersCache(f);
         ASSERT_EQ(f.UserCreateDirectory(kCommonCache), 0u);
         ASSERT_EQ(f.UserKeepAttributesHandle(kCommonCache), 0u);
       },
       When::kBeforeInstall,
       Cache::kMachine,
       {{"make the moved folder a junction through the handle",
         in_moved_aside(u"", junction_to(kAttackers)), 0},
        junction_at_new_folder},
       true},
      {"a cache folder the user made and keeps a write handle to",
       [](FakeFileSystem& f) {
         PlantAttackersCache(f);
         ASSERT_EQ(f.UserCreateDirectory(kCommonCache), 0u);
         ASSERT_EQ(f.UserKeepWriteHandle(kCommonCache), 0u);
       },
       When::kBeforeInstall,
       Cache::kMachine,
       {{"make the moved folder a junction through the handle",
         in_moved_aside(u"", junction_to(kAttackers)), 0},
        junction_at_new_folder},
       true},
      {"a planted cache folder another program holds without delete sharing",
       [](FakeFileSystem& f) {
         ASSERT_EQ(f.UserCreateDirectory(kCommonCache), 0u);
         ASSERT_EQ(f.UserKeepHandleWithoutDeleteSharing(kCommonCache), 0u);
       },
       When::kBeforeInstall, Cache::kRunFolder, run_folder_steps},
      {"a junction at the cache folder's name, moved aside as a link",
       [](FakeFileSystem& f) {
         PlantAttackersCache(f);
         ASSERT_EQ(f.UserMakeJunction(kCommonCache, kAttackers), 0u);
       },
       When::kBeforeInstall,
       Cache::kMachine,
       {{"point the moved junction elsewhere",
         in_moved_aside(u"", [](const Text& p) { return Retarget(p, kElsewhere); }), 0}},
       true},
      {"a junction made at the name again between the move and the new folder",
       [](FakeFileSystem& f) {
         PlantAttackersCache(f);
         ASSERT_EQ(f.UserCreateDirectory(kCommonCache), 0u);
       },
       When::kMovedAside,
       Cache::kRunFolder,
       {{"make a junction at the free name", fixed(MakeJunction(kCommonCache, kAttackers)), 0}},
       true},
      {"a hard link of the user's to the cached package",
       [](FakeFileSystem& f) {
         EarlierRunsCache(f);
         ASSERT_EQ(f.UserMakeHardLink(kProfile + u"\\link.msi", kCommonCache + kFileName), 0u);
       },
       When::kBeforeInstall,
       Cache::kMachine,
       {{"write through the link", fixed(Replace(kProfile + u"\\link.msi")), kAccessDenied}}},
      {"a planted cache folder whose package is a hard link to a system file",
       [](FakeFileSystem& f) {
         ASSERT_EQ(f.UserCreateDirectory(kCommonCache), 0u);
         ASSERT_EQ(f.UserMakeHardLink(kCommonCache + kFileName, kSystemFile), 0u);
       },
       When::kBeforeInstall,
       Cache::kMachine,
       {},
       true},
      {"files planted where the run's folder goes, the machine folder blocked",
       [](FakeFileSystem& f) {
         BlockMachineFolder(f);
         for (const char16_t* name : {u"\\OB1000", u"\\OB1001"}) {
           ASSERT_EQ(f.UserWrite(kWindowsTemp + name, kForeign), 0u);
         }
         ASSERT_EQ(f.UserMakeJunction(kWindowsTemp + u"\\OB1002", kAttackers), 0u);
       },
       When::kBeforeInstall,
       Cache::kRunFolder,
       {{"replace a planted file", fixed(Replace(kWindowsTemp + u"\\OB1000")), 0}}},
      {"AppData through a junction, pointed at the attacker's folder once the package is held",
       [](FakeFileSystem& f) {
         PlantAttackersCache(f);
         BlockMachineFolder(f);
         ASSERT_EQ(f.UserCreateDirectory(kProfile + u"\\real"), 0u);
         ASSERT_EQ(f.UserMakeJunction(kJunction, kProfile + u"\\real"), 0u);
         f.folders[platform::file::kCsidlAppData] = kJunction;
       },
       When::kBeforeInstall,
       Cache::kRunFolder,
       {{"point the junction at the attacker's folder", fixed(Retarget(kJunction, kAttackers)),
         0}}},
      {"TEMP through a junction, pointed at the attacker's tree once files are written",
       [](FakeFileSystem& f) {
         PlantAttackersCache(f);
         ASSERT_EQ(f.UserCreateDirectory(kProfile + u"\\real"), 0u);
         ASSERT_EQ(f.UserMakeJunction(kJunction, kProfile + u"\\real"), 0u);
         f.temp_path = kJunction + u"\\";
       },
       When::kBeforeInstall,
       Cache::kMachine,
       {{"point the junction at the attacker's tree", fixed(Retarget(kJunction, kAttackers)), 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Machine run;
    FakeFileSystem& f = run.fake.files;
    c.plant(f);
    const std::size_t planted_changes = f.changed.size();
    bool attacked = false;
    auto attack = [&] {
      if (std::exchange(attacked, true)) return;
      for (const Step& step : c.steps) EXPECT_EQ(step.move(run)(f), step.error) << step.what;
    };
    if (c.when == When::kFolderHeld) {
      f.after_held = [&](const Text& held) {
        if (held == Folded(kCommonCache)) attack();
      };
    } else if (c.when == When::kMovedAside) {
      f.after_moved_aside = [&](const Text&) { attack(); };
    } else {
      run.fake.installer.before_install = [&](const Text&) { attack(); };
    }
    ASSERT_EQ(planted_changes, 0u);
    run.InstallsFrom(c.cache, c.aside);
    EXPECT_TRUE(attacked);
    EXPECT_EQ(f.GetFile(kSystemFile)->data, (Bytes{'i', 'n', 'i'}));
    if (f.FileExists(kAttackers + kFileName)) {
      EXPECT_EQ(f.GetFile(kAttackers + kFileName)->data, kForeign);
    }
    if (f.FileExists(kProfile + u"\\link.msi")) {
      EXPECT_EQ(f.GetFile(kProfile + u"\\link.msi")->data, kOldBase);
    }
  }
}

// The rules the tables rely on: where the user may change a folder, its
// files can be written, deleted and the folder renamed; a reader that
// shares everything still pins the folders above it; a folder the stub
// holds cannot be renamed.
TEST(ElevatedFoldersTest, WhatTheUserMayDoWithoutHolds) {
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

  platform::FileHandle held = 0;
  ASSERT_EQ(f.OpenAndHoldDirectory(own, false, &held), 0u);
  EXPECT_EQ(f.UserRename(own, moved), kSharingViolation);
}

// The fake's junctions, handles and links, as Windows has them: a name
// through a junction reaches the target; retargeting it leaves what is open
// through it open; only an empty folder becomes a junction, through a
// handle able to write it or one with FILE_WRITE_ATTRIBUTES, which meets no
// sharing check. A hard link is the same file: a
// write through either name reaches both, and deleting one name leaves the
// other with the bytes.
TEST(ElevatedFoldersTest, JunctionsHandlesAndLinks) {
  Machine run;
  FakeFileSystem& f = run.fake.files;
  PlantAttackersCache(f);
  const Text real = kProfile + u"\\real";
  ASSERT_EQ(f.UserCreateDirectory(real), 0u);
  ASSERT_EQ(f.UserWrite(real + kFileName, kBase), 0u);
  ASSERT_EQ(f.UserMakeJunction(kJunction, real), 0u);
  platform::File held(f);
  ASSERT_EQ(held.OpenShareReadOnly(kJunction + kFileName), 0u);
  EXPECT_EQ(f.UserRename(real, kProfile + u"\\moved"), kAccessDenied);
  EXPECT_EQ(f.UserRetargetJunction(kJunction, kAttackers), 0u);
  EXPECT_EQ(f.GetFile(kJunction + kFileName)->data, kForeign);
  std::uint8_t byte = 0;
  std::size_t read = 0;
  EXPECT_EQ(held.Read(&byte, 1, &read), 0u);
  EXPECT_EQ(byte, 'b');
  EXPECT_EQ(f.UserMakeJunction(real, kElsewhere), platform::error::kDirNotEmpty);

  const Text planted = kProfile + u"\\planted";
  ASSERT_EQ(f.UserCreateDirectory(planted), 0u);
  ASSERT_EQ(f.UserKeepAttributesHandle(planted), 0u);
  platform::FileHandle folder = 0;
  EXPECT_EQ(f.OpenAndHoldDirectory(planted, true, &folder), kAccessDenied);
  ASSERT_EQ(f.OpenAndHoldDirectory(planted, false, &folder), 0u);
  EXPECT_EQ(f.UserMakeJunction(planted, kAttackers), 0u);
  platform::File through(f);
  EXPECT_EQ(through.OpenIn(folder, u"x.msi", platform::file::InFolder::kCreateNew), kAccessDenied);
  EXPECT_FALSE(f.FileExists(kAttackers + u"\\x.msi"));

  const Text link = kProfile + u"\\link.msi";
  ASSERT_EQ(f.UserMakeHardLink(link, real + kFileName), 0u);
  held.Reset();
  ASSERT_EQ(f.UserWrite(link, kGerman), 0u);
  EXPECT_EQ(f.GetFile(real + kFileName)->data, kGerman);
  EXPECT_EQ(f.UserDelete(real + kFileName), 0u);
  EXPECT_FALSE(f.FileExists(real + kFileName));
  EXPECT_EQ(f.GetFile(link)->data, kGerman);
}

// The fake's rename of an entry as it stands, as Windows has it: a junction
// is renamed itself and still leads where it led; a taken name, a handle
// without delete sharing or a file open inside the folder refuses it; a
// handle with FILE_WRITE_ATTRIBUTES only does not, and stays with the folder.
TEST(ElevatedFoldersTest, MoveAsideAsWindowsRenames) {
  Machine run;
  FakeFileSystem& f = run.fake.files;
  PlantAttackersCache(f);
  const Text planted = kProfile + u"\\planted";
  ASSERT_EQ(f.UserMakeJunction(kJunction, kAttackers), 0u);
  EXPECT_EQ(f.MoveAside(kJunction, u"moved"), 0u);
  EXPECT_FALSE(f.DirectoryExists(kJunction));
  EXPECT_EQ(f.GetFile(kProfile + u"\\moved" + kFileName)->data, kForeign);
  EXPECT_EQ(f.GetFile(kAttackers + kFileName)->data, kForeign);
  EXPECT_EQ(f.Resolve(kProfile + u"\\moved"), Folded(kAttackers));

  ASSERT_EQ(f.UserCreateDirectory(planted), 0u);
  EXPECT_EQ(f.MoveAside(planted, u"moved"), platform::error::kAlreadyExists);
  ASSERT_EQ(f.UserWrite(planted + kFileName, kForeign), 0u);
  platform::File inside(f);
  ASSERT_EQ(inside.OpenForRead(planted + kFileName), 0u);
  EXPECT_EQ(f.MoveAside(planted, u"aside"), kAccessDenied);
  inside.Reset();
  ASSERT_EQ(f.UserKeepHandleWithoutDeleteSharing(planted), 0u);
  EXPECT_EQ(f.MoveAside(planted, u"aside"), kSharingViolation);

  const Text other = kProfile + u"\\other-planted";
  ASSERT_EQ(f.UserCreateDirectory(other), 0u);
  ASSERT_EQ(f.UserKeepAttributesHandle(other), 0u);
  EXPECT_EQ(f.MoveAside(other, u"aside"), 0u);
  // Closed to the user: only a kept handle can make either a junction.
  const Text aside = kProfile + u"\\aside";
  f.AddDirectory(other);
  for (const Text& folder : {other, aside})
    f.SetAcl(folder, {Owner::kAdministrators, false, false});
  EXPECT_EQ(f.UserMakeJunction(other, kElsewhere), kAccessDenied);
  EXPECT_EQ(f.UserMakeJunction(aside, kElsewhere), 0u);
  EXPECT_TRUE(f.changed.empty());
}

}  // namespace
}  // namespace ombrix
