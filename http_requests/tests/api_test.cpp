// fetchwell through its seven exports, against the loopback test server.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "fetchwell.h"
#include "test_support.h"

using namespace fwtest;
using namespace std::chrono_literals;

namespace {

constexpr auto kLimit = 30s;  // generous bound on one loopback transfer

// Made before any test runs, so these are the first two requests the
// process ever creates.
class FirstRequests : public ::testing::Environment {
 public:
  static int first;
  static int second;
  void SetUp() override {
    first = Fetch(Url("/status/200"), 1);
    second = Fetch(Url("/status/200"), 2);
  }
};
int FirstRequests::first = 0;
int FirstRequests::second = 0;
::testing::Environment* const kFirstRequests = ::testing::AddGlobalTestEnvironment(new FirstRequests);

// The six exports that take an id, each called with harmless arguments.
struct IdExport {
  const char* name;
  std::function<int(int)> call;
};
const std::vector<IdExport>& IdExports() {
  static const std::vector<IdExport> exports = {
      {"start_request", [](int id) { return start_request(id); }},
      {"cancel_request", [](int id) { return cancel_request(id); }},
      {"set_post_data", [](int id) { return set_post_data(id, "a=1", 3); }},
      {"set_cookie", [](int id) { return set_cookie(id, "c=1", 3); }},
      {"set_user_data", [](int id) { return set_user_data(id, 7); }},
      {"set_call_back", [](int id) { return set_call_back(id, &Record); }},
  };
  return exports;
}

// True once the request's record is freed (the exports no longer know it).
bool Freed(int id) { return set_user_data(id, 0) == 1; }

// Wine's schannel accepts any server certificate (libcurl leaves the check
// to schannel unless it is given a CA file); real Windows and the native
// OpenSSL build check it.
bool PlatformChecksCertificates() {
#if defined(_WIN32)
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") == nullptr;
#else
  return true;
#endif
}

// The server's big bodies: byte i is ((i % 251) + (i >> 16)) & 0xFF.
std::string Pattern(size_t size) {
  std::string out(size, '\0');
  for (size_t i = 0; i < size; ++i) out[i] = static_cast<char>(((i % 251) + (i >> 16)) & 0xFF);
  return out;
}

}  // namespace

TEST(Ids, CountFromOneAndEndedIdsAreForgotten) {
  EXPECT_EQ(FirstRequests::first, 1);
  EXPECT_EQ(FirstRequests::second, 2);
  for (int id : {1, 2}) {
    auto outcome = WaitFor(id, kLimit);
    ASSERT_TRUE(outcome) << "no callback for request " << id;
    EXPECT_EQ(outcome->code, 0);
    EXPECT_EQ(outcome->user_data, id);
    ASSERT_TRUE(WaitUntil([id] { return Freed(id); }, 5s)) << "request " << id << " never freed";
  }
  // Ended ids, and ids that never named a request, are unknown to every export.
  for (int id : {1, 2, 0, -1, 1000000}) {
    for (const IdExport& e : IdExports()) EXPECT_EQ(e.call(id), 1) << e.name << "(" << id << ")";
  }
  // Ids go on counting; a created request that is never started stays live.
  const int a = Create(Url("/status/200"));
  const int b = Create(Url("/status/200"));
  EXPECT_GT(a, 2);
  EXPECT_EQ(b, a + 1);
  for (const IdExport& e : IdExports()) {
    if (std::string(e.name) != "start_request") {
      EXPECT_EQ(e.call(a), 0) << e.name;
    }
  }
  EXPECT_EQ(CallsFor(a), 0);
  EXPECT_EQ(CallsFor(b), 0);
}

TEST(Exports, BindByTheirPlainNames) {
  const char* names[] = {"create_request", "start_request", "cancel_request", "set_post_data",
                         "set_cookie",     "set_user_data", "set_call_back"};
#if defined(_WIN32)
  HMODULE library = GetModuleHandleW(L"fetchwell.dll");
  ASSERT_NE(library, nullptr);
  for (const char* name : names) EXPECT_NE(GetProcAddress(library, name), nullptr) << name;
#else
  for (const char* name : names) EXPECT_NE(dlsym(RTLD_DEFAULT, name), nullptr) << name;
#endif
}

