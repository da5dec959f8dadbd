#include "platform/win32/win32_task_scheduler.h"

#include "platform/win32/win32_com.h"
#include "platform/win32/windows_api.h"

#include <taskschd.h>

namespace ombrix::platform::win32 {

namespace {

template <typename Interface>
Interface* As(TaskObject object) {
  return reinterpret_cast<Interface*>(object);
}

// Hands the interface a call received out as a TaskObject (0 when the call
// failed). Read through its address: the call fills it only as it runs.
template <typename Interface>
std::int32_t HandOut(HRESULT hr, Interface* const* received, TaskObject* out) {
  *out = SUCCEEDED(hr) ? reinterpret_cast<TaskObject>(*received) : 0;
  return hr;
}

VARIANT_BOOL VariantBool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

}  // namespace

std::int32_t Win32TaskScheduler::CreateService(TaskObject* service) {
  ITaskService* received = nullptr;
  return HandOut(::CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_ITaskService, reinterpret_cast<void**>(&received)),
                 &received, service);
}

std::int32_t Win32TaskScheduler::Connect(TaskObject service) {
  ScopedVariant server;
  ScopedVariant user;
  ScopedVariant domain;
  ScopedVariant password;
  return As<ITaskService>(service)->Connect(server.get(), user.get(), domain.get(), password.get());
}

std::int32_t Win32TaskScheduler::GetFolder(TaskObject service, const Text& path,
                                           TaskObject* folder) {
  ScopedBstr bstr(path);
  ITaskFolder* received = nullptr;
  return HandOut(As<ITaskService>(service)->GetFolder(bstr.get(), &received), &received, folder);
}

std::int32_t Win32TaskScheduler::DeleteTask(TaskObject folder, const Text& name) {
  ScopedBstr bstr(name);
  return As<ITaskFolder>(folder)->DeleteTask(bstr.get(), 0);
}

std::int32_t Win32TaskScheduler::NewTask(TaskObject service, TaskObject* definition) {
  ITaskDefinition* received = nullptr;
  return HandOut(As<ITaskService>(service)->NewTask(0, &received), &received, definition);
}

std::int32_t Win32TaskScheduler::GetRegistrationInfo(TaskObject definition, TaskObject* info) {
  IRegistrationInfo* received = nullptr;
  return HandOut(As<ITaskDefinition>(definition)->get_RegistrationInfo(&received), &received, info);
}

std::int32_t Win32TaskScheduler::PutDescription(TaskObject info, const Text& description) {
  ScopedBstr bstr(description);
  return As<IRegistrationInfo>(info)->put_Description(bstr.get());
}

std::int32_t Win32TaskScheduler::GetTriggers(TaskObject definition, TaskObject* triggers) {
  ITriggerCollection* received = nullptr;
  return HandOut(As<ITaskDefinition>(definition)->get_Triggers(&received), &received, triggers);
}

std::int32_t Win32TaskScheduler::CreateTrigger(TaskObject triggers, int type, TaskObject* trigger) {
  ITrigger* received = nullptr;
  return HandOut(
      As<ITriggerCollection>(triggers)->Create(static_cast<TASK_TRIGGER_TYPE2>(type), &received),
      &received, trigger);
}

std::int32_t Win32TaskScheduler::PutEndBoundary(TaskObject trigger, const Text& boundary) {
  ScopedBstr bstr(boundary);
  return As<ITrigger>(trigger)->put_EndBoundary(bstr.get());
}

std::int32_t Win32TaskScheduler::GetSettings(TaskObject definition, TaskObject* settings) {
  ITaskSettings* received = nullptr;
  return HandOut(As<ITaskDefinition>(definition)->get_Settings(&received), &received, settings);
}

std::int32_t Win32TaskScheduler::PutAllowDemandStart(TaskObject settings, bool allow) {
  return As<ITaskSettings>(settings)->put_AllowDemandStart(VariantBool(allow));
}

