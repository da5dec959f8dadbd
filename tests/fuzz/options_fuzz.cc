// The option loop on arbitrary argument vectors: zero bytes separate the
// arguments, the other bytes are widened one per character. What the loop
// sets, and how a run ends, is checked against the arguments themselves.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/context.h"
#include "platform/fake/fake_platform.h"
#include "stub/options.h"

namespace {

using ombrix::Text;
using Args = std::vector<Text>;

constexpr const char16_t* kKnownOptions[] = {u"/silent",
                                             u"/reducedui",
                                             u"/noui",
                                             u"/language",
                                             u"/logbp",
                                             u"/loglp",
                                             u"/lpprops",
                                             u"/bpprops",
                                             u"/supportedlang",
                                             u"/kez1",
                                             u"/kez2",
                                             u"/kez0",
                                             u"/webinstaller",
                                             u"/webinstaller-nodialog",
                                             u"/webinstaller-admin",
                                             u"/cid",
                                             u"/cidflags"};

Text FoldedAtoZ(Text text) {
  for (char16_t& c : text) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + (u'a' - u'A'));
  }
  return text;
}

bool IsOption(const Text& arg) { return !arg.empty() && arg[0] == u'/'; }

// A text as the console shows it: each line feed goes out as CR LF.
Text OnConsole(const Text& text) {
  Text shown;
  for (char16_t c : text) {
    if (c == u'\n') shown += u'\r';
    shown += c;
  }
  return shown;
}

bool IsUnknownOption(const Text& folded) {
  return IsOption(folded) && std::find(std::begin(kKnownOptions), std::end(kKnownOptions),
                                       folded) == std::end(kKnownOptions);
}

// Whether the option is among the arguments (the program path never counts).
bool Given(const Args& folded, const Text& option) {
  return std::find(folded.begin() + 1, folded.end(), option) != folded.end();
}

// The argument after the last `option` that has one, as given; only a plain
// one (not itself an option) when `plain`. `otherwise` when there is none.
Text LastValue(const Args& folded, const Args& given, const Text& option, bool plain,
               const Text& otherwise) {
  Text value = otherwise;
  for (std::size_t i = 1; i + 1 < given.size(); ++i) {
    if (folded[i] == option && !(plain && IsOption(given[i + 1]))) value = given[i + 1];
  }
  return value;
}

// The plain arguments after the last `option`, each with a blank behind it.
Text LastProperties(const Args& folded, const Args& given, const Text& option) {
  Text text;
  for (std::size_t i = 1; i < given.size(); ++i) {
    if (folded[i] != option) continue;
    text.clear();
    for (std::size_t k = i + 1; k < given.size() && !IsOption(given[k]); ++k)
      text += given[k] + u' ';
  }
  return text;
}

// Every plain "/language" value, split at ";": each ";" ends an entry, and a
// non-empty rest is one more.
Args Languages(const Args& folded, const Args& given) {
  Args entries;
  for (std::size_t i = 1; i + 1 < given.size(); ++i) {
    if (folded[i] != u"/language" || IsOption(given[i + 1])) continue;
    const Text& value = given[i + 1];
    std::size_t start = 0;
    for (std::size_t end; (end = value.find(u';', start)) != Text::npos; start = end + 1) {
      entries.push_back(value.substr(start, end - start));
    }
    if (start < value.size()) entries.push_back(value.substr(start));
  }
  return entries;
}

std::int32_t LastToolbarMode(const Args& folded) {
  std::int32_t mode = 3;
  for (std::size_t i = 1; i < folded.size(); ++i) {
    if (folded[i] == u"/kez1") mode = 1;
    if (folded[i] == u"/kez2") mode = 2;
    if (folded[i] == u"/kez0") mode = 4;
  }
  return mode;
}

// The program path, then one argument per zero-separated run of bytes, each
// byte one character (sign-extended, as the tag bytes are).
Args ArgumentsOfBytes(const std::uint8_t* data, std::size_t size) {
  Args args = {u"C:\\OmbrixSetup.exe", Text()};
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.emplace_back();
    } else {
      args.back() += static_cast<char16_t>(data[i] >= 0x80 ? 0xFF00 | data[i] : data[i]);
    }
  }
  return args;
}

