// The fixture of the installation suites: one FakeRun per test, its fake,
// context and ExitOf reached directly.
#pragma once

#include <gtest/gtest.h>

#include "stub_test_support.h"

namespace ombrix {

class InstallTest : public testing::Test, public test::FakeRun {};

}  // namespace ombrix
