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

FakeServices::Service Stopping(std::uint32_t wait_hint, std::optional<std::uint32_t> takes) {
  FakeServices::Service s;
  s.wait_hint = wait_hint;
  s.stop_takes_ms = takes;
  return s;
}

FakeServices::Service OpenedWith(std::uint32_t error) {
  FakeServices::Service s;
  s.open_error = error;
  return s;
}

// Every wait case: the result, how often and how long the stub slept, and
// that the handles are closed again.
TEST_F(ServiceControlTest, StopWaitsBoundedByTheHintAndThirtySeconds) {
  struct Case {
    const char* name;
    std::optional<FakeServices::Service> service;  // nullopt: not installed
    bool stopped;
    std::size_t sleeps;
    std::uint32_t sleep_ms;  // every sleep's length
  } cases[] = {
      {"stops at once", Stopping(0, 0), true, 0, 0},
      {"hint 100 polls at 500", Stopping(100, 1200), true, 3, 500},
      {"hint 2000 polls at 2000", Stopping(2000, 5000), true, 3, 2000},
      {"hint 0 polls at 500", Stopping(0, 500), true, 1, 500},
      // 60 polls reach exactly 30000 ms, which is not past the limit yet.
      {"stuck, hint 100", Stopping(100, std::nullopt), false, 61, 500},
      {"stuck, hint 2000", Stopping(2000, std::nullopt), false, 16, 2000},
      // The hint has no cap: one sleep of its length past the mark.
      {"stuck, hint 45000", Stopping(45000, std::nullopt), false, 1, 45000},
      {"not installed", std::nullopt, true, 0, 0},
      {"its name refused", OpenedWith(error::kInvalidName), true, 0, 0},
  };
  for (const auto& c : cases) {
    test::FakeRun run;
    if (c.service) run.fake.services.Install(Text(kProductServiceName), *c.service);
    EXPECT_EQ(StopProductService(run.ctx), c.stopped) << c.name;
    ASSERT_EQ(run.fake.system.sleeps.size(), c.sleeps) << c.name;
    for (std::uint32_t ms : run.fake.system.sleeps) EXPECT_EQ(ms, c.sleep_ms) << c.name;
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
