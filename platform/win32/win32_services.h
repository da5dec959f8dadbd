// The Service Control Manager through advapi32.
#pragma once

#include "platform/services.h"

namespace ombrix::platform::win32 {

class Win32Services final : public Services {
 public:
  std::uint32_t OpenManager(std::uint32_t access, ServiceHandle* manager) override;
  std::uint32_t OpenService(ServiceHandle manager, const Text& name, std::uint32_t access,
                            ServiceHandle* service) override;
  std::uint32_t Control(ServiceHandle service, std::uint32_t control,
                        ServiceStatus* status) override;
  std::uint32_t QueryStatus(ServiceHandle service, ServiceStatus* status) override;
  std::uint32_t Start(ServiceHandle service) override;
  void Close(ServiceHandle handle) override;
};

}  // namespace ombrix::platform::win32