Text Flag(bool set) { return set ? u"1" : u""; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ombrix;
  // One platform for all inputs, carrying one language pack: building the
  // whole fake per input halved the rate. The loop only writes to the console
  // and shows boxes; both start afresh.
  static fake::FakePlatform& fake = *[] {
    auto* made = new fake::FakePlatform;
    made->resources.Add(u"OBLANGPACK_DE_DE", Bytes{1});
    return made;
  }();
  const bool console = size % 2 == 0;
  fake.console = fake::FakeConsole();
  fake.console.attach_error = console ? 0 : 6;
  fake.ui = fake::FakeUi();
  fake.seam.LimitCalls(fake::SeamMonitor::kDefaultCallLimit);  // per input, not per platform
  Context ctx(fake.platform());
  const Args given = ArgumentsOfBytes(data, size);
  Args folded;
  for (const Text& arg : given) folded.push_back(FoldedAtoZ(arg));

  ctx.Arguments = given;
  std::optional<std::uint32_t> exit_code;
  try {
    ReadWebInstallerMode(ctx);
    ParseOptions(ctx);
  } catch (const fake::ProcessExit& end) {
    exit_code = end.code;
  }
  const SetupOptions& o = ctx.Options;

  // A web-installer mode only from a sole argument, spelled exactly.
  const bool sole = given.size() == 2;
  const bool admin = sole && given[1] == u"/webinstaller-admin";
  const bool no_dialog = sole && given[1] == u"/webinstaller-nodialog";
  if (o.WebInstallerAdmin != admin || o.WebInstallerNoDialog != no_dialog ||
      o.WebInstaller != (admin || no_dialog || (sole && given[1] == u"/webinstaller"))) {
    __builtin_trap();
  }
  // A flag is set only when its option is among the arguments, and holds "1".
  if (o.Silent != Flag(!o.Silent.empty() && Given(folded, u"/silent")) ||
      o.ReducedUi != Flag(!o.ReducedUi.empty() && Given(folded, u"/reducedui")) ||
      o.NoUi != Flag(!o.NoUi.empty() && Given(folded, u"/noui"))) {
    __builtin_trap();
  }

  if (exit_code) {
    const Text box = fake.ui.boxes.empty() ? Text() : fake.ui.boxes.back().text;
    if (*exit_code == 0x4005) {
      // A "requires an argument" end only when the option is last; no pack
      // list end, a pack being carried.
      const bool last_cid = box.rfind(u"/cid requires an argument", 0) == 0;
      const bool last_flags = box.rfind(u"/cidflags requires an argument", 0) == 0;
      if (!(last_cid && folded.back() == u"/cid") &&
          !(last_flags && folded.back() == u"/cidflags")) {
        __builtin_trap();
      }
      return 0;
    }
    // A console request ends the run only with a console to answer on: the
    // pack list when asked for, or the name of an unknown option given.
    if (*exit_code != 0 || !console) __builtin_trap();
    const Text& out = fake.console.written;
    const bool listed =
        out.find(u"Supported languages:") != Text::npos && Given(folded, u"/supportedlang");
    const bool refused = std::any_of(folded.begin() + 1, folded.end(), [&](const Text& arg) {
      return IsUnknownOption(arg) &&
             out.find(u"Parameter \"" + OnConsole(arg) + u"\" is not supported!") != Text::npos;
    });
    if (!listed && !refused) __builtin_trap();
    return 0;
  }

  // A run that went through the whole loop: every argument folded (A to Z
  // only), no console request, no option left without its value, and each
  // value the one the arguments give.
  if (ctx.Arguments != folded) __builtin_trap();
  if (console && (Given(folded, u"/supportedlang") ||
                  std::any_of(folded.begin() + 1, folded.end(), IsUnknownOption))) {
    __builtin_trap();
  }
  if (folded.back() == u"/cid" || folded.back() == u"/cidflags") __builtin_trap();
  const bool silent = Given(folded, u"/silent");
  if (o.Silent != Flag(silent) || o.ReducedUi != Flag(!silent && Given(folded, u"/reducedui")) ||
      o.NoUi != Flag(Given(folded, u"/noui"))) {
    __builtin_trap();
  }
  if (o.Languages != Languages(folded, given) ||
      o.BasePackageLog != LastValue(folded, given, u"/logbp", true, Text()) ||
      o.LanguagePackLog != LastValue(folded, given, u"/loglp", true, Text()) ||
      o.BasePackageProperties != LastProperties(folded, given, u"/bpprops") ||
      o.LanguagePackProperties != LastProperties(folded, given, u"/lpprops")) {
    __builtin_trap();
  }
  if (ctx.Affiliate.AffiliateId != LastValue(folded, given, u"/cid", false, kDefaultAffiliateId) ||
      ctx.Affiliate.AffiliateIdFlags !=
          LastValue(folded, given, u"/cidflags", false, kDefaultAffiliateIdFlags) ||
      ctx.Toolbar.ToolbarMode != LastToolbarMode(folded)) {
    __builtin_trap();
  }
  return 0;
}
