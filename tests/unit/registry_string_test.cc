// Reading a REG_SZ that anyone may have written: without its null, with an
// odd number of bytes, or changed by another program between the size query
// and the read. The text ends where the returned data ends; under the
// sanitizers a read past the buffer fails the test.
#include <gtest/gtest.h>

#include <optional>

#include "platform/fake/fake_registry.h"
#include "platform/registry.h"

namespace ombrix {
namespace {

using platform::RegRoot;
namespace reg = platform::reg;

TEST(RegistryStringTest, ReadStringStaysInsideTheReturnedData) {
  struct Later {
    std::uint32_t type;
    Bytes data;
  };
  struct Case {
    const char* what;
    std::uint32_t type;
    Bytes data;
    std::optional<Text> text;      // nullopt: no text read
    std::optional<Later> later{};  // what the value is by the second query
  } cases[] = {
      {"terminated", reg::kSz, {'a', 0, 'b', 0, 0, 0}, Text(u"ab")},
      {"no null", reg::kSz, {'a', 0, 'b', 0}, Text(u"ab")},
      {"odd length, no null", reg::kSz, {'a', 0, 'b', 0, 'c'}, Text(u"ab")},
      {"one byte", reg::kSz, {'a'}, std::nullopt},
      {"text after a null", reg::kSz, {'a', 0, 0, 0, 'c', 0}, Text(u"a")},
      {"no data", reg::kSz, {}, std::nullopt},
      {"only a null", reg::kSz, {0, 0}, std::nullopt},
      {"REG_EXPAND_SZ", reg::kExpandSz, {'a', 0, 0, 0}, std::nullopt},
      {"REG_BINARY", reg::kBinary, {'a', 0, 'b'}, std::nullopt},
      {"grown between the queries",
       reg::kSz,
       {'a', 0, 0, 0},
       std::nullopt,
       Later{reg::kSz, {'a', 0, 'b', 0, 'c', 0, 0, 0}}},
      {"shrunk between the queries",
       reg::kSz,
       {'a', 0, 'b', 0, 'c', 0, 0, 0},
       Text(u"x"),
       Later{reg::kSz, {'x', 0, 0, 0}}},
      {"shrunk to an odd length",
       reg::kSz,
       {'a', 0, 'b', 0, 'c', 0, 0, 0},
       Text(u"xy"),
       Later{reg::kSz, {'x', 0, 'y', 0, 'z'}}},
      {"retyped between the queries",
       reg::kSz,
       {'a', 0, 0, 0},
       std::nullopt,
       Later{reg::kExpandSz, {'a', 0, 0, 0}}},
  };
  for (const auto& c : cases) {
    fake::FakeRegistry registry;
    registry.SetValue(RegRoot::CurrentUser, u"Software\\Test", u"V", c.type, c.data);
    if (c.later) {
      registry.ChangeAfterNextQuery(RegRoot::CurrentUser, u"Software\\Test", u"v", c.later->type,
                                    c.later->data);
    }
    platform::RegKey key(registry);
    ASSERT_EQ(key.Open(RegRoot::CurrentUser, u"Software\\Test", reg::kRead), 0u);
    Text value;
    EXPECT_EQ(key.ReadString(u"v", &value), c.text.has_value()) << c.what;
    if (c.text) {
      EXPECT_EQ(value, *c.text) << c.what;
    }
  }
}

}  // namespace
}  // namespace ombrix
