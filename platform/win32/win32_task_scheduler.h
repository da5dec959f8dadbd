// Task Scheduler 2.0 through its COM interfaces; each TaskObject is the
// interface pointer the scheduler handed out.
#pragma once

#include "platform/task_scheduler.h"

namespace ombrix::platform::win32 {

class Win32TaskScheduler final : public TaskScheduler {
 public:
  std::int32_t CreateService(TaskObject* service) override;
  std::int32_t Connect(TaskObject service) override;
  std::int32_t GetFolder(TaskObject service, const Text& path, TaskObject* folder) override;
  std::int32_t DeleteTask(TaskObject folder, const Text& name) override;
  std::int32_t NewTask(TaskObject service, TaskObject* definition) override;
  std::int32_t GetRegistrationInfo(TaskObject definition, TaskObject* info) override;
  std::int32_t PutDescription(TaskObject info, const Text& description) override;
  std::int32_t GetTriggers(TaskObject definition, TaskObject* triggers) override;
  std::int32_t CreateTrigger(TaskObject triggers, int type, TaskObject* trigger) override;
  std::int32_t PutEndBoundary(TaskObject trigger, const Text& boundary) override;
  std::int32_t GetSettings(TaskObject definition, TaskObject* settings) override;
  std::int32_t PutAllowDemandStart(TaskObject settings, bool allow) override;
  std::int32_t PutDisallowStartIfOnBatteries(TaskObject settings, bool disallow) override;
  std::int32_t PutExecutionTimeLimit(TaskObject settings, const Text& limit) override;
  std::int32_t PutDeleteExpiredTaskAfter(TaskObject settings, const Text& delay) override;
  std::int32_t GetActions(TaskObject definition, TaskObject* actions) override;
  std::int32_t CreateAction(TaskObject actions, int type, TaskObject* action) override;
  std::int32_t QueryExecAction(TaskObject action, TaskObject* exec_action) override;
  std::int32_t PutPath(TaskObject exec_action, const Text& path) override;
  std::int32_t PutArguments(TaskObject exec_action, const Text& arguments) override;
  std::int32_t GetPrincipal(TaskObject definition, TaskObject* principal) override;
  std::int32_t PutRunLevel(TaskObject principal, int level) override;
  std::int32_t RegisterTaskDefinition(TaskObject folder, const Text& name, TaskObject definition,
                                      int flags, const std::optional<Text>& user, int logon_type,
                                      TaskObject* registered) override;
  std::int32_t Run(TaskObject registered) override;
  std::int32_t GetLastRunTime(TaskObject registered, double* time) override;
  void Release(TaskObject object) override;
};

}  // namespace ombrix::platform::win32
