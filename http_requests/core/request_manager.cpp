#include "core/request_manager.h"

#include <new>
#include <chrono>
#include <thread>
#include <vector>

#include "core/socket_wait.h"
#include "core/transfer_rules.h"

namespace fetchwell {

namespace {

std::int64_t NowSeconds() {
  // A steady clock: setting the wall clock must not end or prolong transfers.
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// What the worker takes from a request when it picks it up: the fields the
// exports may still change are copied under the mutex, so the transfer is set
// up without holding it.
struct PickUp {
  Request* request;
  std::string cookie;
  std::string post_body;
};

// Makes the easy handle for a request; nullptr when libcurl cannot.
CURL* SetUpTransfer(const PickUp& pick_up, curl_write_callback write_function) {
  CURL* easy = curl_easy_init();
  if (!easy) return nullptr;
  curl_easy_setopt(easy, CURLOPT_URL, pick_up.request->url.c_str());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  // https keeps libcurl's default checks of the peer's certificate and host
  // name: an answer from an unverified peer is reported as libcurl's error.
  if (!pick_up.cookie.empty()) curl_easy_setopt(easy, CURLOPT_COOKIE, pick_up.cookie.c_str());
  if (!pick_up.post_body.empty()) {
    // No length is given, so libcurl sends the body up to its first NUL. The
    // copying variant keeps the transfer independent of the record's string.
    curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, pick_up.post_body.c_str());
  }
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, write_function);
  // The write function finds its request through the transfer map.
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, easy);
  return easy;
}

}  // namespace

RequestManager& RequestManager::Instance() {
  // Made once even when the first calls race; deliberately never destroyed.
  static RequestManager* const manager = new RequestManager();
  return *manager;
}

RequestManager::RequestManager() { curl_global_init(CURL_GLOBAL_DEFAULT); }

// created --start--> start requested --pick up--> transferring
//   --ended--> succeeded (HTTP 200 or 206) | failed (anything else), then freed;
// any --cancel--> cancelled; the sweep ends a silent transfer as failed.
void RequestManager::Transition(Request& request, RequestEvent event, int code) {
  request.state = NextState(request.state, event, code);
  if (event == RequestEvent::kTransferEnded) {
    request.result_code = ResultCodeFor(code);
  } else if (event == RequestEvent::kSwept) {
    request.result_code = kInactivityCode;
  }
}

void RequestManager::EnsureWorkerLocked() {
  if (worker_started_) return;
  // The multi handle exists before any request can be started, so a start
  // can always wake a worker that waits on it.
  if (!multi_) multi_ = curl_multi_init();
  if (!multi_) throw std::bad_alloc();  // no request is made; a later call tries again
  std::thread(&RequestManager::WorkerMain, this).detach();
  worker_started_ = true;
}

int RequestManager::Create(std::string url) {
  // The 1 MiB response buffer is reserved here, outside the lock.
  auto request = std::make_unique<Request>(std::move(url), NowSeconds());
  std::lock_guard<std::mutex> lock(mutex_);
  EnsureWorkerLocked();
  const int id = ++last_id_;
  request->id = id;
  requests_.emplace(id, std::move(request));
  return id;
}

template <typename Fn>
bool RequestManager::Change(int id, Fn change) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = requests_.find(id);
  if (it == requests_.end()) return false;
  change(*it->second);
  return true;
}

bool RequestManager::Start(int id) {
  // Every live request was made after the worker had started.
  const bool live = Change(id, [this](Request& r) {
    Transition(r, RequestEvent::kStart);
    if (!r.picked_up) started_.push_back(r.id);
  });
  // The worker takes it up at once, whatever other transfers are running.
  if (live) wake_.Set(multi_);
  return live;
}

bool RequestManager::Cancel(int id) {
  // The worker is not woken: a transferring request ends at its next chunk.
  return Change(id, [](Request& r) { Transition(r, RequestEvent::kCancel); });
}

bool RequestManager::SetPostData(int id, std::string body) {
  return Change(id, [&body](Request& r) { r.post_body = std::move(body); });
}

bool RequestManager::SetCookie(int id, std::string cookie) {
  return Change(id, [&cookie](Request& r) { r.cookie = std::move(cookie); });
}

bool RequestManager::SetUserData(int id, int user_data) {
  return Change(id, [user_data](Request& r) { r.user_data = user_data; });
}

bool RequestManager::SetCallback(int id, RequestCallback callback) {
  return Change(id, [callback](Request& r) { r.callback = callback; });
}

// ---- Worker thread -----------------------------------------------------------

void RequestManager::WorkerMain() {
  for (;;) {
    try {
      WaitForWork();
      if (wake_.Take()) PickUpStartedRequests();
      if (transfers_.empty()) continue;
      Perform();
      SweepInactive();
    } catch (...) {
      // Out of memory somewhere: the worker lives on and tries again.
    }
  }
}

// Returns when a request was started, or, while transfers run, when their
// sockets show activity or libcurl's timeout passes; a start ends either wait
// at once.
void RequestManager::WaitForWork() {
  if (wake_.IsSet()) return;
  if (transfers_.empty()) {
    wake_.WaitIdle();
    return;
  }
  if (!wake_.BeginSocketWait()) return;
  const WaitOutcome waited = WaitForSockets(multi_);
  wake_.EndSocketWait();
  if (waited == WaitOutcome::kFailed) PauseAfterFailedWait(multi_);
}

