#include "core/temp_files.h"

#include "core/context.h"
#include "core/failure.h"
#include "core/numbers.h"
#include "core/text_edits.h"
#include "platform/error_codes.h"
#include "platform/files.h"

namespace ombrix {

namespace {
// GetTempPathW answers with more than this when its path does not fit.
constexpr std::uint32_t kTempPathCapacity = platform::file::kMaxPath;
// The platform keeps only the first three characters.
constexpr char16_t kPrefix[] = u"OBMSI";
constexpr char16_t kExtension[] = u".TMP";
// The run's own folder is "OB" and four hexadecimal digits: with its
// backslash it takes seven characters of the room left for the names made in it.
constexpr char16_t kPrivateFolderPrefix[] = u"OB";
constexpr std::size_t kPrivateFolderLength = 7;
// Names another program has taken in the meantime are skipped.
constexpr int kPrivateFolderAttempts = 16;
// As the platform's own temporary names: four hexadecimal digits, never 0.
constexpr std::uint32_t kTempNumbers = 0xFFFF;

// The platform's form: no leading zeros.
Text ShortHex(std::uint32_t value) {
  int digits = 1;
  while (digits < 8 && (value >> (4 * digits)) != 0) ++digits;
  Text text;
  AppendHex(&text, value, digits);
  return text;
}

std::uint32_t NextTempNumber(Context& ctx) {
  std::uint32_t& next = ctx.TempFiles.NextNumber;
  if (next == 0) next = ctx.os.system.GetTickCount() & kTempNumbers;
  if (next == 0) next = 1;
  const std::uint32_t number = next;
  next = next == kTempNumbers ? 1 : next + 1;
  return number;
}

// A new empty file named by the prefix's first three characters in the
// run's own folder, made through its handle as a new file, so that nothing
// found at a name is ever used; empty when none can be made.
Text NewFileIn(Context& ctx, const HeldFolder& folder, const Text& prefix) {
  for (std::uint32_t attempt = 0; attempt < kTempNumbers; ++attempt) {
    const Text name = prefix.substr(0, 3) + ShortHex(NextTempNumber(ctx)) + kExtension;
    platform::File file(ctx.os.files);
    const std::uint32_t error =
        file.OpenIn(folder.Handle, name, platform::file::InFolder::kCreateNew);
    if (error == 0) return folder.Path + name;
    if (error != platform::error::kAlreadyExists) break;
  }
  return Text();
}

}  // namespace

const HeldFolder* PrivateTempFolder(Context& ctx, const char16_t** context) {
  HeldFolder& own = ctx.TempFiles.PrivateFolder;
  if (own.Handle != 0) return &own;
  // The shared Windows folder, never a terminal-server user's own.
  const Text windows = ctx.os.files.SystemWindowsDirectory();
  const Text temp = WithTrailingBackslash(WithTrailingBackslash(windows) + u"Temp");
  if (windows.empty() || temp.size() >= platform::file::kMaxPath) {
    *context = u"TempFileName1";
    return nullptr;
  }
  *context = u"TempFileName2";
  if (temp.size() + kPrivateFolderLength > platform::file::kTempFileFolderLimit) return nullptr;
  std::uint32_t number = ctx.os.system.GetTickCount();
  for (int attempt = 0; attempt < kPrivateFolderAttempts; ++attempt, ++number) {
    Text name = temp + kPrivateFolderPrefix;
    AppendHex(&name, number, 4);
    platform::FileHandle held = 0;
    if (ctx.os.files.CreateAndHoldDirectory(name, kPrivateTempFolderSecurity, &held) != 0) continue;
    own = {name + u"\\", held};
    return &own;
  }
  return nullptr;
}

Text NewTempFile(Context& ctx, const Text& prefix, const char16_t** context) {
  if (ctx.os.security.IsAdministratorEnabled()) {
    const HeldFolder* own = PrivateTempFolder(ctx, context);
    return own == nullptr ? Text() : NewFileIn(ctx, *own, prefix);
  }
  Text folder;
  const std::uint32_t length = ctx.os.files.GetTempPath(kTempPathCapacity, &folder);
  *context = u"TempFileName1";
  if (length == 0 || length > kTempPathCapacity) return Text();
  *context = u"TempFileName2";
  Text path;
  if (ctx.os.files.GetTempFileName(WithTrailingBackslash(folder), prefix, &path) == 0)
    return Text();
  return path;
}

Text TempFileName(Context& ctx) {
  const char16_t* context = u"TempFileName2";
  Text path = NewTempFile(ctx, kPrefix, &context);
  if (path.empty()) ReportFatal(ctx, kEFail, context);
  return path;
}

const HeldFolder* HeldFolderOf(const Context& ctx, const Text& path, Text* name) {
  const HeldFolder& own = ctx.TempFiles.PrivateFolder;
  if (own.Handle == 0 || path.size() <= own.Path.size() ||
      path.compare(0, own.Path.size(), own.Path) != 0 ||
      path.find(u'\\', own.Path.size()) != Text::npos) {
    return nullptr;
  }
  *name = path.substr(own.Path.size());
  return &own;
}

bool DeleteRunFile(const Context& ctx, const Text& path) {
  Text name;
  if (const HeldFolder* folder = HeldFolderOf(ctx, path, &name)) {
    return ctx.os.files.DeleteIn(folder->Handle, name) == 0;
  }
  return ctx.os.files.DeleteFile(path);
}

}  // namespace ombrix