// Requests started together run side by side; each reports its own outcome.
TEST(Outcome, CodesAndBodies) {
  struct Case {
    const char* name;
    std::string url;
    int code;
    std::optional<std::string> body;  // nullopt: not checked
    bool needs_certificate_checks = false;
  };
  const std::vector<Case> cases = {
      {"200 is success", Url("/status/200"), 0, "status 200 body"},
      {"206 is success", Url("/status/206"), 0, "status 206 body"},
      {"404 with its page", Url("/status/404"), 404, "status 404 body"},
      {"500 with its page", Url("/status/500"), 500, "status 500 body"},
      {"five redirects are followed", Url("/redirect/5"), 0, "landed"},
      {"six redirects are too many", Url("/redirect/6"), CURLE_TOO_MANY_REDIRECTS, std::nullopt},
      {"301 without Location, with its body", Url("/moved-nowhere"), 301, "moved without a location"},
      {"empty body", Url("/big/0"), 0, ""},
      {"unknown scheme", "nope://127.0.0.1/", CURLE_UNSUPPORTED_PROTOCOL, ""},
      {"connection refused", "http://127.0.0.1:1/", CURLE_COULDNT_CONNECT, ""},
      {"untrusted certificate", HttpsUrl("/status/200"), CURLE_PEER_FAILED_VERIFICATION, "", true},
  };
  std::vector<int> ids;
  // User data uses all 32 bits (a caller may keep a handle in it) and is negative as an int.
  const int user_base = static_cast<int>(0x81234560u - 0x100000000ll);
  for (size_t i = 0; i < cases.size(); ++i) ids.push_back(Fetch(cases[i].url, user_base + static_cast<int>(i)));

  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    auto outcome = WaitFor(ids[i], kLimit);
    ASSERT_TRUE(outcome) << "no callback";
    if (cases[i].needs_certificate_checks && !PlatformChecksCertificates()) {
      std::printf("note: '%s' not checked: this platform's TLS accepts any certificate\n", cases[i].name);
      continue;
    }
    EXPECT_EQ(outcome->code, cases[i].code);
    if (cases[i].body) {
      EXPECT_EQ(outcome->body, *cases[i].body);
    }
    EXPECT_FALSE(outcome->null_data);
    EXPECT_TRUE(outcome->nul_terminated);
    EXPECT_EQ(outcome->size, static_cast<int>(outcome->body.size()));
    EXPECT_EQ(outcome->user_data, user_base + static_cast<int>(i));
    EXPECT_NE(outcome->thread, std::this_thread::get_id());
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_TRUE(WaitUntil([&] { return Freed(ids[i]); }, 5s)) << cases[i].name;
    EXPECT_EQ(CallsFor(ids[i]), 1) << cases[i].name;
  }
}

