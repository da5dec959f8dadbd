#include "core/temp_files.h"

#include "core/context.h"
#include "core/failure.h"
#include "core/text_edits.h"
#include "platform/files.h"

namespace ombrix {

namespace {
// GetTempPathW answers with more than this when its path does not fit.
constexpr std::uint32_t kTempPathCapacity = platform::file::kMaxPath;
// The platform keeps only the first three characters.
constexpr char16_t kPrefix[] = u"OBMSI";
// The run's own folder is "OB" and four hexadecimal digits: with its
// backslash it takes seven characters of the room a long temporary folder
// leaves for the names made in it.
constexpr char16_t kPrivateFolderPrefix[] = u"OB";
constexpr std::size_t kPrivateFolderLength = 7;
// Names another program of the user has taken in the meantime are skipped.
constexpr int kPrivateFolderAttempts = 16;

Text UserTempFolder(const Context& ctx) {
  Text folder;
  const std::uint32_t length = ctx.os.files.GetTempPath(kTempPathCapacity, &folder);
  if (length == 0 || length > kTempPathCapacity) ReportFatal(ctx, kEFail, u"TempFileName1");
  return WithTrailingBackslash(folder);
}

Text FourHexDigits(std::uint32_t value) {
  Text digits;
  for (int shift = 12; shift >= 0; shift -= 4)
    digits += u"0123456789ABCDEF"[(value >> shift) & 0xF];
  return digits;
}

// The folder is created and held in one step, so a name someone else took
// first is never used: creation fails, and the next number is tried. The
// temporary folder is the user's to name, and a junction on its path could
// be pointed elsewhere once the folder is made, so that later opens by name
// find the user's own files: the folder is used only when its name leads to
// it through real folders on a fixed local drive, which the hold then pins.
// Another number would not help, so a folder that fails this ends the run.
Text MakePrivateFolder(Context& ctx, const Text& temp_folder) {
  // No temporary name would fit in the folder: nothing is created.
  if (temp_folder.size() + kPrivateFolderLength > platform::file::kTempFileFolderLimit) {
    ReportFatal(ctx, kEFail, u"TempFileName2");
  }
  std::uint32_t number = ctx.os.system.GetTickCount();
  for (int attempt = 0; attempt < kPrivateFolderAttempts; ++attempt, ++number) {
    const Text name = temp_folder + kPrivateFolderPrefix + FourHexDigits(number);
    platform::FileHandle held = 0;
    if (ctx.os.files.CreatePrivateDirectory(name, kPrivateTempFolderSecurity, &held) != 0) continue;
    if (ctx.os.files.CheckFinalPath(held, name) != 0) break;
    return name + u"\\";
  }
  ReportFatal(ctx, kEFail, u"TempFileName2");
}

Text TempFolder(Context& ctx) {
  Text& own = ctx.TempFiles.PrivateFolder;
  if (!own.empty()) return own;
  const Text folder = UserTempFolder(ctx);
  if (!ctx.os.security.IsAdministratorEnabled()) return folder;
  own = MakePrivateFolder(ctx, folder);
  return own;
}

}  // namespace

Text TempFileName(Context& ctx) {
  const Text folder = TempFolder(ctx);
  Text path;
  if (ctx.os.files.GetTempFileName(folder, kPrefix, &path) == 0) {
    ReportFatal(ctx, kEFail, u"TempFileName2");
  }
  return path;
}

}  // namespace ombrix
