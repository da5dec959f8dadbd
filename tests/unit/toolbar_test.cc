#include "install/toolbar_offer.h"
#include "install/toolbar_record.h"

#include "core/exit_codes.h"
#include "core/failure.h"
#include "ombrix/build_settings.h"
#include "platform/error_codes.h"
#include "platform/fake/fake_util.h"
#include "tests/unit/install_fixture.h"

namespace ombrix {
namespace {

using platform::RegRoot;

constexpr char16_t kIeToolbars[] = u"SOFTWARE\\Microsoft\\Internet Explorer\\Toolbar";
constexpr char16_t kAddOnSettings[] =
    u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Ext\\Settings\\";
constexpr char16_t kSession1[] = u"SOFTWARE\\Ombrix\\Kelvane\\SIDData\\1";
const Bytes kToolbarInstaller = {'M', 'Z', 'k', 'e', 'z'};

class ToolbarOfferTest : public InstallTest {
 protected:
  void SetUp() override { fake.resources.Add(u"KEZ_TOOLBAR", kToolbarInstaller); }
  void Present(std::optional<std::uint32_t> flags) {
    fake.registry.SetString(RegRoot::LocalMachine, kIeToolbars, settings::kToolbarClsid, u"");
    if (flags) {
      fake.registry.SetDword(RegRoot::CurrentUser, Text(kAddOnSettings) + settings::kToolbarClsid,
                             u"Flags", *flags);
    }
  }
};

// The mode after the offer for each start mode, system and toolbar state,
// and whether the extracted installer is still there.
TEST_F(ToolbarOfferTest, ModeDecisions) {
  enum Setup { kNothing, kPresentEnabled, kPresentDisabled, kTypeLibOnly, kXpSp2, kXpSp3, kServer };
  struct Case {
    const char* what;
    std::int32_t start_mode;
    Setup setup;
    std::int64_t unix_time;
    std::int32_t mode;
    std::uint32_t outcome;
    bool offered;
  } cases[] = {
      {"/kez0 over TB_ID 1", kToolbarDeclined, kNothing, 1336039871, kToolbarDeclined,
       kToolbarOutcomeNone, false},
      {"variant 1 asked", kToolbarFirstVariant, kNothing, 1336039872, kToolbarFirstVariant,
       kToolbarOutcomeNone, true},
      {"variant 2 asked", kToolbarSecondVariant, kNothing, 1336039872, kToolbarSecondVariant,
       kToolbarOutcomeNone, true},
      {"TB_ID 0 offers", kToolbarNoOffer, kNothing, 1336039872, kToolbarNoOffer,
       kToolbarOutcomeNone, true},
      {"TB_ID 7 offers", 7, kNothing, 1336039872, 7, kToolbarOutcomeNone, true},
      {"undecided, remainder 0", kToolbarUndecided, kNothing, 1336039872, kToolbarDeclined,
       kToolbarOutcomeNone, false},
      {"undecided, remainder 1", kToolbarUndecided, kNothing, 1336039873, kToolbarSecondVariant,
       kToolbarOutcomeNone, true},
      {"undecided, remainder 2", kToolbarUndecided, kNothing, 1336039874, kToolbarFirstVariant,
       kToolbarOutcomeNone, true},
      {"present and enabled", kToolbarFirstVariant, kPresentEnabled, 1336039872, kToolbarDeclined,
       kToolbarOutcomePresent, false},
      {"present through its type library", kToolbarSecondVariant, kTypeLibOnly, 1336039872,
       kToolbarDeclined, kToolbarOutcomePresent, false},
      {"present but disabled", kToolbarFirstVariant, kPresentDisabled, 1336039872,
       kToolbarFirstVariant, kToolbarOutcomeNone, true},
      {"XP SP2", kToolbarFirstVariant, kXpSp2, 1336039872, kToolbarDeclined, kToolbarOutcomeNone,
       false},
      {"XP SP3", kToolbarFirstVariant, kXpSp3, 1336039872, kToolbarFirstVariant,
       kToolbarOutcomeNone, true},
      {"a server", kToolbarSecondVariant, kServer, 1336039872, kToolbarDeclined,
       kToolbarOutcomeNone, false},
  };
  for (const auto& c : cases) {
    test::FakeRun run;
    run.fake.resources.Add(u"KEZ_TOOLBAR", kToolbarInstaller);
    run.fake.system.unix_time = c.unix_time;
    run.ctx.Toolbar.ToolbarMode = c.start_mode;
    switch (c.setup) {
      case kPresentEnabled:
        run.fake.registry.SetString(RegRoot::LocalMachine, kIeToolbars, settings::kToolbarClsid,
                                    u"");
        break;
      case kPresentDisabled:
        run.fake.registry.SetDword(RegRoot::LocalMachine, kIeToolbars, settings::kToolbarClsid, 0);
        run.fake.registry.SetDword(RegRoot::CurrentUser,
                                   Text(kAddOnSettings) + settings::kToolbarClsid, u"Flags", 1);
        break;
      case kTypeLibOnly:
        run.fake.registry.CreateKeyForTest(RegRoot::ClassesRoot,
                                           Text(u"TypeLib\\") + settings::kToolbarTypeLib);
        break;
      case kXpSp2:
      case kXpSp3:
        run.fake.system.version.major = 5;
        run.fake.system.version.minor = 1;
        run.fake.system.version.service_pack_major = c.setup == kXpSp2 ? 2 : 3;
        break;
      case kServer:
        run.fake.system.version.product_type = 3;
        break;
      case kNothing:
        break;
    }
    const Text path = PrepareToolbarOffer(run.ctx);
    EXPECT_EQ(run.ctx.Toolbar.ToolbarMode, c.mode) << c.what;
    EXPECT_EQ(run.ctx.Toolbar.ToolbarOutcome, c.outcome) << c.what;
    EXPECT_EQ(!path.empty(), c.offered) << c.what;
    if (c.offered) {
      EXPECT_EQ(path.substr(path.size() - 8), u".TMP.exe") << c.what;
      EXPECT_EQ(run.fake.files.GetFile(path)->data, kToolbarInstaller) << c.what;
    }
    // A declined installer was written and deleted again.
    int installers = 0;
    for (const Text& file : run.fake.files.FilesIn(run.ctx.TempFiles.PrivateFolder.Path)) {
      installers += file.size() > 4 && file.substr(file.size() - 4) == u".exe";
    }
    EXPECT_EQ(installers, c.offered ? 1 : 0) << c.what;
    EXPECT_EQ(run.fake.registry.OpenKeyCount(), 0u);
  }
}

// The disabled flag must be the DWORD 1, all four bytes of it; anything else,
// a REG_DWORD of another size too, leaves the toolbar present.
TEST_F(ToolbarOfferTest, AddOnFlags) {
  EXPECT_FALSE(IsToolbarPresent(ctx));
  Present(std::nullopt);
  EXPECT_TRUE(IsToolbarPresent(ctx));
  Present(0);
  EXPECT_TRUE(IsToolbarPresent(ctx));
  Present(1);
  EXPECT_FALSE(IsToolbarPresent(ctx));
  const Text key = Text(kAddOnSettings) + settings::kToolbarClsid;
  fake.registry.SetString(RegRoot::CurrentUser, key, u"Flags", u"1");
  EXPECT_TRUE(IsToolbarPresent(ctx));
  for (const Bytes& data : {Bytes{1, 0}, Bytes{1, 0, 0}, Bytes{1, 0, 0, 0, 0}}) {
    fake.registry.SetValue(RegRoot::CurrentUser, key, u"Flags", platform::reg::kDword, data);
    EXPECT_TRUE(IsToolbarPresent(ctx)) << data.size();
  }
}

// A toolbar installer that cannot be written means no offer, without a message.
TEST_F(ToolbarOfferTest, ExtractionFailure) {
  fake.resources.Remove(u"KEZ_TOOLBAR");
  ctx.Toolbar.ToolbarMode = kToolbarFirstVariant;
  EXPECT_EQ(PrepareToolbarOffer(ctx), u"");
  EXPECT_EQ(ctx.Toolbar.ToolbarMode, kToolbarNoOffer);
  EXPECT_TRUE(fake.ui.boxes.empty());
}

// At the longest temporary folders an unelevated run accepts, ".exe" takes
// the installer's name past MAX_PATH: no offer then, and nothing left behind.
TEST_F(ToolbarOfferTest, LongTemporaryFolder) {
  // The temporary folder's length with its backslash; the installer's name
  // adds "OBM", four digits, ".TMP" and ".exe".
  for (const auto& [length, offered] : {std::pair{244u, true}, {245u, false}, {246u, false}}) {
    SCOPED_TRACE(length);
    test::FakeRun run;
    run.fake.security.administrator = false;
    run.fake.resources.Add(u"KEZ_TOOLBAR", kToolbarInstaller);
    run.ctx.Toolbar.ToolbarMode = kToolbarFirstVariant;
    run.fake.files.temp_path = u"C:\\" + Text(length - 4, u'a') + u"\\";
    run.fake.files.AddDirectory(run.fake.files.temp_path);
    const Text path = PrepareToolbarOffer(run.ctx);
    EXPECT_EQ(!path.empty(), offered);
    EXPECT_EQ(run.ctx.Toolbar.ToolbarMode != kToolbarNoOffer, offered);
    const std::vector<Text> left = run.fake.files.FilesIn(run.fake.files.temp_path);
    EXPECT_EQ(left.size(), offered ? 2u : 0u);
  }
}

// Unreadable version information is fatal.
TEST_F(ToolbarOfferTest, VersionFailureIsFatal) {
  fake.system.fail_version = true;
  fake.process.last_error = platform::error::kInvalidParameter;
  EXPECT_EQ(ExitOf([&] { IsToolbarSystemSupported(ctx); }), exit_code::Fatal(kEInvalidArg));
  ASSERT_EQ(fake.ui.boxes.size(), 1u);
  EXPECT_EQ(fake.ui.boxes[0].text.substr(0, 24), u"extract_kez:GetVersionEx");
  fake.process.last_error = 0;
  EXPECT_EQ(ExitOf([&] { IsToolbarSystemSupported(ctx); }), exit_code::Fatal(kEFail));
}

// The properties per mode and path; a path with a blank is quoted.
TEST_F(InstallTest, ToolbarProperties) {
  struct Case {
    std::int32_t mode;
    const char16_t* path;
    const char16_t* tag;
    const char16_t* properties;
  } cases[] = {
      {1, u"C:\\T\\OBM1A.TMP.exe", u"de-DE",
       u" SHOW_KEZ=1 KEZ_COMMAND=C:\\T\\OBM1A.TMP.exe KEZ_LANG=ge PROP_KEZ1=1 PROP_KEZ2=1 "
       u"KEZ_SOURCE=tt014"},
      {2, u"C:\\T\\OBM1A.TMP.exe", u"silent",
       u" SHOW_KEZ=1 KEZ_COMMAND=C:\\T\\OBM1A.TMP.exe KEZ_LANG=us KEZ_SOURCE=tt015"},
      {0, u"C:\\T\\OBM1A.TMP.exe", u"pt-BR",
       u" SHOW_KEZ=1 KEZ_COMMAND=C:\\T\\OBM1A.TMP.exe KEZ_LANG=pb KEZ_SOURCE=tt015"},
      {1, u"C:\\Documents and Settings\\A B\\OBM1A.TMP.exe", u"es-ES",
       u" SHOW_KEZ=1 KEZ_COMMAND=\"C:\\Documents and Settings\\A B\\OBM1A.TMP.exe\" KEZ_LANG=sp "
       u"PROP_KEZ1=1 PROP_KEZ2=1 KEZ_SOURCE=tt014"},
      {4, u"", u"de-DE", u" SHOW_KEZ=0"},
      {1, u"", u"de-DE", u" SHOW_KEZ=0"},
  };
  for (const auto& c : cases) {
    ctx.Toolbar.ToolbarMode = c.mode;
    EXPECT_EQ(ToolbarProperties(ctx, c.path, c.tag), c.properties) << Utf8FromText(c.path);
  }
}

class ToolbarRecordTest : public InstallTest {
 protected:
  static constexpr char16_t kLog[] = u"C:\\Users\\Tester\\AppData\\Local\\Temp\\OBM2.TMP";

