#include "install/temp_files.h"

#include "stub/context.h"
#include "stub/failure.h"

namespace ombrix {

namespace {
// MAX_PATH: GetTempPathW answers with more than this when its path does not fit.
constexpr std::uint32_t kTempPathCapacity = 260;
// The platform keeps only the first three characters.
constexpr char16_t kPrefix[] = u"OBMSI";
}  // namespace

Text TempFileName(Context& ctx) {
  Text folder;
  const std::uint32_t length = ctx.os.files.GetTempPath(kTempPathCapacity, &folder);
  if (length == 0 || length > kTempPathCapacity) ReportFatal(ctx, kEFail, u"TempFileName1");
  Text path;
  if (ctx.os.files.GetTempFileName(folder, kPrefix, &path) == 0) {
    ReportFatal(ctx, kEFail, u"TempFileName2");
  }
  return path;
}

}  // namespace ombrix
