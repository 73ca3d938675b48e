// The request manager: the request map guarded by one mutex, the wake event
// and the one transfer worker that runs every request on libcurl's multi
// interface.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/request_state.h"
#include "core/response_buffer.h"
#include "core/wake_event.h"
#include "fetchwell.h"

namespace fetchwell {

// One request. The fields the exports set are guarded by the manager's
// mutex; the response buffer, result code and last activity belong to the
// worker thread.
struct Request {
  Request(std::string request_url, std::int64_t now) : url(std::move(request_url)), last_activity(now) {}

  int id = 0;
  const std::string url;
  std::string post_body;  // empty: GET
  std::string cookie;     // empty: no Cookie header
  RequestState state = RequestState::kCreated;
  int user_data = 0;
  RequestCallback callback = nullptr;
  bool picked_up = false;  // set once, by the worker, when its transfer is set up

  ResponseBuffer response;
  int result_code = 0;
  std::int64_t last_activity;  // seconds on a steady clock
};

class RequestManager {
 public:
  // The process's manager; made on first use and kept until the process ends
  // (the worker thread blocks on it forever, so it is never destroyed).
  static RequestManager& Instance();

  // Each returns false when the id names no live request.
  int Create(std::string url);  // the new id; starts the worker on first use
  [[nodiscard]] bool Start(int id);
  [[nodiscard]] bool Cancel(int id);
  [[nodiscard]] bool SetPostData(int id, std::string body);
  [[nodiscard]] bool SetCookie(int id, std::string cookie);
  [[nodiscard]] bool SetUserData(int id, int user_data);
  [[nodiscard]] bool SetCallback(int id, RequestCallback callback);

 private:
  RequestManager();

  // Every state change of every request goes through here, mutex held.
  static void Transition(Request& request, RequestEvent event, int code = 0);

  template <typename Fn>
  bool Change(int id, Fn change);
  void EnsureWorkerLocked();

  // Worker thread.
  void WorkerMain();
  void WaitForWork();
  void PickUpStartedRequests();
  void Perform();
  void ReadMessages();
  void Complete(CURL* easy, CURLcode result);
  void SweepInactive();
  void Report(Request& request, RequestEvent event, int code);
  void Release(CURL* easy, Request* request);
  static size_t WriteFunction(char* chunk, size_t size, size_t count, void* easy);
  size_t OnData(CURL* easy, const char* chunk, size_t length);

  std::mutex mutex_;
  std::map<int, std::unique_ptr<Request>> requests_;  // by id; guarded by mutex_
  int last_id_ = 0;                                   // guarded by mutex_
  bool worker_started_ = false;                       // guarded by mutex_; never cleared
  std::vector<int> started_;                          // guarded by mutex_: ids started since the last pick-up
  WakeEvent wake_;

  // Made with the worker, under mutex_, before any request exists; used by
  // the worker, and by Start only to wake it (curl_multi_wakeup).
  CURLM* multi_ = nullptr;
  std::map<CURL*, Request*> transfers_;  // worker only: the transfers in progress
};

}  // namespace fetchwell
