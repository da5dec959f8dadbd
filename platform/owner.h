// The one owner of what the seam hands out: a handle, key or interface
// pointer, released through the capability that gave it, by the capability's
// own call, once, on every path:
//   using MsiObject = Owner<Installer, MsiHandle, &Installer::CloseHandle>;
// A handle of 0 is none.
#pragma once

#include <utility>

namespace ombrix::platform {

template <typename CapabilityType, typename HandleType,
          void (CapabilityType::*kRelease)(HandleType)>
class Owner {
 public:
  using Capability = CapabilityType;
  using Handle = HandleType;

  Owner() = default;
  explicit Owner(Capability& capability) : capability_(&capability) {}
  // Takes over a handle the capability gave without an out-parameter.
  Owner(Capability& capability, Handle handle) : capability_(&capability), handle_(handle) {}
  Owner(const Owner&) = delete;
  Owner& operator=(const Owner&) = delete;
  Owner(Owner&& other) noexcept
      : capability_(other.capability_), handle_(std::exchange(other.handle_, Handle{})) {}
  Owner& operator=(Owner&& other) noexcept {
    if (this != &other) {
      Reset();
      capability_ = other.capability_;
      handle_ = std::exchange(other.handle_, Handle{});
    }
    return *this;
  }
  ~Owner() { Reset(); }

  // The handle, still owned here: valid only while this owner holds it.
  Handle get() const { return handle_; }
  bool IsSet() const { return handle_ != Handle{}; }
  // Releases the handle now.
  void Reset() {
    if (IsSet()) (capability_->*kRelease)(std::exchange(handle_, Handle{}));
  }
  // Gives the handle up without releasing it; the caller owns it.
  [[nodiscard]] Handle Take() { return std::exchange(handle_, Handle{}); }
  // Releases what is held and hands out the slot for a call that returns a
  // new handle through an out-parameter.
  Handle* Receive() {
    Reset();
    return &handle_;
  }
  Capability& capability() const { return *capability_; }

 private:
  Capability* capability_ = nullptr;
  Handle handle_{};
};

}  // namespace ombrix::platform