void RequestManager::PickUpStartedRequests() {
  // The mutex is held only to take the started requests: a caller starting a
  // burst of requests meanwhile is not made to wait while libcurl sets up
  // transfers. Records are freed by this thread only, so the pointers stay
  // valid after the lock is released.
  std::vector<PickUp> pick_ups;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<int> started;
    started.swap(started_);
    for (int id : started) {
      auto it = requests_.find(id);
      if (it == requests_.end()) continue;
      Request& request = *it->second;
      // Cancelled since, or listed twice (started twice before a pick-up).
      if (request.state != RequestState::kStartRequested || request.picked_up) continue;
      request.picked_up = true;
      Transition(request, RequestEvent::kPickUp);
      pick_ups.push_back(PickUp{&request, request.cookie, request.post_body});
    }
  }
  std::vector<Request*> unstartable;
  for (const PickUp& pick_up : pick_ups) {
    Request* request = pick_up.request;
    CURL* easy = SetUpTransfer(pick_up, &WriteFunction);
    if (!easy) {
      unstartable.push_back(request);
      continue;
    }
    transfers_[easy] = request;
    if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
      transfers_.erase(easy);
      curl_easy_cleanup(easy);
      unstartable.push_back(request);
      continue;
    }
    request->last_activity = NowSeconds();
  }
  for (Request* request : unstartable) {
    Report(*request, RequestEvent::kTransferEnded, CURLE_OUT_OF_MEMORY);
    Release(nullptr, request);
  }
}

void RequestManager::Perform() {
  CURLMcode rc;
  int running = 0;
  do {
    rc = curl_multi_perform(multi_, &running);
  } while (rc == CURLM_CALL_MULTI_PERFORM);
  // Read the queue after every perform: a transfer that ends in its very
  // first perform is reported now, not at some later activity.
  ReadMessages();
}

void RequestManager::ReadMessages() {
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
    if (message->msg == CURLMSG_DONE) Complete(message->easy_handle, message->data.result);
  }
}

void RequestManager::Complete(CURL* easy, CURLcode result) {
  auto it = transfers_.find(easy);
  if (it == transfers_.end()) return;
  Request* request = it->second;
  // libcurl's error, or the final HTTP status when libcurl itself succeeded.
  int outcome = static_cast<int>(result);
  if (result == CURLE_OK) {
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    outcome = static_cast<int>(status);
  }
  Report(*request, RequestEvent::kTransferEnded, outcome);
  Release(easy, request);
}

void RequestManager::SweepInactive() {
  const std::int64_t now = NowSeconds();
  for (auto& entry : transfers_) {
    if (!IsInactive(entry.second->last_activity, now)) continue;
    CURL* easy = entry.first;
    Request* request = entry.second;
    Report(*request, RequestEvent::kSwept, kInactivityCode);
    Release(easy, request);
    return;  // one per sweep; the map changed under the loop
  }
}

void RequestManager::Report(Request& request, RequestEvent event, int code) {
  RequestCallback callback = nullptr;
  int user_data = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const bool cancelled = request.state == RequestState::kCancelled;
    Transition(request, event, code);
    // A cancelled request hears nothing when its transfer ends; the sweep
    // reports whatever the state.
    if (!cancelled || event == RequestEvent::kSwept) {
      callback = request.callback;
      user_data = request.user_data;
    }
  }
  if (!callback) return;
  const bool swept = event == RequestEvent::kSwept;
  const char* data = swept ? nullptr : request.response.Terminated();
  const int size = swept ? 0 : static_cast<int>(request.response.size());
  try {
    // No lock is held: the callback may call the exports.
    callback(request.id, request.result_code, data, size, user_data);
  } catch (...) {
    // A callback must not throw; if one does, the worker carries on.
  }
}

void RequestManager::Release(CURL* easy, Request* request) {
  std::unique_ptr<Request> owned;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = requests_.find(request->id);
    if (it != requests_.end() && it->second.get() == request) {
      owned = std::move(it->second);
      requests_.erase(it);
    }
  }
  if (easy) {
    transfers_.erase(easy);
    curl_multi_remove_handle(multi_, easy);
    curl_easy_cleanup(easy);
  }
  // The record is freed here, outside the lock.
}

size_t RequestManager::WriteFunction(char* chunk, size_t size, size_t count, void* easy) {
  try {
    return Instance().OnData(static_cast<CURL*>(easy), chunk, size * count);
  } catch (...) {
    return 0;  // aborts the transfer with libcurl's write error
  }
}

size_t RequestManager::OnData(CURL* easy, const char* chunk, size_t length) {
  auto it = transfers_.find(easy);
  if (it == transfers_.end()) return 0;
  Request& request = *it->second;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (request.state == RequestState::kCancelled) return 0;  // aborts the transfer
  }
  request.last_activity = NowSeconds();
  if (!request.response.Append(chunk, length)) return 0;  // reported as CURLE_WRITE_ERROR
  return length;
}

}  // namespace fetchwell
