#include "core/resource_export.h"

#include "core/context.h"
#include "core/failure.h"
#include "core/temp_files.h"

namespace ombrix {

std::int32_t WriteResourceToFile(const Context& ctx, const Text& path, const Text& name) {
  platform::ResourceData resource;
  const std::uint32_t lookup = ctx.os.resources.FindRcData(name, &resource);
  if (lookup != 0) return FoldWin32Error(static_cast<std::int32_t>(lookup));
  // An empty resource would give an empty file that looks like a package.
  if (resource.data == nullptr || resource.size == 0) return kResourceUnavailable;

  platform::File file(ctx.os.files);
  if (const std::uint32_t error = file.CreateForWrite(path); error != 0) {
    return FoldWin32Error(static_cast<std::int32_t>(error));
  }
  const std::uint32_t error = file.Write(resource.data, resource.size);
  file.Reset();
  if (error == 0) return 0;
  // A part of a package must not pass for the whole under its name: a file
  // that cannot go is at least emptied (created anew, which truncates it).
  if (!ctx.os.files.DeleteFile(path)) {
    platform::File emptied(ctx.os.files);
    (void)emptied.CreateForWrite(path);
  }
  return FoldWin32Error(static_cast<std::int32_t>(error));
}

Text ResExportToFile(Context& ctx, const Text& name) {
  Text path = TempFileName(ctx);
  const std::int32_t result = WriteResourceToFile(ctx, path, name);
  if (result < 0) ReportFatal(ctx, result, u"ResExportToFile");
  return path;
}

}  // namespace ombrix
