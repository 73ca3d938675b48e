/*
 * Keeps one process-wide record of every completion callback so test threads can wait for
 * callbacks that arrive on the library's worker thread. Record appends an Outcome per request id
 * under one mutex and wakes every waiter, and WaitFor and CallsFor read that same map under the
 * same lock. The other helpers build loopback addresses from the configured port and ask the test
 * server what it has seen through a separate libcurl easy handle, apart from the library under
 * test.
 */
#include "test_support.h"

#include <curl/curl.h>

#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <random>
#include <vector>

namespace fwtest {

namespace {

// Never destroyed: the library's worker thread may still run at exit.
struct Recorded {
  std::mutex mutex;
  std::condition_variable changed;
  // Keyed by request id; each vector keeps that id's callbacks in arrival order, so front() is the
  // first one.
  std::map<int, std::vector<Outcome>> outcomes;
  int sequence = 0;
};
Recorded& State() {
  static Recorded* const state = new Recorded();
  return *state;
}

// Returning the full byte count tells libcurl that every byte was taken; any other value would
// make libcurl abort the transfer with a write error.
size_t AppendTo(char* chunk, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(chunk, size * count);
  return size * count;
}

}  // namespace

void FETCHWELL_CALL Record(int id, int code, const char* data, int size, int user_data) {
  Outcome outcome;
  outcome.code = code;
  outcome.null_data = data == nullptr;
  if (data && size > 0) outcome.body.assign(data, static_cast<size_t>(size));
  outcome.size = size;
  // The byte just past the body is read whenever data is non-null, even when size is 0.
  outcome.nul_terminated = data && data[size] == '\0';
  outcome.user_data = user_data;
  outcome.thread = std::this_thread::get_id();
  Recorded& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  // Numbered under the lock, so sequence orders callbacks across all ids, not just within one id.
  outcome.sequence = ++state.sequence;
  state.outcomes[id].push_back(std::move(outcome));
  state.changed.notify_all();
}

std::optional<Outcome> WaitFor(int id, std::chrono::milliseconds limit) {
  Recorded& state = State();
  std::unique_lock<std::mutex> lock(state.mutex);
  // The predicate is rechecked after every wakeup, spurious ones included; operator[] inserts an
  // empty vector for an unseen id, which CallsFor still reports as 0.
  if (!state.changed.wait_for(lock, limit, [&] { return !state.outcomes[id].empty(); })) return std::nullopt;
  return state.outcomes[id].front();
}

int CallsFor(int id) {
  Recorded& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  auto it = state.outcomes.find(id);
  return it == state.outcomes.end() ? 0 : static_cast<int>(it->second.size());
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (condition()) return true;
    // The condition is tested before the deadline, so one that already holds returns true even
    // when limit is zero.
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

int Port() {
  const char* port = std::getenv("ZQ_TEST_PORT");
  // An unset or empty variable gives the default port; a non-numeric value gives 0 through atoi.
  return port && *port ? std::atoi(port) : 18601;
}

std::string Url(const std::string& path) {
  return "http://127.0.0.1:" + std::to_string(Port()) + path;
}

std::string HttpsUrl(const std::string& path) {
  return "https://127.0.0.1:" + std::to_string(Port()) + path;
}

int Create(const std::string& url) { return create_request(url.data(), static_cast<int>(url.size())); }

int Fetch(const std::string& url, int user_data) {
  const int id = Create(url);
  set_user_data(id, user_data);
  set_call_back(id, &Record);
  start_request(id);
  return id;
}

std::string ControlGet(const std::string& path) {
  std::string body;
  CURL* easy = curl_easy_init();
  if (!easy) return body;
  const std::string url = Url(path);
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  // Stops libcurl from using signals for its timeouts, which a multithreaded test process needs.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT, 10L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &AppendTo);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  // A failed transfer drops any partial body, so callers only ever see a complete answer or "".
  if (curl_easy_perform(easy) != CURLE_OK) body.clear();
  curl_easy_cleanup(easy);
  return body;
}

std::string UniqueTag(const std::string& name) {
  static std::mt19937_64 random{std::random_device{}()};
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  return name + "-" + std::to_string(random());
}

int HitsFor(const std::string& tag) {
  const std::string answer = ControlGet("/hits?tag=" + tag);
  // An empty answer gives -1 whether the request failed or the server really sent nothing.
  return answer.empty() ? -1 : std::atoi(answer.c_str());
}

}  // namespace fwtest
