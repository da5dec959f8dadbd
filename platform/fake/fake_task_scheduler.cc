#include "platform/fake/fake_task_scheduler.h"

#include "platform/error_codes.h"

namespace ombrix::fake {

namespace {
using platform::hresult::kCoENotInitialized;
using platform::hresult::kEInvalidArg;
using platform::hresult::kEPointer;
// DeleteTask of a task that is not there.
using platform::hresult::kFileNotFound;
// A service call made before Connect.
using platform::hresult::kOnlyIfConnected;
}  // namespace

std::int32_t FakeTaskScheduler::Step(const char* name) {
  steps.emplace_back(name);
  auto it = failures.find(name);
  return it == failures.end() ? 0 : it->second;
}

platform::TaskObject FakeTaskScheduler::Add(Kind kind, std::size_t index) {
  const platform::TaskObject object = next_object_;
  next_object_ += 8;
  objects_[object] = {kind, index};
  return object;
}

FakeTaskScheduler::Definition* FakeTaskScheduler::DefinitionOf(platform::TaskObject object,
                                                               Kind kind) {
  auto it = objects_.find(object);
  if (it == objects_.end() || it->second.kind != kind) return nullptr;
  return &definitions_[it->second.index];
}

std::int32_t FakeTaskScheduler::Child(platform::TaskObject parent, Kind parent_kind, Kind kind,
                                      const char* step, platform::TaskObject* child) {
  *child = 0;
  if (const std::int32_t hr = Step(step); hr != 0) return hr;
  auto it = objects_.find(parent);
  if (it == objects_.end() || it->second.kind != parent_kind) return kEPointer;
  *child = Add(kind, it->second.index);
  return 0;
}

std::int32_t FakeTaskScheduler::CreateService(platform::TaskObject* service) {
  *service = 0;
  if (const std::int32_t hr = Step("CreateService"); hr != 0) return hr;
  if (com_.ApartmentDepth() <= 0) return kCoENotInitialized;
  *service = Add(Kind::kService, 0);
  return 0;
}

std::int32_t FakeTaskScheduler::Connect(platform::TaskObject service) {
  if (const std::int32_t hr = Step("Connect"); hr != 0) return hr;
  if (objects_.count(service) == 0) return kEPointer;
  connected_ = true;
  return 0;
}

std::int32_t FakeTaskScheduler::GetFolder(platform::TaskObject service, const Text& path,
                                          platform::TaskObject* folder) {
  *folder = 0;
  if (const std::int32_t hr = Step("GetFolder"); hr != 0) return hr;
  if (!connected_) return kOnlyIfConnected;
  if (objects_.count(service) == 0 || path != u"\\") return kEInvalidArg;
  *folder = Add(Kind::kFolder, 0);
  return 0;
}

std::int32_t FakeTaskScheduler::DeleteTask(platform::TaskObject folder, const Text& name) {
  if (const std::int32_t hr = Step("DeleteTask"); hr != 0) return hr;
  auto it = objects_.find(folder);
  if (it == objects_.end() || it->second.kind != Kind::kFolder) return kEPointer;
  deletions.push_back(name);
  for (const auto& registration : registrations) {
    if (registration.name == name) return 0;
  }
  return kFileNotFound;
}

std::int32_t FakeTaskScheduler::NewTask(platform::TaskObject service,
                                        platform::TaskObject* definition) {
  *definition = 0;
  if (const std::int32_t hr = Step("NewTask"); hr != 0) return hr;
  if (!connected_) return kOnlyIfConnected;
  if (objects_.count(service) == 0) return kEPointer;
  definitions_.emplace_back();
  *definition = Add(Kind::kDefinition, definitions_.size() - 1);
  return 0;
}

std::int32_t FakeTaskScheduler::GetRegistrationInfo(platform::TaskObject definition,
                                                    platform::TaskObject* info) {
  return Child(definition, Kind::kDefinition, Kind::kInfo, "GetRegistrationInfo", info);
}

std::int32_t FakeTaskScheduler::PutDescription(platform::TaskObject info, const Text& description) {
  if (const std::int32_t hr = Step("PutDescription"); hr != 0) return hr;
  Definition* d = DefinitionOf(info, Kind::kInfo);
  if (d == nullptr) return kEPointer;
  d->description = description;
  return 0;
}

std::int32_t FakeTaskScheduler::GetTriggers(platform::TaskObject definition,
                                            platform::TaskObject* triggers) {
  return Child(definition, Kind::kDefinition, Kind::kTriggers, "GetTriggers", triggers);
}

std::int32_t FakeTaskScheduler::CreateTrigger(platform::TaskObject triggers, int type,
                                              platform::TaskObject* trigger) {
  if (const std::int32_t hr =
          Child(triggers, Kind::kTriggers, Kind::kTrigger, "CreateTrigger", trigger);
      hr != 0) {
    return hr;
  }
  DefinitionOf(*trigger, Kind::kTrigger)->triggers.push_back(type);
  return 0;
}

std::int32_t FakeTaskScheduler::PutEndBoundary(platform::TaskObject trigger, const Text& boundary) {
  if (const std::int32_t hr = Step("PutEndBoundary"); hr != 0) return hr;
  Definition* d = DefinitionOf(trigger, Kind::kTrigger);
  if (d == nullptr) return kEPointer;
  d->end_boundary = boundary;
  return 0;
}

std::int32_t FakeTaskScheduler::GetSettings(platform::TaskObject definition,
                                            platform::TaskObject* settings) {
  return Child(definition, Kind::kDefinition, Kind::kSettings, "GetSettings", settings);
}

std::int32_t FakeTaskScheduler::PutAllowDemandStart(platform::TaskObject settings, bool allow) {
  if (const std::int32_t hr = Step("PutAllowDemandStart"); hr != 0) return hr;
  Definition* d = DefinitionOf(settings, Kind::kSettings);
  if (d == nullptr) return kEPointer;
  d->allow_demand_start = allow;
  return 0;
}

std::int32_t FakeTaskScheduler::PutDisallowStartIfOnBatteries(platform::TaskObject settings,
                                                              bool disallow) {
  if (const std::int32_t hr = Step("PutDisallowStartIfOnBatteries"); hr != 0) return hr;
  Definition* d = DefinitionOf(settings, Kind::kSettings);
  if (d == nullptr) return kEPointer;
  d->disallow_start_if_on_batteries = disallow;
  return 0;
}

std::int32_t FakeTaskScheduler::PutExecutionTimeLimit(platform::TaskObject settings,
                                                      const Text& limit) {
  if (const std::int32_t hr = Step("PutExecutionTimeLimit"); hr != 0) return hr;
  Definition* d = DefinitionOf(settings, Kind::kSettings);
  if (d == nullptr) return kEPointer;
  d->execution_time_limit = limit;
  return 0;
}

std::int32_t FakeTaskScheduler::PutDeleteExpiredTaskAfter(platform::TaskObject settings,
                                                          const Text& delay) {
  if (const std::int32_t hr = Step("PutDeleteExpiredTaskAfter"); hr != 0) return hr;
  Definition* d = DefinitionOf(settings, Kind::kSettings);
  if (d == nullptr) return kEPointer;
  d->delete_expired_task_after = delay;
  return 0;
}

std::int32_t FakeTaskScheduler::GetActions(platform::TaskObject definition,
                                           platform::TaskObject* actions) {
  return Child(definition, Kind::kDefinition, Kind::kActions, "GetActions", actions);
}

std::int32_t FakeTaskScheduler::CreateAction(platform::TaskObject actions, int type,
                                             platform::TaskObject* action) {
  if (const std::int32_t hr = Child(actions, Kind::kActions, Kind::kAction, "CreateAction", action);
      hr != 0) {
    return hr;
  }
  DefinitionOf(*action, Kind::kAction)->actions.push_back(type);
  return 0;
}

std::int32_t FakeTaskScheduler::QueryExecAction(platform::TaskObject action,
                                                platform::TaskObject* exec_action) {
  return Child(action, Kind::kAction, Kind::kExecAction, "QueryExecAction", exec_action);
}

std::int32_t FakeTaskScheduler::PutPath(platform::TaskObject exec_action, const Text& path) {
  if (const std::int32_t hr = Step("PutPath"); hr != 0) return hr;
  Definition* d = DefinitionOf(exec_action, Kind::kExecAction);
  if (d == nullptr) return kEPointer;
  d->action_path = path;
  return 0;
}

std::int32_t FakeTaskScheduler::PutArguments(platform::TaskObject exec_action,
                                             const Text& arguments) {
  if (const std::int32_t hr = Step("PutArguments"); hr != 0) return hr;
  Definition* d = DefinitionOf(exec_action, Kind::kExecAction);
  if (d == nullptr) return kEPointer;
  d->action_arguments = arguments;
  return 0;
}

std::int32_t FakeTaskScheduler::GetPrincipal(platform::TaskObject definition,
                                             platform::TaskObject* principal) {
  return Child(definition, Kind::kDefinition, Kind::kPrincipal, "GetPrincipal", principal);
}

std::int32_t FakeTaskScheduler::PutRunLevel(platform::TaskObject principal, int level) {
  if (const std::int32_t hr = Step("PutRunLevel"); hr != 0) return hr;
  Definition* d = DefinitionOf(principal, Kind::kPrincipal);
  if (d == nullptr) return kEPointer;
  d->run_level = level;
  return 0;
}

std::int32_t FakeTaskScheduler::RegisterTaskDefinition(
    platform::TaskObject folder, const Text& name, platform::TaskObject definition, int flags,
    const std::optional<Text>& user, int logon_type, platform::TaskObject* registered) {
  *registered = 0;
  if (const std::int32_t hr = Step("RegisterTaskDefinition"); hr != 0) return hr;
  auto it = objects_.find(folder);
  Definition* d = DefinitionOf(definition, Kind::kDefinition);
  if (it == objects_.end() || it->second.kind != Kind::kFolder || d == nullptr) return kEPointer;
  registrations.push_back({name, *d, flags, user, logon_type});
  *registered = Add(Kind::kRegistered, registrations.size() - 1);
  return 0;
}

std::int32_t FakeTaskScheduler::Run(platform::TaskObject registered) {
  if (const std::int32_t hr = Step("Run"); hr != 0) return hr;
  auto it = objects_.find(registered);
  if (it == objects_.end() || it->second.kind != Kind::kRegistered) return kEPointer;
  runs.push_back(registrations[it->second.index].name);
  return 0;
}

std::int32_t FakeTaskScheduler::GetLastRunTime(platform::TaskObject registered, double* time) {
  ++last_run_time_queries;
  if (const std::int32_t hr = Step("GetLastRunTime"); hr != 0) return hr;
  auto it = objects_.find(registered);
  if (it == objects_.end() || it->second.kind != Kind::kRegistered) return kEPointer;
  *time = 0;
  if (!last_run_times.empty()) {
    *time = last_run_times.front();
    last_run_times.pop_front();
  }
  return 0;
}

}  // namespace ombrix::fake
