#include "stub/options.h"

#include "core/console.h"
#include "core/context.h"
#include "core/exit_codes.h"
#include "core/failure.h"
#include "core/toolbar_state.h"
#include "ui/language_packs.h"

namespace ombrix {

namespace {

bool StartsWithSlash(const Text& text) { return !text.empty() && text[0] == u'/'; }

// Only A to Z change, as the stub has always folded options.
void LowerAsciiInPlace(Text* text) {
  for (auto& c : *text) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
}

// The argument after index i when it exists and is not itself an option.
const Text* PlainValueAfter(const std::vector<Text>& args, std::size_t i) {
  if (i + 1 >= args.size() || StartsWithSlash(args[i + 1])) return nullptr;
  return &args[i + 1];
}

// The arguments after index i up to the next option, each followed by a blank.
Text CollectProperties(const std::vector<Text>& args, std::size_t i) {
  Text collected;
  for (std::size_t k = i + 1; k < args.size() && !StartsWithSlash(args[k]); ++k) {
    collected += args[k];
    collected += u' ';
  }
  return collected;
}

// The value of "/cid" or "/cidflags", whatever its first character.
const Text& RequiredValueAfter(const Context& ctx, const std::vector<Text>& args, std::size_t i,
                               const char16_t* fatal_text) {
  if (i + 1 >= args.size()) ReportFatal(ctx, kEFail, fatal_text);
  return args[i + 1];
}

void UnknownOption(const Context& ctx, const Text& option) {
  const ParentConsole console = AttachParentConsole(ctx);
  if (!console.available()) return;
  WriteConsole(ctx, console, FormatText(u"\nParameter \"%s\" is not supported!\n", {option}));
  ReleaseParentConsole(ctx, console);
  ctx.os.process.Exit(exit_code::kDone);
}

// Handles args[i] when it is a known option; false otherwise.
bool HandleOption(Context& ctx, std::vector<Text>& args, std::size_t i) {
  SetupOptions& o = ctx.Options;
  const Text& arg = args[i];
  // The flags are set from constructed texts: GCC 12 warns falsely
  // (-Wrestrict) on assigning a literal here in optimised builds.
  if (arg == u"/silent") {
    o.Silent = Text(u"1");
  } else if (arg == u"/reducedui") {
    o.ReducedUi = Text(u"1");
  } else if (arg == u"/noui") {
    o.NoUi = Text(u"1");
  } else if (arg == u"/language") {
    if (const Text* value = PlainValueAfter(args, i)) {
      for (auto& entry : SplitLanguageList(*value)) o.Languages.push_back(std::move(entry));
    }
  } else if (arg == u"/logbp") {
    if (const Text* value = PlainValueAfter(args, i)) o.BasePackageLog = *value;
  } else if (arg == u"/loglp") {
    if (const Text* value = PlainValueAfter(args, i)) o.LanguagePackLog = *value;
  } else if (arg == u"/lpprops") {
    o.LanguagePackProperties = CollectProperties(args, i);
  } else if (arg == u"/bpprops") {
    o.BasePackageProperties = CollectProperties(args, i);
  } else if (arg == u"/supportedlang") {
    ListSupportedLanguages(ctx);
  } else if (arg == u"/kez1") {
    ctx.Toolbar.ToolbarMode = kToolbarFirstVariant;
  } else if (arg == u"/kez2") {
    ctx.Toolbar.ToolbarMode = kToolbarSecondVariant;
  } else if (arg == u"/kez0") {
    ctx.Toolbar.ToolbarMode = kToolbarDeclined;
  } else if (arg == u"/webinstaller" || arg == u"/webinstaller-nodialog" ||
             arg == u"/webinstaller-admin") {
    // Accepted here; only a sole argument has an effect, read before elevation.
  } else if (arg == u"/cid") {
    ctx.Affiliate.AffiliateId = RequiredValueAfter(ctx, args, i, u"/cid requires an argument");
  } else if (arg == u"/cidflags") {
    ctx.Affiliate.AffiliateIdFlags =
        RequiredValueAfter(ctx, args, i, u"/cidflags requires an argument");
  } else {
    return false;
  }
  return true;
}

}  // namespace

void ReadWebInstallerMode(Context& ctx) {
  if (ctx.Arguments.size() != 2) return;
  const Text& arg = ctx.Arguments[1];
  SetupOptions& o = ctx.Options;
  if (arg == u"/webinstaller") o.WebInstaller = true;
  if (arg == u"/webinstaller-nodialog") o.WebInstallerNoDialog = true;
  if (arg == u"/webinstaller-admin") o.WebInstallerAdmin = true;
  if (o.WebInstallerAdmin || o.WebInstallerNoDialog) o.WebInstaller = true;
}

void ParseOptions(Context& ctx) {
  // Values are taken from the next argument before it is visited, so they keep their case.
  std::vector<Text>& args = ctx.Arguments;
  for (std::size_t i = 0; i < args.size(); ++i) {
    LowerAsciiInPlace(&args[i]);
    if (i == 0) continue;  // the program path never matches
    if (!HandleOption(ctx, args, i) && StartsWithSlash(args[i])) UnknownOption(ctx, args[i]);
  }
  if (!ctx.Options.Silent.empty() && !ctx.Options.ReducedUi.empty()) ctx.Options.ReducedUi.clear();
}

std::vector<Text> SplitLanguageList(const Text& value) {
  std::vector<Text> entries;
  Text current;
  for (char16_t c : value) {
    if (c == u';') {
      entries.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) entries.push_back(current);
  return entries;
}

}  // namespace ombrix
