// Every test that runs logic on a FakePlatform fails when the platform goes
// with something still held that the logic took from it.
#include <gtest/gtest.h>

#include "platform/fake/seam_monitor.h"

namespace ombrix {
namespace {

void FailTheRunningTest(const std::string& report) {
  ADD_FAILURE() << "the seam's ledger is not empty at the end:\n" << report;
}

const bool kReporterSet = (fake::SetLeakReporter(&FailTheRunningTest), true);

}  // namespace
}  // namespace ombrix