// A transfer that fails in its very first perform, alone, is still reported
// (not left until some later activity makes the worker read libcurl's messages).
TEST(Outcome, FailuresOfALoneTransferAreReported) {
  struct Case {
    const char* name;
    std::string url;
    int code;
  };
  const std::vector<Case> cases = {
      {"unknown scheme", "nope://127.0.0.1/", CURLE_UNSUPPORTED_PROTOCOL},
      {"connection refused", "http://127.0.0.1:1/", CURLE_COULDNT_CONNECT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Alone: nothing else runs when it is picked up.
    ASSERT_TRUE(WaitFor(Fetch(Url("/status/200")), kLimit));
    const int id = Fetch(c.url);
    auto outcome = WaitFor(id, 20s);  // far below the 60 s sweep
    ASSERT_TRUE(outcome) << "no callback";
    EXPECT_EQ(outcome->code, c.code);
    EXPECT_EQ(outcome->size, 0);
  }
}

TEST(Body, BodiesArriveWholeWhateverTheirSize) {
  const size_t kMiB = 1024 * 1024;
  const std::vector<size_t> sizes = {1, kMiB - 1, kMiB, kMiB + 1, 3 * kMiB + kMiB / 2};
  for (size_t size : sizes) {
    SCOPED_TRACE("size " + std::to_string(size));
    const int id = Fetch(Url("/big/" + std::to_string(size)));
    auto outcome = WaitFor(id, kLimit);
    ASSERT_TRUE(outcome) << "no callback";
    EXPECT_EQ(outcome->code, 0);
    ASSERT_EQ(outcome->size, static_cast<int>(size));
    EXPECT_TRUE(outcome->nul_terminated);
    EXPECT_TRUE(outcome->body == Pattern(size)) << "body differs from what the server sent";
  }
}

TEST(Send, CookieAndPostBodyReachTheServer) {
  struct Case {
    const char* name;
    std::string cookie;  // bytes handed to set_cookie ("" : not called)
    std::string post;    // bytes handed to set_post_data ("" : not called)
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"plain GET", "", "", "method=GET\ncookie=\nbody="},
      {"cookie", "sid=abc; uid=42", "", "method=GET\ncookie=sid=abc; uid=42\nbody="},
      {"post body", "", "q=1&r=2", "method=POST\ncookie=\nbody=q=1&r=2"},
      {"cookie and post body", "sid=x", "a=b", "method=POST\ncookie=sid=x\nbody=a=b"},
      {"post body up to its first NUL", "", std::string("abc\0def", 7), "method=POST\ncookie=\nbody=abc"},
      {"post body that starts with a NUL", "", std::string("\0def", 4), "method=POST\ncookie=\nbody="},
      {"utf-8 post body", "", "q=\xe6\x90\x9c\xe7\xb4\xa2", "method=POST\ncookie=\nbody=q=\xe6\x90\x9c\xe7\xb4\xa2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int id = Create(Url("/echo"));
    if (!c.cookie.empty()) {
      EXPECT_EQ(set_cookie(id, c.cookie.data(), static_cast<int>(c.cookie.size())), 0);
    }
    if (!c.post.empty()) {
      EXPECT_EQ(set_post_data(id, c.post.data(), static_cast<int>(c.post.size())), 0);
    }
    set_call_back(id, &Record);
    start_request(id);
    auto outcome = WaitFor(id, kLimit);
    ASSERT_TRUE(outcome) << "no callback";
    EXPECT_EQ(outcome->code, 0);
    EXPECT_EQ(outcome->body, c.expected);
  }
  // Only length bytes are copied, and only while the export runs.
  std::string cookie = "sid=abcdef";
  const int id = Create(Url("/echo"));
  set_cookie(id, cookie.data(), 6);
  cookie.assign("changed!!!");
  set_call_back(id, &Record);
  start_request(id);
  auto outcome = WaitFor(id, kLimit);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->body, "method=GET\ncookie=sid=ab\nbody=");
}

// A transfer that has begun its answer and then stalls, or trickles a byte
// now and then, holds up nothing: a request started beside it is picked up
// at once and answered, while the slow one goes on and still arrives whole.
// The server holds the slow answer until the test releases it, so nothing
// here depends on timing.
TEST(NoWait, RequestBesideASlowTransferIsAnsweredAtOnce) {
  for (const char* endpoint : {"/stall", "/trickle"}) {
    SCOPED_TRACE(endpoint);
    const std::string key = UniqueTag("held");
    const int slow = Fetch(Url(std::string(endpoint) + "?hold=" + key + "&tag=" + key), 1);
    ASSERT_TRUE(WaitUntil([&] { return HitsFor(key) == 1; }, 10s)) << "slow request never reached the server";

    const int quick = Fetch(Url("/status/200"), 2);
    auto quick_outcome = WaitFor(quick, kLimit);
    ASSERT_TRUE(quick_outcome) << "a request waited for a slow transfer";
    EXPECT_EQ(quick_outcome->code, 0);
    EXPECT_EQ(quick_outcome->body, "status 200 body");
    EXPECT_EQ(CallsFor(slow), 0) << "the held answer ended early";

    ASSERT_EQ(ControlGet("/release/" + key), "released");
    auto slow_outcome = WaitFor(slow, kLimit);
    ASSERT_TRUE(slow_outcome) << "the slow transfer never completed";
    EXPECT_EQ(slow_outcome->code, 0);
    EXPECT_TRUE(slow_outcome->body == Pattern(1000)) << "the slow body differs from what the server sent";
    EXPECT_LT(quick_outcome->sequence, slow_outcome->sequence);
  }
}

