#include "prepare/service_control.h"

#include <algorithm>

#include "core/context.h"
#include "platform/error_codes.h"
#include "platform/services.h"

namespace ombrix {

namespace {

constexpr std::uint32_t kShortestPollMs = 1000;
constexpr std::uint32_t kLongestPollMs = 10000;
constexpr std::uint32_t kStopLimitMs = 30000;

// A tenth of the service's own estimate, as Windows documents the wait.
std::uint32_t PollInterval(std::uint32_t wait_hint) {
  return std::clamp(wait_hint / 10, kShortestPollMs, kLongestPollMs);
}

// Polls a service that reported stop pending until it reads stopped, until
// 30 s have passed since start, or until its checkpoint has stood still for
// longer than its wait hint (Windows' sign of a hung service; a hint of 0
// gives no such estimate). True when it reads stopped.
bool AwaitStop(const Context& ctx, platform::ServiceHandle service, std::uint32_t start,
               platform::ServiceStatus status) {
  std::uint32_t progress_at = ctx.os.system.GetTickCount();
  std::uint32_t check_point = status.check_point;
  while (status.current_state == platform::svc::kStopPending) {
    // Unsigned, so a wrap of the tick count still measures the elapsed time.
    const std::uint32_t elapsed = ctx.os.system.GetTickCount() - start;
    if (elapsed >= kStopLimitMs) return false;
    ctx.os.system.Sleep(std::min(PollInterval(status.wait_hint), kStopLimitMs - elapsed));
    if (ctx.os.services.QueryStatus(service, &status) != 0) return false;
    const std::uint32_t now = ctx.os.system.GetTickCount();
    if (status.check_point != check_point) {
      check_point = status.check_point;
      progress_at = now;
    } else if (status.wait_hint != 0 && now - progress_at > status.wait_hint) {
      break;
    }
  }
  return status.current_state == platform::svc::kStopped;
}

}  // namespace

bool StopProductService(const Context& ctx) {
  platform::Services& services = ctx.os.services;
  platform::ScHandle manager(services);
  if (manager.OpenManager(platform::svc::kManagerAllAccess) != 0) return false;
  platform::ScHandle service(services);
  if (const std::uint32_t error = service.OpenService(
          manager, Text(kProductServiceName), platform::svc::kStop | platform::svc::kQueryStatus);
      error != 0) {
    return error == platform::error::kServiceDoesNotExist || error == platform::error::kInvalidName;
  }

  const std::uint32_t start = ctx.os.system.GetTickCount();
  platform::ServiceStatus status;
  const std::uint32_t error = services.Control(service.get(), platform::svc::kControlStop, &status);
  // The service was not running at all.
  if (error == platform::error::kServiceNotActive) return true;
  // A service already stopping (or still starting) refuses the request; its
  // state read below tells which.
  if (error != 0 && error != platform::error::kServiceCannotAcceptControl) return false;
  if (error == 0 && status.current_state == platform::svc::kStopped) return true;
  if (services.QueryStatus(service.get(), &status) != 0) return false;
  return AwaitStop(ctx, service.get(), start, status);
}

bool StartProductService(const Context& ctx) {
  platform::ScHandle manager(ctx.os.services);
  if (manager.OpenManager(platform::svc::kManagerAllAccess) != 0) return false;
  platform::ScHandle service(ctx.os.services);
  if (service.OpenService(manager, Text(kProductServiceName),
                          platform::svc::kStart | platform::svc::kQueryStatus) != 0) {
    return false;
  }
  return ctx.os.services.Start(service.get()) == 0;
}

}  // namespace ombrix
