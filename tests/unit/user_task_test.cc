#include "core/user_task.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "core/context.h"
#include "ombrix/build_settings.h"
#include "platform/error_codes.h"
#include "platform/fake/fake_platform.h"
#include "stub_test_support.h"

namespace ombrix {
namespace {

using Definition = fake::FakeTaskScheduler::Definition;

constexpr char16_t kExplorerPath[] = u"C:\\windows\\Explorer.EXE";
using platform::hresult::kENotImpl;

// The shell restart's task: the shell, no arguments, the session's user.
bool ScheduleShell(const Context& ctx) {
  return ScheduleUserTask(ctx,
                          {settings::kShellRestartTaskName, u"Ombrix Setup - Force Shell Restart",
                           kExplorerPath, Text()},
                          SessionUserName(ctx));
}

// A task whose action has arguments.
bool ScheduleWithArguments(const Context& ctx) {
  return ScheduleUserTask(ctx, {u"{task}", u"A page", kExplorerPath, u"\"https://x/?a=1\""},
                          Text(u"CORP\\ann"));
}

class UserTaskTest : public testing::Test {
 protected:
  bool Schedule() { return ScheduleShell(run_.ctx); }
  // Every interface released and the apartment left.
  void ExpectReleased() {
    EXPECT_EQ(run_.fake.scheduler.LiveObjectCount(), 0u);
    EXPECT_EQ(run_.fake.com.ApartmentDepth(), 0);
  }