// A list's rows start one request each, right after making it, with the work
// of building a row (a tenth of a millisecond here) in between, while an
// earlier transfer stalls. Every request of the burst is in flight at the same
// time, which the server's gate answers with "together" (a request held there
// for long answers "apart"), and all of them finish before the stalled one,
// which then arrives whole.
TEST(NoWait, BurstStartedOneByOneBesideAStalledTransferAllFinishFirst) {
  using Clock = std::chrono::steady_clock;
  constexpr int kBurst = 20;
  const std::string key = UniqueTag("stalled");
  const int stalled = Fetch(Url("/stall?hold=" + key + "&tag=" + key), 99);
  ASSERT_TRUE(WaitUntil([&] { return HitsFor(key) == 1; }, 10s)) << "stalled request never reached the server";

  const std::string url = Url("/gate/" + std::to_string(kBurst) + "?tag=" + UniqueTag("burst"));
  std::vector<int> ids;
  for (int i = 0; i < kBurst; ++i) {
    ids.push_back(Fetch(url, 100 + i));
    const auto until = Clock::now() + 100us;  // building the row
    while (Clock::now() < until) {
    }
  }
  for (int i = 0; i < kBurst; ++i) {
    SCOPED_TRACE("request " + std::to_string(i));
    auto outcome = WaitFor(ids[static_cast<size_t>(i)], kLimit);
    ASSERT_TRUE(outcome) << "a request of the burst waited for the stalled transfer";
    EXPECT_EQ(outcome->code, 0);
    EXPECT_EQ(outcome->user_data, 100 + i);
    EXPECT_EQ(outcome->body, "together");
  }
  EXPECT_EQ(CallsFor(stalled), 0);

  ASSERT_EQ(ControlGet("/release/" + key), "released");
  auto outcome = WaitFor(stalled, kLimit);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->code, 0);
  EXPECT_TRUE(outcome->body == Pattern(1000));
  for (int id : ids) EXPECT_EQ(CallsFor(id), 1);
}

namespace {
// Holds the worker inside a callback until the test lets it go: while a
// callback runs, no request is picked up.
struct WorkerHold {
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false;
  bool released = false;
};
WorkerHold g_hold;

void FETCHWELL_CALL HoldWorker(int id, int code, const char* data, int size, int user_data) {
  std::unique_lock<std::mutex> lock(g_hold.mutex);
  g_hold.entered = true;
  g_hold.changed.notify_all();
  g_hold.changed.wait_for(lock, 30s, [] { return g_hold.released; });
  lock.unlock();
  Record(id, code, data, size, user_data);
}
}  // namespace

TEST(Cancel, BeforePickUpThenStartAgainTransfersNormally) {
  const std::string tag = UniqueTag("cancelled");
  // Hold the worker in a callback so the second request cannot be picked up
  // before it is cancelled.
  const int busy = Create(Url("/status/200"));
  set_call_back(busy, &HoldWorker);
  start_request(busy);
  {
    std::unique_lock<std::mutex> lock(g_hold.mutex);
    ASSERT_TRUE(g_hold.changed.wait_for(lock, kLimit, [] { return g_hold.entered; }));
  }
  const int id = Fetch(Url("/echo?tag=" + tag), 42);
  EXPECT_EQ(cancel_request(id), 0);
  {
    std::lock_guard<std::mutex> lock(g_hold.mutex);
    g_hold.released = true;
  }
  g_hold.changed.notify_all();
  ASSERT_TRUE(WaitFor(busy, kLimit));
  // The worker has taken the start by now; a request it picks up afterwards
  // is answered only after that.
  ASSERT_TRUE(WaitFor(Fetch(Url("/status/200")), kLimit));

  EXPECT_EQ(HitsFor(tag), 0) << "a cancelled request was transferred";
  EXPECT_EQ(CallsFor(id), 0);
  EXPECT_EQ(set_user_data(id, 43), 0) << "a cancelled, never transferred request stays live";

  EXPECT_EQ(start_request(id), 0);
  auto outcome = WaitFor(id, kLimit);
  ASSERT_TRUE(outcome) << "no callback after starting again";
  EXPECT_EQ(outcome->code, 0);
  EXPECT_EQ(outcome->user_data, 43);
  EXPECT_EQ(HitsFor(tag), 1);
}

