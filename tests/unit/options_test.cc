#include "stub/options.h"

#include <gtest/gtest.h>

#include "core/exit_codes.h"
#include "core/failure.h"
#include "platform/error_codes.h"
#include "stub_test_support.h"

namespace ombrix {
namespace {

using test::FakeRun;

struct OptionCase {
  std::initializer_list<const char16_t*> args;
  const char16_t* silent;
  const char16_t* reduced_ui;
  const char16_t* no_ui;
  std::vector<Text> languages;
  const char16_t* base_log;
  const char16_t* pack_log;
  const char16_t* base_props;
  const char16_t* pack_props;
};

// Options fold their case while values keep theirs; values are visited again
// as arguments; repeated options replace or append as each one does.
TEST(OptionsTest, OptionLoop) {
  const OptionCase cases[] = {
      {{u"/SILENT"}, u"1", u"", u"", {}, u"", u"", u"", u""},
      {{u"/Silent"}, u"1", u"", u"", {}, u"", u"", u"", u""},
      {{u"/silent", u"/reducedui"}, u"1", u"", u"", {}, u"", u"", u"", u""},
      {{u"/reducedui", u"/noui"}, u"", u"1", u"1", {}, u"", u"", u"", u""},
      {{u"/language", u"/silent"}, u"1", u"", u"", {}, u"", u"", u"", u""},
      {{u"/language", u"de-DE;fr-FR", u"/language", u"it-IT"},
       u"",
       u"",
       u"",
       {u"de-DE", u"fr-FR", u"it-IT"},
       u"",
       u"",
       u"",
       u""},
      {{u"/LANGUAGE", u"De-de;"}, u"", u"", u"", {u"De-de"}, u"", u"", u"", u""},
      {{u"/language", u";all;"}, u"", u"", u"", {u"", u"all"}, u"", u"", u"", u""},
      {{u"/logbp"}, u"", u"", u"", {}, u"", u"", u"", u""},
      {{u"/logbp", u"/noui"}, u"", u"", u"1", {}, u"", u"", u"", u""},
      {{u"/LOGBP", u"C:\\Logs\\Base.LOG", u"/loglp", u"a.log", u"/logbp", u"b.log"},
       u"",
       u"",
       u"",
       {},
       u"b.log",
       u"a.log",
       u"",
       u""},
      {{u"/bpprops", u"A=1", u"B=Two", u"/noui"}, u"", u"", u"1", {}, u"", u"", u"A=1 B=Two ", u""},
      {{u"/lpprops", u"X=1", u"/lpprops", u"Y=2"}, u"", u"", u"", {}, u"", u"", u"", u"Y=2 "},
      {{u"/bpprops"}, u"", u"", u"", {}, u"", u"", u"", u""},
      {{u"plain", u"--force-shell-restart"}, u"", u"", u"", {}, u"", u"", u"", u""},
  };
  for (const auto& c : cases) {
    FakeRun run(c.args);
    ParseOptions(run.ctx);
    const SetupOptions& o = run.ctx.Options;
    const std::string label = Utf8FromText(*(c.args.begin()));
    EXPECT_EQ(o.Silent, c.silent) << label;
    EXPECT_EQ(o.ReducedUi, c.reduced_ui) << label;
    EXPECT_EQ(o.NoUi, c.no_ui) << label;
    EXPECT_EQ(o.Languages, c.languages) << label;
    EXPECT_EQ(o.BasePackageLog, c.base_log) << label;
    EXPECT_EQ(o.LanguagePackLog, c.pack_log) << label;
    EXPECT_EQ(o.BasePackageProperties, c.base_props) << label;
    EXPECT_EQ(o.LanguagePackProperties, c.pack_props) << label;
  }
}

// "/cid" takes the next argument whatever it is, and that argument still
// counts; the last argument is taken too. Z folds like A.
TEST(OptionsTest, AffiliateAndToolbarOverrides) {
  FakeRun run({u"/cid", u"/silent", u"/CIDFLAGS", u"Abc", u"/kez1", u"/kez0"});
  ParseOptions(run.ctx);
  EXPECT_EQ(run.ctx.Affiliate.AffiliateId, u"/silent");
  EXPECT_EQ(run.ctx.Options.Silent, u"1");
  EXPECT_EQ(run.ctx.Affiliate.AffiliateIdFlags, u"Abc");
  EXPECT_EQ(run.ctx.Toolbar.ToolbarMode, kToolbarDeclined);

  FakeRun kez2({u"/KEZ2", u"/cid", u"Last"});
  ParseOptions(kez2.ctx);
  EXPECT_EQ(kez2.ctx.Toolbar.ToolbarMode, kToolbarSecondVariant);
  EXPECT_EQ(kez2.ctx.Affiliate.AffiliateId, u"Last");
}

// Either option as the last argument is fatal with E_FAIL.
TEST(OptionsTest, AffiliateOptionWithoutValueIsFatal) {
  for (const char16_t* option : {u"/cid", u"/cidflags"}) {
    FakeRun run({u"/silent", option});
    EXPECT_EQ(run.ExitOf([&] { ParseOptions(run.ctx); }), exit_code::Fatal(kEFail));
    ASSERT_EQ(run.fake.ui.boxes.size(), 1u);
    EXPECT_EQ(run.fake.ui.boxes[0].text,
              Text(option) + u" requires an argument" + u"Unspecified error\r\n");
  }
}

// An unknown option is reported on a parent console, folded (only A to Z:
// not the "@" and "[" beside them), and ends the run; without a console it
// is ignored.
TEST(OptionsTest, UnknownOption) {
  FakeRun console({u"/FOO@[", u"/silent"});
  console.fake.console.attach_error = 0;
  EXPECT_EQ(console.ExitOf([&] { ParseOptions(console.ctx); }), exit_code::kDone);
  EXPECT_EQ(console.fake.console.written, u"\r\n\r\nParameter \"/foo@[\" is not supported!\r\n");
  EXPECT_EQ(console.fake.console.detached, 1);
  EXPECT_EQ(console.fake.console.input_keys.size(), 1u);
  EXPECT_TRUE(console.ctx.Options.Silent.empty());

  FakeRun wine_terminal({u"/silent:1"});
  wine_terminal.fake.console.attach_error = platform::error::kAccessDenied;  // already attached
  EXPECT_EQ(wine_terminal.ExitOf([&] { ParseOptions(wine_terminal.ctx); }), exit_code::kDone);
  EXPECT_EQ(wine_terminal.fake.console.written,
            u"\r\n\r\nParameter \"/silent:1\" is not supported!\r\n");

  // Redirected, the reply follows the redirection, and keeps what is beyond
  // Latin-1 (the folding leaves it as it is).
  FakeRun to_file({u"/F\u00d6\u0151"});
  to_file.fake.console.attach_error = 0;
  to_file.fake.console.standard_output_type = platform::file_type::kDisk;
  EXPECT_EQ(to_file.ExitOf([&] { ParseOptions(to_file.ctx); }), exit_code::kDone);
  EXPECT_EQ(std::string(to_file.fake.console.standard_output.begin(),
                        to_file.fake.console.standard_output.end()),
            u8"\r\n\r\nParameter \"/f\u00d6\u0151\" is not supported!\r\n");
  EXPECT_TRUE(to_file.fake.console.written.empty());

  FakeRun no_console({u"/foo", u"/silent"});
  EXPECT_EQ(no_console.ExitOf([&] { ParseOptions(no_console.ctx); }), std::nullopt);
  EXPECT_EQ(no_console.ctx.Options.Silent, u"1");
  EXPECT_TRUE(no_console.fake.console.written.empty());
}

// Only a sole web-installer argument counts, exactly as typed.
TEST(OptionsTest, WebInstallerMode) {
  struct Case {
    std::initializer_list<const char16_t*> args;
    bool web, admin, no_dialog;
  } cases[] = {
      {{u"/webinstaller"}, true, false, false},
      {{u"/webinstaller-admin"}, true, true, false},
      {{u"/webinstaller-nodialog"}, true, false, true},
      {{u"/WEBINSTALLER"}, false, false, false},
      {{u"/webinstaller", u"/silent"}, false, false, false},
      {{}, false, false, false},
  };
  for (const auto& c : cases) {
    FakeRun run(c.args);
    ReadWebInstallerMode(run.ctx);
    ParseOptions(run.ctx);
    EXPECT_EQ(run.ctx.Options.WebInstaller, c.web) << c.args.size();
    EXPECT_EQ(run.ctx.Options.WebInstallerAdmin, c.admin);
    EXPECT_EQ(run.ctx.Options.WebInstallerNoDialog, c.no_dialog);
  }
}

// Arguments of any length and characters pass through unharmed.
TEST(OptionsTest, HugeAndOddArguments) {
  const Text huge(100000, u'x');
  const Text odd = Text(u"/") + Text(1, u'\xD800') + u"\u00C4\"&|";
  FakeRun run({u"/logbp", huge.c_str(), u"/bpprops", odd.c_str()});
  ParseOptions(run.ctx);
  EXPECT_EQ(run.ctx.Options.BasePackageLog, huge);
  EXPECT_TRUE(run.ctx.Options.BasePackageProperties.empty());
}

}  // namespace
}  // namespace ombrix