  test::FakeRun run_;
};

// The task as registered: its trigger, end boundary, settings, action,
// principal and account; the trigger starts it, so it is not run directly.
TEST_F(UserTaskTest, RegistersTheOneShotTask) {
  ASSERT_TRUE(Schedule());
  ASSERT_EQ(run_.fake.scheduler.registrations.size(), 1u);
  const auto& r = run_.fake.scheduler.registrations[0];
  EXPECT_EQ(r.name, settings::kShellRestartTaskName);
  EXPECT_EQ(r.flags, 6);
  EXPECT_EQ(r.logon_type, 3);
  EXPECT_EQ(r.user, Text(u"TESTPC\\Tester"));
  const Definition& d = r.definition;
  EXPECT_EQ(d.description, Text(u"Ombrix Setup - Force Shell Restart"));
  EXPECT_EQ(d.triggers, std::vector<int>{7});
  // The fake clock reads 2012-05-03 10:11:12 UTC.
  EXPECT_EQ(d.end_boundary, Text(u"2012-05-03T10:12:12Z"));
  EXPECT_EQ(d.allow_demand_start, false);
  EXPECT_EQ(d.disallow_start_if_on_batteries, false);
  EXPECT_EQ(d.execution_time_limit, Text(u"PT0S"));
  EXPECT_EQ(d.delete_expired_task_after, Text(u"PT0S"));
  EXPECT_EQ(d.actions, std::vector<int>{0});
  EXPECT_EQ(d.action_path, Text(kExplorerPath));
  EXPECT_EQ(d.action_arguments, std::nullopt);
  EXPECT_EQ(d.run_level, 0);
  EXPECT_TRUE(run_.fake.scheduler.runs.empty());
  // Only the leftover of an earlier run is deleted; this one expires by itself.
  EXPECT_EQ(run_.fake.scheduler.deletions, std::vector<Text>{settings::kShellRestartTaskName});
  EXPECT_EQ(run_.fake.scheduler.last_run_time_queries, 0u);
  EXPECT_TRUE(run_.fake.system.sleeps.empty());
  ExpectReleased();
}

// The end boundary is 60 seconds ahead across minute, day, month, year and leap days.
TEST_F(UserTaskTest, EndBoundaryCarriesOver) {
  struct Case {
    platform::SystemTime now;
    const char16_t* boundary;
  } cases[] = {
      {{2012, 5, 4, 3, 10, 11, 12, 999}, u"2012-05-03T10:12:12Z"},
      {{2012, 12, 1, 31, 23, 59, 30, 0}, u"2013-01-01T00:00:30Z"},
      {{2012, 2, 2, 28, 23, 59, 59, 0}, u"2012-02-29T00:00:59Z"},
      {{2013, 2, 4, 28, 23, 59, 0, 0}, u"2013-03-01T00:00:00Z"},
      {{2100, 2, 0, 28, 23, 59, 0, 0}, u"2100-03-01T00:00:00Z"},
      {{2000, 2, 0, 28, 23, 59, 0, 0}, u"2000-02-29T00:00:00Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(TaskEndBoundary(c.now), c.boundary);
}

// Without a registration trigger (as under Wine) the task allows a demand
// start, is run directly, has no expiry, and is deleted after waiting up to
// five seconds for its first run.
TEST_F(UserTaskTest, WithoutTriggerRunsAndDeletesAfterWaiting) {
  run_.fake.scheduler.failures["CreateTrigger"] = kENotImpl;
  ASSERT_TRUE(Schedule());
  const Definition& d = run_.fake.scheduler.registrations.at(0).definition;
  EXPECT_TRUE(d.triggers.empty());
  EXPECT_FALSE(d.end_boundary.has_value());
  EXPECT_EQ(d.allow_demand_start, true);
  EXPECT_FALSE(d.delete_expired_task_after.has_value());
  EXPECT_EQ(run_.fake.scheduler.runs, std::vector<Text>{settings::kShellRestartTaskName});
  EXPECT_EQ(run_.fake.system.sleeps, std::vector<std::uint32_t>(50, 100));
  EXPECT_EQ(run_.fake.scheduler.deletions.size(), 2u);
  ExpectReleased();
}

// The wait ends as soon as the task reports a run.
TEST_F(UserTaskTest, WaitEndsAtTheFirstRunTime) {
  run_.fake.scheduler.failures["CreateTrigger"] = kENotImpl;
  run_.fake.scheduler.last_run_times = {0, 0, 41032.5};
  ASSERT_TRUE(Schedule());
  EXPECT_EQ(run_.fake.system.sleeps.size(), 2u);
  EXPECT_EQ(run_.fake.scheduler.deletions.size(), 2u);
}

// A wrap of the tick count during the wait starts the five seconds again.
TEST_F(UserTaskTest, TickWrapRestartsTheWait) {
  run_.fake.scheduler.failures["CreateTrigger"] = kENotImpl;
  run_.fake.system.tick_count = 0xFFFFFFFFu - 249;
  ASSERT_TRUE(Schedule());
  // Three polls before the wrap, then the full fifty.
  EXPECT_EQ(run_.fake.system.sleeps.size(), 53u);
}

// An end boundary the trigger refuses leaves the task without expiry, so it
// is deleted after the wait; the trigger still starts it.
TEST_F(UserTaskTest, RefusedEndBoundaryMeansDeleteAfterWaiting) {
  run_.fake.scheduler.failures["PutEndBoundary"] = kENotImpl;
  ASSERT_TRUE(Schedule());
  const Definition& d = run_.fake.scheduler.registrations.at(0).definition;
  EXPECT_EQ(d.allow_demand_start, false);
  EXPECT_FALSE(d.delete_expired_task_after.has_value());
  EXPECT_TRUE(run_.fake.scheduler.runs.empty());
  EXPECT_EQ(run_.fake.scheduler.deletions.size(), 2u);
}

// A failed direct run is a failure, and the registered task is still deleted.
TEST_F(UserTaskTest, FailedRunStillDeletesTheTask) {
  run_.fake.scheduler.failures["CreateTrigger"] = kENotImpl;
  run_.fake.scheduler.failures["Run"] = kENotImpl;
  EXPECT_FALSE(Schedule());
  EXPECT_EQ(run_.fake.scheduler.deletions.size(), 2u);
  ExpectReleased();
}

// Each step the task cannot do without fails the whole start, releasing
// everything obtained; the optional ones do not. Connect fails as it does
// with the Task Scheduler service stopped.
TEST_F(UserTaskTest, StepFailuresReleaseEverything) {
  struct Case {
    const char* step;
    bool started;
    std::int32_t failure = kENotImpl;
  } cases[] = {
      {"CreateService", false},
      {"Connect", false, platform::hresult::kSchedEServiceNotRunning},
      {"GetFolder", false},
      {"NewTask", false},
      {"GetActions", false},
      {"CreateAction", false},
      {"QueryExecAction", false},
      {"PutPath", false},
      {"PutArguments", false},
      {"GetPrincipal", false},
      {"PutRunLevel", false},
      {"RegisterTaskDefinition", false},
      {"DeleteTask", true},
      {"GetRegistrationInfo", true},
      {"PutDescription", true},
      {"GetTriggers", true},
      {"GetSettings", true},
      {"PutAllowDemandStart", true},
      {"PutExecutionTimeLimit", true},
      {"PutDisallowStartIfOnBatteries", true},
  };
  for (const auto& c : cases) {
    test::FakeRun run;
    run.fake.scheduler.failures[c.step] = c.failure;
    EXPECT_EQ(ScheduleWithArguments(run.ctx), c.started) << c.step;
    EXPECT_EQ(run.fake.scheduler.registrations.size(), c.started ? 1u : 0u) << c.step;
    EXPECT_EQ(run.fake.scheduler.LiveObjectCount(), 0u) << c.step;
    EXPECT_EQ(run.fake.com.ApartmentDepth(), 0) << c.step;
  }
}

// The arguments, name, description and account are the caller's.
TEST_F(UserTaskTest, ArgumentsGoToTheAction) {
  ASSERT_TRUE(ScheduleWithArguments(run_.ctx));
  const auto& r = run_.fake.scheduler.registrations.at(0);
  EXPECT_EQ(r.name, u"{task}");
  EXPECT_EQ(r.user, Text(u"CORP\\ann"));
  EXPECT_EQ(r.definition.description, Text(u"A page"));
  EXPECT_EQ(r.definition.action_path, Text(kExplorerPath));
  EXPECT_EQ(r.definition.action_arguments, Text(u"\"https://x/?a=1\""));
  ExpectReleased();
}

// Without COM nothing is tried, and no CoUninitialize unbalances the caller.
TEST_F(UserTaskTest, ComFailureTriesNothing) {
  run_.fake.com.initialize_result = platform::hresult::kRpcEChangedMode;
  EXPECT_FALSE(Schedule());
  EXPECT_TRUE(run_.fake.scheduler.steps.empty());
  EXPECT_EQ(run_.fake.com.ApartmentDepth(), 0);
}

// The account is "domain\user" below 273 characters with the backslash;
// longer or unreadable names register the task without an account.
TEST_F(UserTaskTest, SessionUserNameLimits) {
  struct Case {
    std::optional<Text> domain;
    std::optional<Text> user;
    std::optional<Text> account;
  } cases[] = {
      {Text(u"CORP"), Text(u"ann"), Text(u"CORP\\ann")},
      {Text(136, u'd'), Text(135, u'u'), Text(136, u'd') + u"\\" + Text(135, u'u')},
      {Text(136, u'd'), Text(136, u'u'), std::nullopt},
      {Text(), Text(271, u'u'), u"\\" + Text(271, u'u')},
      {Text(), Text(272, u'u'), std::nullopt},
      {std::nullopt, Text(u"ann"), std::nullopt},
      {Text(u"CORP"), std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    test::FakeRun run;
    run.fake.sessions.domain = c.domain;
    run.fake.sessions.user = c.user;
    EXPECT_EQ(SessionUserName(run.ctx), c.account);
    ASSERT_TRUE(ScheduleShell(run.ctx));
    EXPECT_EQ(run.fake.scheduler.registrations.at(0).user, c.account);
  }
}

}  // namespace
}  // namespace ombrix
