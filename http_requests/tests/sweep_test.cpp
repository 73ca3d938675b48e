// The inactivity sweep: a transfer that receives nothing for more than a
// minute ends with code 301 and no data. Its own program, because it takes
// over a minute.
#include <gtest/gtest.h>

#include <chrono>

#include "fetchwell.h"
#include "test_support.h"

using namespace fwtest;
using namespace std::chrono_literals;

namespace {
int g_plain = 0;
int g_cancelled = 0;

// Starts both silent requests from inside a callback, from the worker
// thread itself, as a caller chaining requests would.
void FETCHWELL_CALL StartBoth(int id, int code, const char* data, int size, int user_data) {
  start_request(g_plain);
  start_request(g_cancelled);
  Record(id, code, data, size, user_data);
}

int Prepare(const std::string& url, int user_data) {
  const int id = Create(url);
  set_user_data(id, user_data);
  set_call_back(id, &Record);
  return id;
}
}  // namespace

TEST(Sweep, SilentTransfersEndWithCode301AndNoData) {
  const std::string tag_plain = UniqueTag("stall");
  const std::string tag_cancelled = UniqueTag("stall-cancelled");
  const auto started = std::chrono::steady_clock::now();
  // The server sends the headers and 10 bytes, then nothing for 90 s.
  const int plain = g_plain = Prepare(Url("/stall?tag=" + tag_plain), 11);
  const int cancelled = g_cancelled = Prepare(Url("/stall?tag=" + tag_cancelled), 12);
  const int trigger = Create(Url("/status/200"));
  set_call_back(trigger, &StartBoth);
  start_request(trigger);
  ASSERT_TRUE(WaitFor(trigger, 30s));
  ASSERT_TRUE(WaitUntil([&] { return HitsFor(tag_plain) == 1 && HitsFor(tag_cancelled) == 1; }, 10s));
  std::this_thread::sleep_for(1s);  // the first bytes have arrived
  // No more chunk comes that could abort it, so the sweep ends it too, and
  // reports it whatever its state.
  EXPECT_EQ(cancel_request(cancelled), 0);

  const struct {
    int id;
    int user_data;
  } cases[] = {{plain, 11}, {cancelled, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user_data == 11 ? "plain" : "cancelled");
    auto outcome = WaitFor(c.id, 100s);
    ASSERT_TRUE(outcome) << "no callback from the sweep";
    EXPECT_EQ(outcome->code, 301);
    EXPECT_TRUE(outcome->null_data);
    EXPECT_EQ(outcome->size, 0);
    EXPECT_EQ(outcome->user_data, c.user_data);
    EXPECT_TRUE(WaitUntil([&] { return set_user_data(c.id, 0) == 1; }, 5s)) << "not freed";
    EXPECT_EQ(CallsFor(c.id), 1);
  }
  // Not before a full minute of silence.
  EXPECT_GE(std::chrono::steady_clock::now() - started, 60s);

  // The worker goes on serving.
  const int after = Fetch(Url("/status/200"));
  auto outcome = WaitFor(after, 30s);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->code, 0);
}
