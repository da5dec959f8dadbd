// A Service Control Manager of the test's choosing: installed services, how
// long a stop takes on the fake clock, denied access, and a record of calls.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "platform/fake/fake_system.h"
#include "platform/services.h"

namespace ombrix::fake {

class FakeServices : public platform::Services {
 public:
  explicit FakeServices(FakeSystem& clock) : clock_(clock) {}

  struct Service {
    std::uint32_t state = platform::svc::kRunning;
    std::uint32_t wait_hint = 0;
    // Time from the stop request until the service reads stopped; 0 stops it
    // at once, nullopt never.
    std::optional<std::uint32_t> stop_takes_ms = 0;
    // The state it reports while stopping (stop pending unless a test says).
    // A service installed in stop pending is already stopping: a stop
    // request is then refused with ERROR_SERVICE_CANNOT_ACCEPT_CTRL.
    std::uint32_t stopping_state = platform::svc::kStopPending;
    // While stopping, its checkpoint rises by one every so many ms; nullopt:
    // it never moves, as in a service that hangs.
    std::optional<std::uint32_t> check_point_every_ms;
    // Errors answered instead of the call's work (0: none).
    std::uint32_t open_error = 0;
    std::uint32_t query_error = 0;
    std::uint32_t start_error = 0;
  };
  struct Opened {
    Text name;
    std::uint32_t access;
  };

  // Set-up and inspection. Names compare without regard to case.
  void Install(const Text& name, Service service);
  Service* Find(const Text& name);

  std::uint32_t manager_error = 0;  // e.g. ERROR_ACCESS_DENIED without rights
  std::vector<std::uint32_t> manager_opens;
  std::vector<Opened> service_opens;
  std::vector<std::uint32_t> controls;
  std::vector<Text> starts;
  std::size_t query_count = 0;

  // Manager and service handles not yet closed.
  std::size_t OpenHandleCount() const { return handles_.size(); }

  std::uint32_t OpenManager(std::uint32_t access, platform::ServiceHandle* manager) override;
  std::uint32_t OpenService(platform::ServiceHandle manager, const Text& name, std::uint32_t access,
                            platform::ServiceHandle* service) override;
  std::uint32_t Control(platform::ServiceHandle service, std::uint32_t control,
                        platform::ServiceStatus* status) override;
  std::uint32_t QueryStatus(platform::ServiceHandle service,
                            platform::ServiceStatus* status) override;
  std::uint32_t Start(platform::ServiceHandle service) override;
  void Close(platform::ServiceHandle handle) override;

 private:
  struct Entry {
    Service service;
    std::optional<std::uint32_t> stop_requested_at;
  };
  // Moves a stopping service on by the fake clock.
  void Advance(Entry& entry);
  platform::ServiceStatus StatusOf(const Entry& entry) const;
  Entry* EntryFor(platform::ServiceHandle handle);

  FakeSystem& clock_;
  std::map<Text, Entry> services_;                   // lower-case name -> service
  std::map<platform::ServiceHandle, Text> handles_;  // empty name: a manager
  platform::ServiceHandle next_handle_ = 0x500;
};

}  // namespace ombrix::fake
