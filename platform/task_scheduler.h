// Task Scheduler 2.0 as the stub uses it: one call per COM method, each on an
// object the scheduler handed out, so the logic keeps the order of the calls
// and what it does when one fails. Results are HRESULTs (negative is
// failure). COM must be initialised by the caller.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/owner.h"
#include "platform/text.h"

namespace ombrix::platform {

// A scheduler interface (service, folder, definition, trigger, ...); 0 is none.
using TaskObject = std::uintptr_t;

namespace task {
inline constexpr int kTriggerRegistration = 7;  // TASK_TRIGGER_REGISTRATION
inline constexpr int kActionExec = 0;           // TASK_ACTION_EXEC
inline constexpr int kRunLevelLua = 0;          // TASK_RUNLEVEL_LUA
inline constexpr int kCreateOrUpdate = 6;       // TASK_CREATE_OR_UPDATE
inline constexpr int kLogonInteractiveToken = 3;
}  // namespace task

class TaskScheduler {
 public:
  virtual ~TaskScheduler() = default;

  // CoCreateInstance(CLSID_TaskScheduler, CLSCTX_INPROC_SERVER, IID_ITaskService).
  virtual std::int32_t CreateService(TaskObject* service) = 0;
  // ITaskService::Connect with four empty VARIANTs: this machine, this user.
  virtual std::int32_t Connect(TaskObject service) = 0;
  virtual std::int32_t GetFolder(TaskObject service, const Text& path, TaskObject* folder) = 0;
  // ITaskFolder::DeleteTask(name, 0).
  virtual std::int32_t DeleteTask(TaskObject folder, const Text& name) = 0;
  // ITaskService::NewTask(0).
  virtual std::int32_t NewTask(TaskObject service, TaskObject* definition) = 0;

  virtual std::int32_t GetRegistrationInfo(TaskObject definition, TaskObject* info) = 0;
  virtual std::int32_t PutDescription(TaskObject info, const Text& description) = 0;

  virtual std::int32_t GetTriggers(TaskObject definition, TaskObject* triggers) = 0;
  virtual std::int32_t CreateTrigger(TaskObject triggers, int type, TaskObject* trigger) = 0;
  virtual std::int32_t PutEndBoundary(TaskObject trigger, const Text& boundary) = 0;

  virtual std::int32_t GetSettings(TaskObject definition, TaskObject* settings) = 0;
  virtual std::int32_t PutAllowDemandStart(TaskObject settings, bool allow) = 0;
  virtual std::int32_t PutDisallowStartIfOnBatteries(TaskObject settings, bool disallow) = 0;
  virtual std::int32_t PutExecutionTimeLimit(TaskObject settings, const Text& limit) = 0;
  virtual std::int32_t PutDeleteExpiredTaskAfter(TaskObject settings, const Text& delay) = 0;

  virtual std::int32_t GetActions(TaskObject definition, TaskObject* actions) = 0;
  virtual std::int32_t CreateAction(TaskObject actions, int type, TaskObject* action) = 0;
  // QueryInterface(IID_IExecAction).
  virtual std::int32_t QueryExecAction(TaskObject action, TaskObject* exec_action) = 0;
  virtual std::int32_t PutPath(TaskObject exec_action, const Text& path) = 0;
  virtual std::int32_t PutArguments(TaskObject exec_action, const Text& arguments) = 0;

  virtual std::int32_t GetPrincipal(TaskObject definition, TaskObject* principal) = 0;
  virtual std::int32_t PutRunLevel(TaskObject principal, int level) = 0;

  // ITaskFolder::RegisterTaskDefinition(name, definition, flags, user, an
  // empty password VARIANT, logon type, an empty security descriptor). The
  // user VARIANT is VT_BSTR holding the text, or VT_EMPTY without one.
  virtual std::int32_t RegisterTaskDefinition(TaskObject folder, const Text& name,
                                              TaskObject definition, int flags,
                                              const std::optional<Text>& user, int logon_type,
                                              TaskObject* registered) = 0;
  // IRegisteredTask::Run with an empty parameter VARIANT, no running task kept.
  virtual std::int32_t Run(TaskObject registered) = 0;
  // IRegisteredTask::get_LastRunTime: an OLE automation date, 0 before any run.
  virtual std::int32_t GetLastRunTime(TaskObject registered, double* time) = 0;

  virtual void Release(TaskObject object) = 0;
};

// Owns a scheduler interface.
using TaskRef = Owner<TaskScheduler, TaskObject, &TaskScheduler::Release>;

}  // namespace ombrix::platform
