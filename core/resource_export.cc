#include "core/resource_export.h"

#include "core/context.h"
#include "core/failure.h"
#include "core/temp_files.h"

namespace ombrix {

namespace {

// The resource's bytes, or the negative code of a lookup that failed.
std::int32_t FindResource(const Context& ctx, const Text& name, platform::ResourceData* resource) {
  const std::uint32_t lookup = ctx.os.resources.FindRcData(name, resource);
  if (lookup != 0) return FoldWin32Error(static_cast<std::int32_t>(lookup));
  // An empty resource would give an empty file that looks like a package.
  if (resource->data == nullptr || resource->size == 0) return kResourceUnavailable;
  return 0;
}

// Writes the bytes through the open `file` and closes it; on failure
// `remove` takes the file away again. A part of a package must not pass for
// the whole under its name, so a file that cannot go is at least emptied
// (opened anew for replacing, which truncates it).
template <typename Remove>
std::int32_t WriteAll(platform::File& file, const platform::ResourceData& resource, Remove remove) {
  const std::uint32_t error = file.Write(resource.data, resource.size);
  file.Reset();
  if (error == 0) return 0;
  remove();
  return FoldWin32Error(static_cast<std::int32_t>(error));
}

}  // namespace

std::int32_t WriteResourceIn(const Context& ctx, const HeldFolder& folder, const Text& file_name,
                             const Text& name, platform::file::InFolder how) {
  platform::ResourceData resource;
  if (const std::int32_t found = FindResource(ctx, name, &resource); found != 0) return found;
  platform::File file(ctx.os.files);
  if (const std::uint32_t error = file.OpenIn(folder.Handle, file_name, how); error != 0) {
    return FoldWin32Error(static_cast<std::int32_t>(error));
  }
  return WriteAll(file, resource, [&] {
    if (ctx.os.files.DeleteIn(folder.Handle, file_name) == 0) return;
    platform::File emptied(ctx.os.files);
    (void)emptied.OpenIn(folder.Handle, file_name, platform::file::InFolder::kReplace);
  });
}

std::int32_t WriteResourceToFile(const Context& ctx, const Text& path, const Text& name) {
  Text file_name;
  if (const HeldFolder* folder = HeldFolderOf(ctx, path, &file_name)) {
    return WriteResourceIn(ctx, *folder, file_name, name, platform::file::InFolder::kReplace);
  }
  platform::ResourceData resource;
  if (const std::int32_t found = FindResource(ctx, name, &resource); found != 0) return found;
  platform::File file(ctx.os.files);
  if (const std::uint32_t error = file.CreateForWrite(path); error != 0) {
    return FoldWin32Error(static_cast<std::int32_t>(error));
  }
  return WriteAll(file, resource, [&] {
    if (ctx.os.files.DeleteFile(path)) return;
    platform::File emptied(ctx.os.files);
    (void)emptied.CreateForWrite(path);
  });
}

Text ResExportToFile(Context& ctx, const Text& name) {
  Text path = TempFileName(ctx);
  const std::int32_t result = WriteResourceToFile(ctx, path, name);
  if (result < 0) ReportFatal(ctx, result, u"ResExportToFile");
  return path;
}

}  // namespace ombrix