  static Bytes Utf16(const std::string& text, bool bom) {
    Bytes out;
    if (bom) out = {0xFF, 0xFE};
    for (char c : text) {
      out.push_back(static_cast<std::uint8_t>(c));
      out.push_back(0);
    }
    return out;
  }
  std::optional<Text> Tbar() {
    return fake.registry.GetString(RegRoot::LocalMachine, kSession1, u"tbar");
  }
  void SessionKey() { fake.registry.CreateKeyForTest(RegRoot::LocalMachine, kSession1); }
};

const std::string kVariantOneLog =
    "=== Logging started: 18.12.2012  10:00:00 ===\r\n"
    "Action 10:00:01: OB_LicenseAgreementDlg. Dialog created\r\n"
    "Action 10:00:05: KEZ_ToolbarDlg. Dialog created\r\n"
    "Action 10:00:09: OB_InstallDirDlg. Dialog created\r\n"
    "Action start 10:00:12: InstallFiles.\r\n"
    "Action start 10:00:20: KEZ_Install_homepage.\r\n"
    "Action 10:00:30: OB_ExitDialog. Dialog created\r\n"
    "=== Logging stopped: 18.12.2012  10:00:31 ===\r\n";

// The example log gives 70-1-3 in every encoding the installer writes.
TEST_F(ToolbarRecordTest, ExampleLogInEachEncoding) {
  for (const Bytes& log : {Bytes(kVariantOneLog.begin(), kVariantOneLog.end()),
                           Utf16(kVariantOneLog, true), Utf16(kVariantOneLog, false)}) {
    test::FakeRun run;
    run.fake.files.AddFile(kLog, log);
    run.fake.registry.CreateKeyForTest(RegRoot::LocalMachine, kSession1);
    run.ctx.Toolbar.ToolbarMode = kToolbarFirstVariant;
    RecordToolbarResult(run.ctx, kLog, {});
    EXPECT_EQ(run.fake.registry.GetString(RegRoot::LocalMachine, kSession1, u"tbar"), u"70-1-3");
    EXPECT_EQ(run.fake.files.OpenFileCount(), 0u);
    EXPECT_EQ(run.fake.registry.OpenKeyCount(), 0u);
  }
}

// A /logbp log an earlier run left: what this run's installation wrote
// decides, whether Windows Installer appended to the log, or it was
// replaced, rewritten from its start without being cut (as Wine's installer
// does, which ignores the append), or cut meanwhile, in either encoding.
TEST_F(ToolbarRecordTest, ReusedLogYieldsThisRunsOutcomeOnly) {
  // The earlier run got to the end with the toolbar; this one was cancelled
  // at the licence, or in one case chose the homepage alone.
  const std::string earlier =
      "=== Logging started ===\r\n"
      "Action start 1: KEZ_Install_homepage.\r\nAction 2: OB_ExitDialog. Dialog created\r\n";
  const std::string cancelled = "=== Logging started ===\r\nAction 1: OB_LicenseAgreementDlg.\r\n";
  const std::string homepage_first = "Action start 1: KEZ_only_homepage.\r\n" +
                                     std::string(8000, 'x') +
                                     "\r\nAction 2: OB_LicenseAgreementDlg.\r\n";
  const std::string long_earlier = std::string(10000, 'y') + earlier;
  auto narrow = [](const std::string& text) { return Bytes(text.begin(), text.end()); };
  auto joined = [](Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
  };
  struct Case {
    const char* name;
    Bytes before;  // empty: no log yet
    Bytes after;
    std::uint32_t dialog;
    std::uint32_t outcome;
  } cases[] = {
      {"appended", narrow(earlier), joined(narrow(earlier), narrow(cancelled)), 10, 0},
      {"appended to a long log", narrow(long_earlier),
       joined(narrow(long_earlier), narrow(cancelled)), 10, 0},
      {"appended in UTF-16", Utf16(earlier, true),
       joined(Utf16(earlier, true), Utf16(cancelled, false)), 10, 0},
      {"replaced", narrow(earlier), narrow(cancelled), 10, 0},
      {"replaced by a longer log", narrow(earlier), narrow(homepage_first), 10, 1},
      {"rewritten from its start, the earlier end left", narrow(long_earlier),
       joined(narrow(cancelled), narrow(long_earlier.substr(cancelled.size()))), 10, 0},
      {"cut and appended to", narrow(long_earlier),
       joined(narrow(long_earlier.substr(0, 5000)), narrow(cancelled)), 10, 0},
      {"no log before", Bytes(), narrow(homepage_first), 10, 1},
  };
  for (const auto& c : cases) {
    test::FakeRun run;
    if (!c.before.empty()) run.fake.files.AddFile(kLog, c.before);
    const LogStart start = NoteLogStart(run.ctx, kLog);
    EXPECT_EQ(start.size, c.before.size()) << c.name;
    run.fake.files.AddFile(kLog, c.after);
    RecordToolbarResult(run.ctx, kLog, start);
    EXPECT_EQ(run.ctx.Toolbar.LastInstallerDialog, c.dialog) << c.name;
    EXPECT_EQ(run.ctx.Toolbar.ToolbarOutcome, c.outcome) << c.name;
    EXPECT_EQ(run.fake.files.OpenFileCount(), 0u) << c.name;
  }
}

// What a single piece contributes.
TEST_F(InstallTest, NoteLogPiece) {
  struct Case {
    const char16_t* piece;
    std::uint32_t dialog;
    std::uint32_t outcome;
  } cases[] = {
      {u"Action 1:2:3: OB_ProgressDlg. Dialog created", 60, kToolbarOutcomeNone},
      {u"Action 1:2:3: OB_AppSettingsDlg.", 50, kToolbarOutcomeNone},
      {u"Action start 1:2:3: KEZ_Install_nohomepage.", 0, kToolbarOutcomeWithoutHomepage},
      {u"Action start 1:2:3: KEZ_only_homepage.\r\n", 0, kToolbarOutcomeOnlyHomepage},
      {u"Action 1:2:3: OB_ExitDialog", 0, kToolbarOutcomeNone},    // no full stop
      {u"Action 1:2:3:OB_ExitDialog.", 0, kToolbarOutcomeNone},    // no ": "
      {u"Action 1:2:3: ob_exitdialog.", 0, kToolbarOutcomeNone},   // names are exact
      {u"Action 1:2:3: OB_ExitDialogX.", 0, kToolbarOutcomeNone},  // outside the table
      {u"Property(S): X = OB_ExitDialog.", 0,
       kToolbarOutcomeNone},  // the name is "X = OB_ExitDialog"
      {u"Info: KEZ_Install_homepage. OB_ExitDialog.", 0, kToolbarOutcomeWithHomepage},
      {u"", 0, kToolbarOutcomeNone},
  };
  for (const auto& c : cases) {
    ctx.Toolbar = {};
    NoteLogPiece(ctx, c.piece);
    EXPECT_EQ(ctx.Toolbar.LastInstallerDialog, c.dialog) << Utf8FromText(c.piece);
    EXPECT_EQ(ctx.Toolbar.ToolbarOutcome, c.outcome) << Utf8FromText(c.piece);
  }
}

// Lines longer than a piece are cut every 998 characters: a name split
// across the cut is not seen, one inside a later piece is.
TEST_F(ToolbarRecordTest, LongLinesAreReadInPieces) {
  struct Case {
    std::size_t padding;
    std::uint32_t dialog;
  } cases[] = {
      {998 - 20, 0},   // "Action 1: OB_ExitDialog." straddles the first cut
      {998 - 30, 70},  // fits before the cut
      {998, 70},       // starts the second piece
  };
  for (const auto& c : cases) {
    for (bool wide : {false, true}) {
      test::FakeRun run;
      const std::string line = std::string(c.padding, 'x') + "Action 1: OB_ExitDialog.\r\n";
      run.fake.files.AddFile(kLog, wide ? Utf16(line, true) : Bytes(line.begin(), line.end()));
      run.fake.registry.CreateKeyForTest(RegRoot::LocalMachine, kSession1);
      run.ctx.Toolbar.ToolbarMode = kToolbarSecondVariant;
      RecordToolbarResult(run.ctx, kLog, {});
      EXPECT_EQ(run.ctx.Toolbar.LastInstallerDialog, c.dialog)
          << c.padding << (wide ? " wide" : "");
    }
  }
  // The pieces themselves.
  const std::string line = std::string(2500, 'y') + "\nz";
  fake.files.AddFile(kLog, Bytes(line.begin(), line.end()));
  platform::File log(fake.files);
  ASSERT_EQ(log.OpenForRead(kLog), 0u);
  std::vector<std::size_t> sizes;
  ForEachLogPiece(log, [&](TextView piece) { sizes.push_back(piece.size()); });
  EXPECT_EQ(sizes, (std::vector<std::size_t>{998, 998, 505, 1}));
}

// A log that ends one character past a read's block is read to that last
// character, here the full stop that completes the dialog's name.
TEST_F(ToolbarRecordTest, LastCharacterPastABlock) {
  const std::string tail = "\nAction 1: OB_ExitDialog.";
  const struct { bool wide, bom; } encodings[] = {{false, false}, {true, true}, {true, false}};
  for (const auto& e : encodings) {
    const std::size_t width = e.wide ? 2 : 1;
    const std::size_t chars = (4096 + width - (e.bom ? 2 : 0)) / width;
    const std::string text = std::string(chars - tail.size(), 'x') + tail;
    const Bytes log = e.wide ? Utf16(text, e.bom) : Bytes(text.begin(), text.end());
    ASSERT_EQ(log.size(), 4096 + width);
    test::FakeRun run;
    run.fake.files.AddFile(kLog, log);
    RecordToolbarResult(run.ctx, kLog, {});
    EXPECT_EQ(run.ctx.Toolbar.LastInstallerDialog, 70u) << e.wide << e.bom;
  }
}

// A missing log still records zeros and the mode; a missing session key
// records nothing; a UTF-16 log with a stray last byte is read up to it.
TEST_F(ToolbarRecordTest, MissingPieces) {
  SessionKey();
  ctx.Toolbar.ToolbarMode = kToolbarDeclined;
  ctx.Toolbar.ToolbarOutcome = kToolbarOutcomePresent;
  RecordToolbarResult(ctx, u"C:\\nowhere\\log.txt", {});
  EXPECT_EQ(Tbar(), u"0-4-4");

  test::FakeRun run;
  run.fake.files.AddFile(kLog, Bytes(kVariantOneLog.begin(), kVariantOneLog.end()));
  RecordToolbarResult(run.ctx, kLog, {});
  EXPECT_FALSE(run.fake.registry.KeyExists(RegRoot::LocalMachine, kSession1));

  Bytes odd = Utf16("Action 1: OB_InstallDirDlg.\r\n", true);
  odd.push_back('A');
  fake.files.AddFile(kLog, odd);
  ctx.Toolbar = {};
  ctx.Toolbar.ToolbarMode = -5;
  RecordToolbarResult(ctx, kLog, {});
  EXPECT_EQ(Tbar(), u"40--5-0");
}

}  // namespace
}  // namespace ombrix
