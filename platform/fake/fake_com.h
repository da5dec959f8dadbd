// COM as a test sets it up: the classes that can be created, what their one
// method answers, and counts of apartments and live objects.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "platform/com.h"

namespace ombrix::fake {

bool SameGuid(const platform::Guid& a, const platform::Guid& b);

class FakeCom : public platform::Com {
 public:
  struct Class {
    platform::Guid clsid;
    platform::Guid iid;
    std::int32_t method_result = 0;
  };
  struct Creation {
    platform::Guid clsid;
    std::uint32_t context;
    platform::Guid iid;
  };
  struct Call {
    platform::Guid clsid;
    std::uint32_t slot;
  };

  std::vector<Class> classes;
  std::int32_t initialize_result = 0;
  std::vector<Creation> creations;
  std::vector<Call> calls;
  // Runs inside each method call, as the object's own work would.
  std::function<void()> on_call;

  // Apartments entered and not yet left; objects not yet released.
  int ApartmentDepth() const { return depth_; }
  std::size_t LiveObjectCount() const { return objects_.size(); }

  std::int32_t Initialize() override;
  void Uninitialize() override { --depth_; }
  std::int32_t CreateInstance(const platform::Guid& clsid, std::uint32_t context,
                              const platform::Guid& iid, platform::ComPointer* object) override;
  std::int32_t CallNoArgumentMethod(platform::ComPointer object, std::uint32_t slot) override;
  void Release(platform::ComPointer object) override { objects_.erase(object); }

 private:
  int depth_ = 0;
  std::map<platform::ComPointer, std::size_t> objects_;  // -> index into classes
  platform::ComPointer next_object_ = 0xC000;
};

}  // namespace ombrix::fake
