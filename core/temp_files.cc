#include "core/temp_files.h"

#include "core/context.h"
#include "core/failure.h"
#include "platform/files.h"

namespace ombrix {

namespace {
// GetTempPathW answers with more than this when its path does not fit.
constexpr std::uint32_t kTempPathCapacity = platform::file::kMaxPath;
// The platform keeps only the first three characters.
constexpr char16_t kPrefix[] = u"OBMSI";
// Names another program of the user has taken in the meantime are skipped.
constexpr int kPrivateFolderAttempts = 16;

Text UserTempFolder(const Context& ctx) {
  Text folder;
  const std::uint32_t length = ctx.os.files.GetTempPath(kTempPathCapacity, &folder);
  if (length == 0 || length > kTempPathCapacity) ReportFatal(ctx, kEFail, u"TempFileName1");
  return folder;
}

// The unique name comes from the platform as a file, which gives way to the
// folder. Anyone may take that name in between; the folder is then not
// created, and another name is tried.
Text MakePrivateFolder(const Context& ctx, const Text& temp_folder) {
  for (int attempt = 0; attempt < kPrivateFolderAttempts; ++attempt) {
    Text name;
    if (ctx.os.files.GetTempFileName(temp_folder, kPrefix, &name) == 0) break;
    ctx.os.files.DeleteFile(name);
    if (ctx.os.files.CreatePrivateDirectory(name, kPrivateTempFolderSecurity) == 0) {
      return name + u"\\";
    }
  }
  ReportFatal(ctx, kEFail, u"TempFileName1");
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
