// The Service Control Manager as the stub uses it. Calls mirror the Win32
// service functions and return the Win32 error number of a failing call
// (0 = success).
#pragma once

#include <cstdint>

#include "platform/owner.h"
#include "platform/text.h"

namespace ombrix::platform {

using ServiceHandle = std::uintptr_t;

namespace svc {
inline constexpr std::uint32_t kManagerAllAccess = 0xF003F;
inline constexpr std::uint32_t kQueryStatus = 0x0004;
inline constexpr std::uint32_t kStart = 0x0010;
inline constexpr std::uint32_t kStop = 0x0020;
inline constexpr std::uint32_t kControlStop = 1;
inline constexpr std::uint32_t kStopped = 1;
inline constexpr std::uint32_t kStartPending = 2;
inline constexpr std::uint32_t kStopPending = 3;
inline constexpr std::uint32_t kRunning = 4;
}  // namespace svc

// The fields of SERVICE_STATUS / SERVICE_STATUS_PROCESS the stub reads.
struct ServiceStatus {
  std::uint32_t current_state = 0;
  std::uint32_t check_point = 0;
  std::uint32_t wait_hint = 0;
};

class Services {
 public:
  virtual ~Services() = default;

  // OpenSCManagerW(NULL, NULL, access): the local machine's active database.
  virtual std::uint32_t OpenManager(std::uint32_t access, ServiceHandle* manager) = 0;
  virtual std::uint32_t OpenService(ServiceHandle manager, const Text& name, std::uint32_t access,
                                    ServiceHandle* service) = 0;
  // ControlService; *status is what the call returned, also when it failed.
  virtual std::uint32_t Control(ServiceHandle service, std::uint32_t control,
                                ServiceStatus* status) = 0;
  // QueryServiceStatusEx(SC_STATUS_PROCESS_INFO).
  virtual std::uint32_t QueryStatus(ServiceHandle service, ServiceStatus* status) = 0;
  // StartServiceW with no arguments.
  virtual std::uint32_t Start(ServiceHandle service) = 0;
  // CloseServiceHandle of a handle OpenManager or OpenService gave.
  virtual void Close(ServiceHandle handle) = 0;
};

// Owns a manager or service handle.
class ScHandle : public Owner<Services, ServiceHandle, &Services::Close> {
 public:
  using Owner::Owner;

  [[nodiscard]] std::uint32_t OpenManager(std::uint32_t access) {
    return capability().OpenManager(access, Receive());
  }
  [[nodiscard]] std::uint32_t OpenService(const ScHandle& manager, const Text& name,
                                          std::uint32_t access) {
    return capability().OpenService(manager.get(), name, access, Receive());
  }
};

}  // namespace ombrix::platform
