#include "stub/handed_on.h"

#include "affiliate/extract_aidconfig.h"
#include "core/context.h"
#include "links/product_file.h"

namespace ombrix {

HandedOnFacts ReadHandedOnFacts(const Context& ctx, const Text& module) {
  HandedOnFacts facts;
  facts.Tag = ReadTagText(ctx, module, kMostHandedTagBytes);
  facts.Written = ctx.os.files.LastWriteTime(module);
  ProductFileValues values = ReadProductFile(ctx);
  if (!values.AppId.empty()) facts.AppId = std::move(values.AppId);
  if (!values.AppMode.empty()) facts.AppMode = std::move(values.AppMode);
  return facts;
}

}  // namespace ombrix