std::int32_t Win32TaskScheduler::PutDisallowStartIfOnBatteries(TaskObject settings, bool disallow) {
  return As<ITaskSettings>(settings)->put_DisallowStartIfOnBatteries(VariantBool(disallow));
}

std::int32_t Win32TaskScheduler::PutExecutionTimeLimit(TaskObject settings, const Text& limit) {
  ScopedBstr bstr(limit);
  return As<ITaskSettings>(settings)->put_ExecutionTimeLimit(bstr.get());
}

std::int32_t Win32TaskScheduler::PutDeleteExpiredTaskAfter(TaskObject settings, const Text& delay) {
  ScopedBstr bstr(delay);
  return As<ITaskSettings>(settings)->put_DeleteExpiredTaskAfter(bstr.get());
}

std::int32_t Win32TaskScheduler::GetActions(TaskObject definition, TaskObject* actions) {
  IActionCollection* received = nullptr;
  return HandOut(As<ITaskDefinition>(definition)->get_Actions(&received), &received, actions);
}

std::int32_t Win32TaskScheduler::CreateAction(TaskObject actions, int type, TaskObject* action) {
  IAction* received = nullptr;
  return HandOut(
      As<IActionCollection>(actions)->Create(static_cast<TASK_ACTION_TYPE>(type), &received),
      &received, action);
}

std::int32_t Win32TaskScheduler::QueryExecAction(TaskObject action, TaskObject* exec_action) {
  IExecAction* received = nullptr;
  return HandOut(
      As<IAction>(action)->QueryInterface(IID_IExecAction, reinterpret_cast<void**>(&received)),
      &received, exec_action);
}

std::int32_t Win32TaskScheduler::PutPath(TaskObject exec_action, const Text& path) {
  ScopedBstr bstr(path);
  return As<IExecAction>(exec_action)->put_Path(bstr.get());
}

std::int32_t Win32TaskScheduler::PutArguments(TaskObject exec_action, const Text& arguments) {
  ScopedBstr bstr(arguments);
  return As<IExecAction>(exec_action)->put_Arguments(bstr.get());
}

std::int32_t Win32TaskScheduler::GetPrincipal(TaskObject definition, TaskObject* principal) {
  IPrincipal* received = nullptr;
  return HandOut(As<ITaskDefinition>(definition)->get_Principal(&received), &received, principal);
}

std::int32_t Win32TaskScheduler::PutRunLevel(TaskObject principal, int level) {
  return As<IPrincipal>(principal)->put_RunLevel(static_cast<TASK_RUNLEVEL_TYPE>(level));
}

std::int32_t Win32TaskScheduler::RegisterTaskDefinition(TaskObject folder, const Text& name,
                                                        TaskObject definition, int flags,
                                                        const std::optional<Text>& user,
                                                        int logon_type, TaskObject* registered) {
  ScopedBstr bstr(name);
  ScopedVariant account;
  if (user) account.SetText(*user);
  ScopedVariant password;
  ScopedVariant sddl;
  IRegisteredTask* received = nullptr;
  return HandOut(
      As<ITaskFolder>(folder)->RegisterTaskDefinition(
          bstr.get(), As<ITaskDefinition>(definition), flags, account.get(), password.get(),
          static_cast<TASK_LOGON_TYPE>(logon_type), sddl.get(), &received),
      &received, registered);
}

std::int32_t Win32TaskScheduler::Run(TaskObject registered) {
  ScopedVariant parameters;
  return As<IRegisteredTask>(registered)->Run(parameters.get(), nullptr);
}

std::int32_t Win32TaskScheduler::GetLastRunTime(TaskObject registered, double* time) {
  DATE date = 0;
  const HRESULT hr = As<IRegisteredTask>(registered)->get_LastRunTime(&date);
  *time = date;
  return hr;
}

void Win32TaskScheduler::Release(TaskObject object) { As<IUnknown>(object)->Release(); }

}  // namespace ombrix::platform::win32
