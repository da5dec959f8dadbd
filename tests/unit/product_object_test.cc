#include "prepare/product_object.h"

#include <gtest/gtest.h>

#include "core/context.h"
#include "core/guid_text.h"
#include "ombrix/build_settings.h"
#include "platform/fake/fake_platform.h"
#include "stub_test_support.h"

namespace ombrix {
namespace {

class ProductObjectTest : public testing::Test {
 protected:
  void RegisterProductClass(std::int32_t method_result) {
    platform::Guid clsid;
    platform::Guid iid;
    ASSERT_TRUE(ParseGuid(settings::kProductComClsid, &clsid));
    ASSERT_TRUE(ParseGuid(settings::kProductComIid, &iid));
    run_.fake.com.classes.push_back({clsid, iid, method_result});
  }

  test::FakeRun run_;
};

// The configured class is created with CLSCTX_ALL, its slot-36 method called,
// the object released and the apartment left.
TEST_F(ProductObjectTest, CallsSlot36OfTheProductObject) {
  RegisterProductClass(0);
  EXPECT_TRUE(CallProductComObject(run_.ctx));
  ASSERT_EQ(run_.fake.com.creations.size(), 1u);
  EXPECT_EQ(run_.fake.com.creations[0].context, 23u);
  EXPECT_EQ(GuidText(run_.fake.com.creations[0].iid), settings::kProductComIid);
  ASSERT_EQ(run_.fake.com.calls.size(), 1u);
  EXPECT_EQ(run_.fake.com.calls[0].slot, 36u);
  EXPECT_EQ(run_.fake.com.LiveObjectCount(), 0u);
  EXPECT_EQ(run_.fake.com.ApartmentDepth(), 0);
}

// A failing method or a class that is not registered gives false and leaks nothing.
TEST_F(ProductObjectTest, FailuresGiveFalse) {
  EXPECT_FALSE(CallProductComObject(run_.ctx));
  EXPECT_TRUE(run_.fake.com.calls.empty());
  RegisterProductClass(static_cast<std::int32_t>(0x80004005));
  EXPECT_FALSE(CallProductComObject(run_.ctx));
  EXPECT_EQ(run_.fake.com.LiveObjectCount(), 0u);
  EXPECT_EQ(run_.fake.com.ApartmentDepth(), 0);
}

}  // namespace
}  // namespace ombrix
