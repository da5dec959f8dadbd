#include "core/user_task.h"

#include "core/context.h"
#include "core/numbers.h"
#include "platform/com.h"
#include "platform/task_scheduler.h"

namespace ombrix {

namespace {

using platform::TaskObject;
using platform::TaskRef;
using platform::TaskScheduler;

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::uint32_t kFirstRunWaitMs = 5000;
constexpr std::uint32_t kFirstRunPollMs = 100;
// Names this long or longer do not fit the scheduler's account field.
constexpr std::size_t kUserNameLimit = 273;

// Days since 1 January 1970 of a proleptic Gregorian date, and back.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t* y, unsigned* m, unsigned* d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = static_cast<std::int64_t>(yoe) + era * 400 + (*m <= 2);
}

void DescribeTask(TaskScheduler& ts, TaskObject definition, const char16_t* description) {
  TaskRef info(ts);
  if (ts.GetRegistrationInfo(definition, info.Receive()) >= 0) {
    ts.PutDescription(info.get(), description);
  }
}

// True when the registration trigger exists; *end_set when its end boundary
// was accepted.
bool AddRegistrationTrigger(const Context& ctx, TaskObject definition, bool* end_set) {
  TaskScheduler& ts = ctx.os.scheduler;
  *end_set = false;
  TaskRef triggers(ts);
  if (ts.GetTriggers(definition, triggers.Receive()) < 0) return false;
  TaskRef trigger(ts);
  if (ts.CreateTrigger(triggers.get(), platform::task::kTriggerRegistration, trigger.Receive()) <
      0) {
    return false;
  }
  *end_set = ts.PutEndBoundary(trigger.get(), TaskEndBoundary(ctx.os.system.GetSystemTime())) >= 0;
  return true;
}

// True when the task will delete itself once it expires.
bool ApplySettings(TaskScheduler& ts, TaskObject definition, bool trigger_created, bool end_set) {
  TaskRef settings(ts);
  if (ts.GetSettings(definition, settings.Receive()) < 0) return false;
  // Without a trigger the task can only be started on demand.
  ts.PutAllowDemandStart(settings.get(), !trigger_created);
  ts.PutDisallowStartIfOnBatteries(settings.get(), false);
  ts.PutExecutionTimeLimit(settings.get(), u"PT0S");
  // Expiry needs an end boundary.
  return end_set && ts.PutDeleteExpiredTaskAfter(settings.get(), u"PT0S") >= 0;
}

bool AddExecAction(TaskScheduler& ts, TaskObject definition, const UserTask& task) {
  TaskRef actions(ts);
  TaskRef action(ts);
  TaskRef exec_action(ts);
  return ts.GetActions(definition, actions.Receive()) >= 0 &&
         ts.CreateAction(actions.get(), platform::task::kActionExec, action.Receive()) >= 0 &&
         ts.QueryExecAction(action.get(), exec_action.Receive()) >= 0 &&
         ts.PutPath(exec_action.get(), task.path) >= 0 &&
         (task.arguments.empty() || ts.PutArguments(exec_action.get(), task.arguments) >= 0);
}

bool RunWithoutElevation(TaskScheduler& ts, TaskObject definition) {
  TaskRef principal(ts);
  return ts.GetPrincipal(definition, principal.Receive()) >= 0 &&
         ts.PutRunLevel(principal.get(), platform::task::kRunLevelLua) >= 0;
}

// Gives a task that cannot delete itself up to five seconds to start before
// it is deleted.
void AwaitFirstRun(const Context& ctx, TaskObject registered) {
  std::uint32_t start = ctx.os.system.GetTickCount();
  double last_run = 0;
  while (ctx.os.scheduler.GetLastRunTime(registered, &last_run) >= 0 && last_run == 0) {
    const std::uint32_t now = ctx.os.system.GetTickCount();
    // After a wrap of the tick count the measure starts again.
    if (start > now) start = now;
    if (now - start >= kFirstRunWaitMs) break;
    ctx.os.system.Sleep(kFirstRunPollMs);
  }
}

// As printf's "%0<width>d": at least `width` characters, zeros after a sign.
// (printf would bring the C runtime's whole formatting code into the stub.)
void AppendPadded(Text* text, std::int64_t value, int width) {
  if (value < 0) {
    *text += u'-';
    --width;
  }
  const Text digits = DecimalText(static_cast<std::uint64_t>(value < 0 ? -value : value));
  if (static_cast<int>(digits.size()) < width) text->append(width - digits.size(), u'0');
  *text += digits;
}

}  // namespace

