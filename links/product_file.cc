#include "links/product_file.h"

#include "core/context.h"
#include "platform/files.h"

namespace ombrix {

namespace {

using platform::file::kMaxPath;

// The folder of a module path as _wsplitpath_s gives drive and directory.
Text FolderOf(const Text& path) {
  const std::size_t slash = path.find_last_of(u"\\/");
  if (slash != Text::npos) return path.substr(0, slash + 1);
  if (path.size() >= 2 && path[1] == u':') return path.substr(0, 2);
  return Text();
}

Text ReadValue(const Context& ctx, const Text& file, const char16_t* key,
               const std::optional<Text>& handed) {
  Text value;
  if (ctx.os.files.GetPrivateProfileString(u"VersionInfo", key, u"", kMaxPath, file, &value) > 0) {
    return value;
  }
  return handed.value_or(Text());
}

}  // namespace

ProductFileValues ReadProductFile(const Context& ctx) {
  const Text file = FolderOf(ctx.os.files.ModuleFileName(kMaxPath)) + u"OBProduct.dat";
  const HandedOnFacts& handed = ctx.Relaunch.HandedOn;
  return {ReadValue(ctx, file, u"OBAppId", handed.AppId),
          ReadValue(ctx, file, u"OBAppMode", handed.AppMode)};
}

}  // namespace ombrix
