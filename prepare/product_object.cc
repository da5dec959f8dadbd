#include "prepare/product_object.h"

#include "core/context.h"
#include "core/guid_text.h"
#include "ombrix/build_settings.h"
#include "platform/com.h"

namespace ombrix {

namespace {
// The method's place in the object's vtable, IUnknown's three counted.
constexpr std::uint32_t kRemovalNoticeSlot = 36;
}  // namespace

bool CallProductComObject(const Context& ctx) {
  platform::Guid clsid;
  platform::Guid iid;
  if (!ParseGuid(settings::kProductComClsid, &clsid) ||
      !ParseGuid(settings::kProductComIid, &iid)) {
    return false;
  }
  // Declared before the object, so the object is released inside the apartment.
  platform::ScopedComApartment apartment(ctx.os.com);
  platform::ComObject object(ctx.os.com);
  if (ctx.os.com.CreateInstance(clsid, platform::com::kClsctxAll, iid, object.Receive()) < 0) {
    return false;
  }
  return ctx.os.com.CallNoArgumentMethod(object.get(), kRemovalNoticeSlot) >= 0;
}

}  // namespace ombrix
