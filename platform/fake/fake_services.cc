#include "platform/fake/fake_services.h"

#include "platform/error_codes.h"
#include "platform/fake/fake_util.h"

namespace ombrix::fake {

void FakeServices::Install(const Text& name, Service service) {
  std::optional<std::uint32_t> stopping_since;
  if (service.state == platform::svc::kStopPending) stopping_since = clock_.tick_count;
  services_[Folded(name)] = Entry{service, stopping_since};
}

FakeServices::Service* FakeServices::Find(const Text& name) {
  auto it = services_.find(Folded(name));
  if (it == services_.end()) return nullptr;
  Advance(it->second);
  return &it->second.service;
}

void FakeServices::Advance(Entry& entry) {
  Service& s = entry.service;
  if (!entry.stop_requested_at || s.state == platform::svc::kStopped) return;
  if (s.stop_takes_ms && clock_.tick_count - *entry.stop_requested_at >= *s.stop_takes_ms) {
    s.state = platform::svc::kStopped;
    entry.stop_requested_at.reset();
  }
}

platform::ServiceStatus FakeServices::StatusOf(const Entry& entry) const {
  const Service& s = entry.service;
  std::uint32_t check_point = 0;
  if (entry.stop_requested_at && s.check_point_every_ms && *s.check_point_every_ms != 0)
    check_point = (clock_.tick_count - *entry.stop_requested_at) / *s.check_point_every_ms;
  return {s.state, check_point, s.wait_hint};
}

FakeServices::Entry* FakeServices::EntryFor(platform::ServiceHandle handle) {
  auto it = handles_.find(handle);
  if (it == handles_.end() || it->second.empty()) return nullptr;
  auto service = services_.find(it->second);
  return service == services_.end() ? nullptr : &service->second;
}

std::uint32_t FakeServices::OpenManager(std::uint32_t access, platform::ServiceHandle* manager) {
  manager_opens.push_back(access);
  *manager = 0;
  if (manager_error != 0) return manager_error;
  *manager = next_handle_++;
  handles_[*manager] = Text();
  return 0;
}

std::uint32_t FakeServices::OpenService(platform::ServiceHandle manager, const Text& name,
                                        std::uint32_t access, platform::ServiceHandle* service) {
  service_opens.push_back({name, access});
  *service = 0;
  auto it = handles_.find(manager);
  if (it == handles_.end() || !it->second.empty()) return platform::error::kInvalidHandle;
  if (name.empty()) return platform::error::kInvalidName;
  auto entry = services_.find(Folded(name));
  if (entry == services_.end()) return platform::error::kServiceDoesNotExist;
  if (entry->second.service.open_error != 0) return entry->second.service.open_error;
  *service = next_handle_++;
  handles_[*service] = entry->first;
  return 0;
}

std::uint32_t FakeServices::Control(platform::ServiceHandle service, std::uint32_t control,
                                    platform::ServiceStatus* status) {
  controls.push_back(control);
  Entry* entry = EntryFor(service);
  if (entry == nullptr) return platform::error::kInvalidHandle;
  Advance(*entry);
  Service& s = entry->service;
  *status = StatusOf(*entry);
  if (control != platform::svc::kControlStop) return platform::error::kInvalidServiceControl;
  if (s.state == platform::svc::kStopped) return platform::error::kServiceNotActive;
  if (entry->stop_requested_at) return platform::error::kServiceCannotAcceptControl;
  if (s.stop_takes_ms && *s.stop_takes_ms == 0) {
    s.state = platform::svc::kStopped;
  } else {
    s.state = s.stopping_state;
    entry->stop_requested_at = clock_.tick_count;
  }
  *status = StatusOf(*entry);
  return 0;
}

std::uint32_t FakeServices::QueryStatus(platform::ServiceHandle service,
                                        platform::ServiceStatus* status) {
  ++query_count;
  Entry* entry = EntryFor(service);
  if (entry == nullptr) return platform::error::kInvalidHandle;
  if (entry->service.query_error != 0) return entry->service.query_error;
  Advance(*entry);
  *status = StatusOf(*entry);
  return 0;
}

std::uint32_t FakeServices::Start(platform::ServiceHandle service) {
  Entry* entry = EntryFor(service);
  if (entry == nullptr) return platform::error::kInvalidHandle;
  starts.push_back(handles_[service]);
  if (entry->service.start_error != 0) return entry->service.start_error;
  Advance(*entry);
  if (entry->service.state != platform::svc::kStopped)
    return platform::error::kServiceAlreadyRunning;
  entry->service.state = platform::svc::kRunning;
  return 0;
}

void FakeServices::Close(platform::ServiceHandle handle) { handles_.erase(handle); }

}  // namespace ombrix::fake
