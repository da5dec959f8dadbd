#include "prepare/service_control.h"

#include <algorithm>

#include "core/context.h"
#include "platform/error_codes.h"
#include "platform/services.h"

namespace ombrix {

namespace {

constexpr std::uint32_t kMinimumPollMs = 500;
constexpr std::uint32_t kStopLimitMs = 30000;

// Polls a service that reported stop pending. Returns the last state read;
// *last_error receives the error of a failing query.
std::uint32_t AwaitStop(const Context& ctx, platform::ServiceHandle service, std::uint32_t start,
                        platform::ServiceStatus status, std::uint32_t* last_error) {
  while (status.current_state == platform::svc::kStopPending) {
    ctx.os.system.Sleep(std::max(status.wait_hint, kMinimumPollMs));
    if (const std::uint32_t error = ctx.os.services.QueryStatus(service, &status); error != 0) {
      *last_error = error;
      break;
    }
    if (status.current_state == platform::svc::kStopped) break;
    // Unsigned, so a wrap of the tick count still measures the elapsed time.
    if (ctx.os.system.GetTickCount() - start > kStopLimitMs) break;
  }
  return status.current_state;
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
  std::uint32_t last_error = 0;
  bool stopped = false;
  platform::ServiceStatus status;
  if (const std::uint32_t error =
          services.Control(service.get(), platform::svc::kControlStop, &status);
      error != 0) {
    last_error = error;
  } else if (status.current_state == platform::svc::kStopped) {
    stopped = true;
  } else if (const std::uint32_t query = services.QueryStatus(service.get(), &status); query != 0) {
    last_error = query;
  } else {
    stopped = AwaitStop(ctx, service.get(), start, status, &last_error) == platform::svc::kStopped;
  }
  // The service was not running at all.
  if (last_error == platform::error::kServiceNotActive) stopped = true;
  return stopped;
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