TEST(Cancel, DuringTransferEndsWithoutCallback) {
  const std::string tag = UniqueTag("drip");
  const int id = Fetch(Url("/drip?tag=" + tag));  // 10 s of data, a chunk every 100 ms
  ASSERT_TRUE(WaitUntil([&] { return HitsFor(tag) == 1; }, 10s));
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(cancel_request(id), 0);
  // The next chunk aborts the transfer and frees the request.
  EXPECT_TRUE(WaitUntil([id] { return Freed(id); }, 5s)) << "cancelled transfer still running";
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(CallsFor(id), 0);
}

TEST(Lifecycle, RequestWithoutCallbackRunsAndIsFreed) {
  const std::string tag = UniqueTag("silent");
  const int id = Create(Url("/status/200?tag=" + tag));
  EXPECT_EQ(start_request(id), 0);
  EXPECT_TRUE(WaitUntil([&] { return HitsFor(tag) == 1; }, 10s));
  EXPECT_TRUE(WaitUntil([id] { return Freed(id); }, 10s));
}

TEST(Lifecycle, StartingATransferringRequestAgainChangesNothing) {
  const std::string tag = UniqueTag("restart");
  const int id = Fetch(Url("/slow/3000?tag=" + tag));
  ASSERT_TRUE(WaitUntil([&] { return HitsFor(tag) == 1; }, 10s));
  EXPECT_EQ(start_request(id), 0);
  auto outcome = WaitFor(id, kLimit);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->code, 0);
  EXPECT_TRUE(WaitUntil([id] { return Freed(id); }, 5s));
  // A second transfer would have run by now if the request had been picked up twice.
  const int probe = Fetch(Url("/status/200"));
  ASSERT_TRUE(WaitFor(probe, kLimit));
  EXPECT_EQ(HitsFor(tag), 1);
  EXPECT_EQ(CallsFor(id), 1);
}

namespace {
int g_inner_id = 0;
int g_own_id_answer = -1;

// A callback that drives fetchwell from the worker thread, as a caller that
// chains requests would.
void FETCHWELL_CALL ChainNext(int id, int code, const char* data, int size, int user_data) {
  g_own_id_answer = set_user_data(id, 5);  // still live while its callback runs
  const std::string url = Url("/echo");
  const int next = create_request(url.data(), static_cast<int>(url.size()));
  set_cookie(next, "chained=1", 9);
  set_user_data(next, 77);
  set_call_back(next, &Record);
  cancel_request(999999);
  start_request(next);
  g_inner_id = next;
  Record(id, code, data, size, user_data);
}
}  // namespace

TEST(Callback, MayCallTheExports) {
  const int id = Create(Url("/status/200"));
  set_call_back(id, &ChainNext);
  start_request(id);
  ASSERT_TRUE(WaitFor(id, kLimit));
  EXPECT_EQ(g_own_id_answer, 0);
  ASSERT_GT(g_inner_id, id);
  auto outcome = WaitFor(g_inner_id, kLimit);
  ASSERT_TRUE(outcome) << "request started from a callback never completed";
  EXPECT_EQ(outcome->code, 0);
  EXPECT_EQ(outcome->user_data, 77);
  EXPECT_EQ(outcome->body, "method=GET\ncookie=chained=1\nbody=");
}

TEST(BadInput, NullAndNegativeArgumentsAreHarmless) {
  const int id = create_request(nullptr, 10);  // an empty URL
  ASSERT_GT(id, 0);
  EXPECT_EQ(set_post_data(id, nullptr, 5), 0);
  EXPECT_EQ(set_cookie(id, "x", -3), 0);
  EXPECT_EQ(set_call_back(id, nullptr), 0);
  EXPECT_EQ(set_call_back(id, &Record), 0);
  EXPECT_EQ(start_request(id), 0);
  auto outcome = WaitFor(id, kLimit);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->code, CURLE_URL_MALFORMAT);
}
