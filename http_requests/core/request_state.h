// A request's life cycle as one small state machine.
#pragma once

namespace fetchwell {

// The stored state of a request. The numbers are the ones the library's
// callers and its diagnostics know; append only.
enum class RequestState : int {
  kCreated = 0,
  kStartRequested = 1,
  kTransferring = 2,
  kSucceeded = 3,
  kCancelled = 4,
  kFailed = 5,
};

// What happens to a request.
enum class RequestEvent {
  kStart,          // start_request
  kCancel,         // cancel_request
  kPickUp,         // the worker set up its transfer
  kTransferEnded,  // libcurl finished it (code: CURLcode, or the HTTP status)
  kSwept,          // silent for too long
};

// The state a request in state `from` moves to on `event`. A cancelled
// request stays cancelled when its transfer ends; a transfer ends as
// succeeded only with code 0 (HTTP 200 or 206 already mapped to 0).
RequestState NextState(RequestState from, RequestEvent event, int code);

// The code the callback reports for a transfer that ended with `code`
// (a CURLcode, or the HTTP status when libcurl succeeded): 0 for 200 and 206.
int ResultCodeFor(int code);

}  // namespace fetchwell
