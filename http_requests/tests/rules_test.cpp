// The worker's numeric rules, the response buffer and the state machine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/request_state.h"
#include "core/response_buffer.h"
#include "core/transfer_rules.h"

using namespace fetchwell;

TEST(Rules, BufferGrowsByTheSmallestWholeNumberOfMiB) {
  struct Case {
    size_t free_room, chunk, mib;
  };
  const std::vector<Case> cases = {
      {100, 99, 0},                 // fits with a byte to spare
      {100, 100, 1},                // exactly the free room: no byte left for the NUL
      {0, 1, 1},
      {10, kMiB + 9, 1},            // free room + 1 MiB is just larger
      {10, kMiB + 10, 2},           // ... and here it is not
      {0, 5 * kMiB, 6},
      {kMiB, 16384, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GrowthInMiB(c.free_room, c.chunk), c.mib) << "free " << c.free_room << " chunk " << c.chunk;
  }
}

TEST(Rules, PollWaitFollowsLibcurlsTimeout) {
  const std::vector<std::pair<long, long>> cases = {
      {-1, 500}, {0, 0}, {1, 1}, {250, 250}, {1999, 1999}, {2000, 1500}, {60000, 1500}};
  for (auto [curl_ms, wait_ms] : cases) EXPECT_EQ(PollWaitMillis(curl_ms), wait_ms) << curl_ms;
}

TEST(Rules, PauseAfterAFailedWaitIsBounded) {
  const std::vector<std::pair<long, long>> cases = {
      {-1, 100}, {0, 1}, {1, 1}, {40, 40}, {100, 100}, {101, 100}, {5000, 100}};
  for (auto [curl_ms, pause_ms] : cases) EXPECT_EQ(RetryPauseMillis(curl_ms), pause_ms) << curl_ms;
}

TEST(Rules, InactiveAfterSixtyOneWholeSeconds) {
  EXPECT_FALSE(IsInactive(1000, 1000));
  EXPECT_FALSE(IsInactive(1000, 1060));
  EXPECT_TRUE(IsInactive(1000, 1061));
}

TEST(ResponseBuffer, StartsAtOneMiBAndGrowsInWholeMiB) {
  ResponseBuffer buffer;
  EXPECT_EQ(buffer.capacity(), kMiB);
  std::string expected;
  // Steps of 300 KiB: the fourth no longer fits into the first MiB.
  const std::string chunk(300 * 1024, 'a');
  const std::vector<size_t> capacities = {kMiB, kMiB, kMiB, 2 * kMiB, 2 * kMiB, 2 * kMiB, 3 * kMiB, 3 * kMiB};
  for (size_t i = 0; i < capacities.size(); ++i) {
    std::string piece = chunk;
    piece[0] = static_cast<char>('0' + i);
    ASSERT_TRUE(buffer.Append(piece.data(), piece.size()));
    expected += piece;
    EXPECT_EQ(buffer.capacity(), capacities[i]) << "after chunk " << i;
  }
  // One chunk larger than everything so far.
  const std::string big(4 * kMiB, 'b');
  ASSERT_TRUE(buffer.Append(big.data(), big.size()));
  expected += big;
  EXPECT_EQ(buffer.capacity() % kMiB, 0u);
  EXPECT_GT(buffer.capacity(), buffer.size());
  EXPECT_LE(buffer.capacity() - buffer.size(), kMiB);
  const char* body = buffer.Terminated();
  EXPECT_EQ(std::string(body, buffer.size()), expected);
  EXPECT_EQ(body[buffer.size()], '\0');
}

// A chunk that would take the body past what the callback's int size can
// report is refused (the transfer then ends with libcurl's write error) and
// leaves the body received so far as it was.
TEST(ResponseBuffer, RefusesABodyTooLargeToReport) {
  ResponseBuffer buffer;
  ASSERT_TRUE(buffer.Append("abc", 3));
  EXPECT_FALSE(buffer.Append("x", kMaxBodyBytes));  // never read: refused before copying
  EXPECT_EQ(buffer.size(), 3u);
  EXPECT_EQ(buffer.capacity(), kMiB);
  EXPECT_STREQ(buffer.Terminated(), "abc");
}

TEST(ResponseBuffer, EmptyBodyIsAnEmptyString) {
  ResponseBuffer buffer;
  EXPECT_EQ(buffer.size(), 0u);
  EXPECT_STREQ(buffer.Terminated(), "");
}

TEST(RequestState, Transitions) {
  using S = RequestState;
  using E = RequestEvent;
  struct Case {
    S from;
    E event;
    int code;
    S to;
  };
  const std::vector<Case> cases = {
      {S::kCreated, E::kStart, 0, S::kStartRequested},
      {S::kCancelled, E::kStart, 0, S::kStartRequested},       // start again after a cancel
      {S::kTransferring, E::kStart, 0, S::kStartRequested},    // no further effect: never picked up twice
      {S::kCreated, E::kCancel, 0, S::kCancelled},
      {S::kTransferring, E::kCancel, 0, S::kCancelled},
      {S::kStartRequested, E::kPickUp, 0, S::kTransferring},
      {S::kTransferring, E::kTransferEnded, 200, S::kSucceeded},
      {S::kTransferring, E::kTransferEnded, 206, S::kSucceeded},
      {S::kStartRequested, E::kTransferEnded, 200, S::kSucceeded},  // started again while transferring
      {S::kTransferring, E::kTransferEnded, 204, S::kFailed},
      {S::kTransferring, E::kTransferEnded, 404, S::kFailed},
      {S::kTransferring, E::kTransferEnded, 7, S::kFailed},         // a libcurl error
      {S::kTransferring, E::kTransferEnded, 0, S::kFailed},         // no HTTP status at all
      {S::kCancelled, E::kTransferEnded, 200, S::kCancelled},
      {S::kCancelled, E::kTransferEnded, 23, S::kCancelled},
      {S::kTransferring, E::kSwept, 301, S::kFailed},
      {S::kCancelled, E::kSwept, 301, S::kCancelled},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(NextState(c.from, c.event, c.code), c.to) << "row " << i;
  }
  const std::vector<std::pair<int, int>> codes = {{200, 0}, {206, 0}, {204, 204}, {404, 404}, {7, 7}, {0, 0}};
  for (auto [outcome, code] : codes) EXPECT_EQ(ResultCodeFor(outcome), code) << outcome;
}
