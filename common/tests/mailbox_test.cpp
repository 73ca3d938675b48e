/*
 * Checks zq::Mailbox with posting callbacks that either record or refuse the notice to a window.
 * Deliver keeps a thing only when its post succeeds, Take hands it out once to the matching window
 * and id, and DropFor discards what a window never took.
 */
#include "common/mailbox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Box = zq::Mailbox<std::string>;
using Posted = std::vector<std::pair<std::uintptr_t, std::uintptr_t>>;

TEST(Mailbox, AThingIsTakenOnceByItsWindowAndFreedWithIt) {
  Box box;
  Posted posted;
  // Records each (window, id) pair, so the test can check what each window would have been told,
  // and in what order.
  auto post_ok = [&](std::uintptr_t w, std::uintptr_t id) {
    posted.emplace_back(w, id);
    return true;
  };
  // Refuses the post, as for a window that cannot be reached.
  auto post_fails = [](std::uintptr_t, std::uintptr_t) { return false; };
  EXPECT_TRUE(box.Deliver(7, 1, "one", post_ok));
  EXPECT_TRUE(box.Deliver(7, 2, "two", post_ok));
  EXPECT_TRUE(box.Deliver(8, 3, "other", post_ok));
  EXPECT_FALSE(box.Deliver(9, 4, "gone", post_fails));
  EXPECT_EQ(posted, (Posted{{7, 1}, {7, 2}, {8, 3}}));
  EXPECT_FALSE(box.Take(9, 4)) << "not kept when the window could not be told";
  // Things are keyed by window and id together: id 1 belongs to window 7.
  EXPECT_FALSE(box.Take(8, 1)) << "another window's thing";
  auto one = box.Take(7, 1);
  ASSERT_TRUE(one);
  EXPECT_EQ(*one, "one");
  EXPECT_FALSE(box.Take(7, 1)) << "at most once";
  EXPECT_FALSE(box.Take(7, 99)) << "an id nobody sent";
  // Window 7 had ids 1 and 2, and id 1 was already taken, so exactly one is dropped.
  EXPECT_EQ(box.DropFor(7), 1u) << "what window 7 never took";
  EXPECT_FALSE(box.Take(7, 2));
  EXPECT_TRUE(box.Take(8, 3));
}

TEST(Mailbox, ItsOwnIdsAreFreshAndNeverZero) {
  // With unique_ptr contents, Deliver and Take must move the things, because they cannot be
  // copied.
  zq::Mailbox<std::unique_ptr<int>> box;  // things that only move
  std::vector<std::uintptr_t> ids;
  // This Deliver overload chooses the id itself, and the post callback is the only place the test
  // learns it.
  auto post = [&](std::uintptr_t, std::uintptr_t id) {
    ids.push_back(id);
    return true;
  };
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(box.Deliver(5, std::make_unique<int>(i), post));
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_NE(ids[0], 0u);
  EXPECT_NE(ids[0], ids[1]);
  EXPECT_NE(ids[1], ids[2]);
  for (int i = 0; i < 3; ++i) {
    auto v = box.Take(5, ids[i]);
    ASSERT_TRUE(v && *v);
    EXPECT_EQ(**v, i);
  }
  // A failed post leaves nothing behind under the id it was given.
  std::uintptr_t failed = 0;
  EXPECT_FALSE(box.Deliver(5, std::make_unique<int>(9), [&](std::uintptr_t, std::uintptr_t id) {
    failed = id;
    return false;
  }));
  EXPECT_FALSE(box.Take(5, failed));
}

}  // namespace