Text TaskEndBoundary(const platform::SystemTime& now) {
  std::int64_t seconds = DaysFromCivil(now.year, now.month, now.day) * kSecondsPerDay +
                         std::int64_t{now.hour} * 3600 + std::int64_t{now.minute} * 60 +
                         now.second + 60;
  std::int64_t days = seconds / kSecondsPerDay;
  seconds %= kSecondsPerDay;
  if (seconds < 0) {
    seconds += kSecondsPerDay;
    --days;
  }
  std::int64_t year;
  unsigned month;
  unsigned day;
  CivilFromDays(days, &year, &month, &day);
  Text text;
  AppendPadded(&text, year, 4);
  text += u'-';
  AppendPadded(&text, month, 2);
  text += u'-';
  AppendPadded(&text, day, 2);
  text += u'T';
  AppendPadded(&text, seconds / 3600, 2);
  text += u':';
  AppendPadded(&text, seconds / 60 % 60, 2);
  text += u':';
  AppendPadded(&text, seconds % 60, 2);
  text += u'Z';
  return text;
}

std::optional<Text> SessionUserName(const Context& ctx) {
  Text domain;
  Text user;
  if (!ctx.os.sessions.QueryCurrentSession(platform::wts::kDomainName, &domain) ||
      !ctx.os.sessions.QueryCurrentSession(platform::wts::kUserName, &user)) {
    return std::nullopt;
  }
  if (domain.size() + user.size() + 1 >= kUserNameLimit) return std::nullopt;
  return domain + u"\\" + user;
}

bool ScheduleUserTask(const Context& ctx, const UserTask& task, const std::optional<Text>& user) {
  platform::ScopedComApartment apartment(ctx.os.com);
  if (apartment.result() < 0) return false;
  TaskScheduler& ts = ctx.os.scheduler;
  const Text task_name = task.name;

  TaskRef service(ts);
  if (ts.CreateService(service.Receive()) < 0 || ts.Connect(service.get()) < 0) return false;
  TaskRef folder(ts);
  if (ts.GetFolder(service.get(), u"\\", folder.Receive()) < 0) return false;
  // A task left from an earlier run goes away.
  ts.DeleteTask(folder.get(), task_name);
  TaskRef definition(ts);
  if (ts.NewTask(service.get(), definition.Receive()) < 0) return false;

  DescribeTask(ts, definition.get(), task.description);
  bool end_set = false;
  const bool trigger_created = AddRegistrationTrigger(ctx, definition.get(), &end_set);
  const bool auto_delete = ApplySettings(ts, definition.get(), trigger_created, end_set);
  if (!AddExecAction(ts, definition.get(), task) || !RunWithoutElevation(ts, definition.get())) {
    return false;
  }

  TaskRef registered(ts);
  if (ts.RegisterTaskDefinition(folder.get(), task_name, definition.get(),
                                platform::task::kCreateOrUpdate, user,
                                platform::task::kLogonInteractiveToken, registered.Receive()) < 0) {
    return false;
  }
  // The registration trigger starts the task by itself.
  const bool started = trigger_created || ts.Run(registered.get()) >= 0;
  if (!auto_delete) {
    AwaitFirstRun(ctx, registered.get());
    ts.DeleteTask(folder.get(), task_name);
  }
  return started;
}

}  // namespace ombrix
