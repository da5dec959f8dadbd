#include "platform/fake/fake_com.h"

#include <algorithm>

#include "platform/error_codes.h"

namespace ombrix::fake {

namespace {
using platform::hresult::kCoENotInitialized;
using platform::hresult::kENoInterface;
using platform::hresult::kEPointer;
using platform::hresult::kRegDbEClassNotReg;
}  // namespace

bool SameGuid(const platform::Guid& a, const platform::Guid& b) {
  return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3 &&
         std::equal(std::begin(a.data4), std::end(a.data4), std::begin(b.data4));
}

std::int32_t FakeCom::Initialize() {
  if (initialize_result >= 0) ++depth_;
  return initialize_result;
}

std::int32_t FakeCom::CreateInstance(const platform::Guid& clsid, std::uint32_t context,
                                     const platform::Guid& iid, platform::ComPointer* object) {
  creations.push_back({clsid, context, iid});
  *object = 0;
  if (depth_ <= 0) return kCoENotInitialized;
  for (std::size_t i = 0; i < classes.size(); ++i) {
    if (!SameGuid(classes[i].clsid, clsid)) continue;
    if (!SameGuid(classes[i].iid, iid)) return kENoInterface;
    *object = next_object_++;
    objects_[*object] = i;
    return 0;
  }
  return kRegDbEClassNotReg;
}

std::int32_t FakeCom::CallNoArgumentMethod(platform::ComPointer object, std::uint32_t slot) {
  auto it = objects_.find(object);
  if (it == objects_.end()) return kEPointer;
  calls.push_back({classes[it->second].clsid, slot});
  if (on_call) on_call();
  return classes[it->second].method_result;
}

}  // namespace ombrix::fake
