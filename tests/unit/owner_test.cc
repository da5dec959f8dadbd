#include "platform/owner.h"

#include <gtest/gtest.h>

#include <vector>

namespace ombrix {
namespace {

// A capability that records which handles were released.
struct Releases {
  void Release(int handle) { released.push_back(handle); }
  std::vector<int> released;
};
using Counted = platform::Owner<Releases, int, &Releases::Release>;

// Each handle is released exactly once, whichever way its owner lets go of
// it: a move hands it on, a move-assignment releases the one it replaces,
// Receive releases before the slot is filled again, Take gives it up unreleased.
TEST(OwnerTest, ReleasesEachHandleOnce) {
  Releases r;
  {
    Counted a(r, 1);
    Counted b(std::move(a));
    EXPECT_FALSE(a.IsSet());
    EXPECT_EQ(b.get(), 1);

    Counted c(r, 2);
    c = std::move(b);  // releases 2, now holds 1
    EXPECT_EQ(r.released, std::vector<int>{2});
    EXPECT_EQ(c.get(), 1);

    *c.Receive() = 3;  // releases 1 first
    EXPECT_EQ(r.released, (std::vector<int>{2, 1}));

    Counted d(r, 4);
    EXPECT_EQ(d.Take(), 4);
    EXPECT_FALSE(d.IsSet());

    Counted e(r);
    e.Reset();  // nothing held, nothing released
  }
  EXPECT_EQ(r.released, (std::vector<int>{2, 1, 3}));
}

}  // namespace
}  // namespace ombrix
