#include "prepare/service_control.h"

#include <gtest/gtest.h>

#include <optional>

#include "core/context.h"
#include "platform/error_codes.h"
#include "platform/fake/fake_platform.h"
#include "stub_test_support.h"

namespace ombrix {
namespace {

using fake::FakeServices;
namespace svc = platform::svc;
namespace error = platform::error;

class ServiceControlTest : public testing::Test {
 protected:
  void Install(FakeServices::Service service) {
    run_.fake.services.Install(Text(kProductServiceName), service);
  }
  std::vector<std::uint32_t> Sleeps() const { return run_.fake.system.sleeps; }

  test::FakeRun run_;
};

// A service that takes `takes` ms to stop (nullopt: never), estimating
// `wait_hint` and moving its checkpoint every `check_point_every` ms.
FakeServices::Service Stopping(std::uint32_t wait_hint, std::optional<std::uint32_t> takes,
                               std::optional<std::uint32_t> check_point_every = std::nullopt) {
  FakeServices::Service s;
  s.wait_hint = wait_hint;
  s.stop_takes_ms = takes;
  s.check_point_every_ms = check_point_every;
  return s;
}

FakeServices::Service AlreadyStopping(std::uint32_t wait_hint, std::uint32_t takes,
                                      std::uint32_t check_point_every) {
  FakeServices::Service s = Stopping(wait_hint, takes, check_point_every);
  s.state = svc::kStopPending;
  return s;
}

FakeServices::Service OpenedWith(std::uint32_t error) {
  FakeServices::Service s;
  s.open_error = error;
  return s;
}

std::vector<std::uint32_t> Times(std::size_t count, std::uint32_t ms,
                                 std::vector<std::uint32_t> then = {}) {
  std::vector<std::uint32_t> sleeps(count, ms);
  sleeps.insert(sleeps.end(), then.begin(), then.end());
  return sleeps;
}

// Every wait case: the result, each sleep the stub took (a tenth of the
// hint, 1 to 10 s), that the sleeps never pass 30 s in all, and that the
// handles are closed again.
TEST_F(ServiceControlTest, StopWaitsByTheHintAndCheckpointWithinThirtySeconds) {
  struct Case {
    const char* name;
    std::optional<FakeServices::Service> service;  // nullopt: not installed
    bool stopped;
    std::vector<std::uint32_t> sleeps;
  } cases[] = {
      {"stops at once", Stopping(0, 0), true, {}},
      {"hint 100 polls at 1 s", Stopping(100, 1200, 100), true, Times(2, 1000)},
      {"hint 20000 polls at 2 s", Stopping(20000, 5000, 1000), true, Times(3, 2000)},
      {"hint 0 gives no estimate: polls at 1 s", Stopping(0, 500), true, Times(1, 1000)},
      {"hint 0, stuck: 30 s", Stopping(0, std::nullopt), false, Times(30, 1000)},
      {"hint 200000 polls at 10 s, stuck", Stopping(200000, std::nullopt, 1000), false,
       Times(3, 10000)},
      // The last sleep is cut to what remains of the 30 s.
      {"hint 45000, stuck", Stopping(45000, std::nullopt, 1000), false, Times(6, 4500, {3000})},
      // A checkpoint that stands still past the 2 s hint: the service hangs.
      {"checkpoint stands still", Stopping(2000, std::nullopt), false, Times(3, 1000)},
      {"checkpoint stands still, stops later", Stopping(2000, 3500), false, Times(3, 1000)},
      // Stop pending before the request: refused with 1061, and waited for.
      {"already stopping", AlreadyStopping(2000, 3000, 500), true, Times(3, 1000)},
      {"not installed", std::nullopt, true, {}},
      {"its name refused", OpenedWith(error::kInvalidName), true, {}},
  };
  for (const auto& c : cases) {
    test::FakeRun run;
    if (c.service) run.fake.services.Install(Text(kProductServiceName), *c.service);
    EXPECT_EQ(StopProductService(run.ctx), c.stopped) << c.name;
    EXPECT_EQ(run.fake.system.sleeps, c.sleeps) << c.name;
    std::uint32_t slept = 0;
    for (std::uint32_t ms : run.fake.system.sleeps) slept += ms;
    EXPECT_LE(slept, 30000u) << c.name;
    EXPECT_EQ(run.fake.services.OpenHandleCount(), 0u) << c.name;
  }
}

// The rights asked for: all access on the manager, stop and query on the service.
TEST_F(ServiceControlTest, StopAsksForStopAndQueryRights) {
  Install(Stopping(0, 0));
  EXPECT_TRUE(StopProductService(run_.ctx));
  ASSERT_EQ(run_.fake.services.manager_opens.size(), 1u);
  EXPECT_EQ(run_.fake.services.manager_opens[0], 0xF003Fu);
  ASSERT_EQ(run_.fake.services.service_opens.size(), 1u);
  EXPECT_EQ(run_.fake.services.service_opens[0].name, u"Ombrix.KelvaneSvc");
  EXPECT_EQ(run_.fake.services.service_opens[0].access, 0x24u);
  EXPECT_EQ(run_.fake.services.controls, std::vector<std::uint32_t>{svc::kControlStop});
  EXPECT_EQ(run_.fake.services.Find(Text(kProductServiceName))->state, svc::kStopped);
}

// A service that is installed but not running answers 1062, which counts as stopped.
TEST_F(ServiceControlTest, StopOfAServiceNotRunningIsTrue) {
  FakeServices::Service s;
  s.state = svc::kStopped;
  Install(s);
  EXPECT_TRUE(StopProductService(run_.ctx));
  EXPECT_TRUE(Sleeps().empty());
  EXPECT_EQ(run_.fake.services.OpenHandleCount(), 0u);
}

// Without the rights to open the manager both operations give up before the service.
TEST_F(ServiceControlTest, NoRightsFailsBothWithoutTouchingTheService) {
  Install(Stopping(0, 0));
  run_.fake.services.manager_error = error::kAccessDenied;
  EXPECT_FALSE(StopProductService(run_.ctx));
  EXPECT_FALSE(StartProductService(run_.ctx));
  EXPECT_TRUE(run_.fake.services.service_opens.empty());
  EXPECT_EQ(run_.fake.services.OpenHandleCount(), 0u);
}

// Failures other than a missing service, and states other than stop pending, give false.
TEST_F(ServiceControlTest, StopFailsOnDeniedServiceFailedQueryOrOtherState) {
  {
    FakeServices::Service s = Stopping(0, 0);
    s.open_error = error::kAccessDenied;
    Install(s);
    EXPECT_FALSE(StopProductService(run_.ctx));
  }
  {
    FakeServices::Service s = Stopping(100, 2000);
    s.query_error = error::kAccessDenied;
    Install(s);
    EXPECT_FALSE(StopProductService(run_.ctx));
    EXPECT_TRUE(Sleeps().empty());
  }
  {
    FakeServices::Service s = Stopping(100, std::nullopt);
    s.stopping_state = svc::kRunning;
    Install(s);
    EXPECT_FALSE(StopProductService(run_.ctx));
    EXPECT_TRUE(Sleeps().empty());
  }
  EXPECT_EQ(run_.fake.services.OpenHandleCount(), 0u);
}

// A stopped service is started with start and query rights and not waited for.
TEST_F(ServiceControlTest, StartStartsAStoppedService) {
  FakeServices::Service s;
  s.state = svc::kStopped;
  Install(s);
  EXPECT_TRUE(StartProductService(run_.ctx));
  EXPECT_EQ(run_.fake.services.service_opens.back().access, 0x14u);
  EXPECT_EQ(run_.fake.services.starts, std::vector<Text>{u"ombrix.kelvanesvc"});
  EXPECT_TRUE(Sleeps().empty());
  EXPECT_EQ(run_.fake.services.OpenHandleCount(), 0u);
}

// A refused start request and a missing service both give false.
TEST_F(ServiceControlTest, StartFailsWhenRefusedOrMissing) {
  EXPECT_FALSE(StartProductService(run_.ctx));
  Install(FakeServices::Service{});  // already running
  EXPECT_FALSE(StartProductService(run_.ctx));
  EXPECT_EQ(run_.fake.services.OpenHandleCount(), 0u);
}

}  // namespace
}  // namespace ombrix
