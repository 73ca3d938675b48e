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

// The state a request in state `from` moves to on `event`. For a transfer
// that ended, `outcome` is libcurl's error code, or the final HTTP status when
// libcurl succeeded: only 200 and 206 count as success (a transfer without an
// HTTP status, 0, fails with code 0). A cancelled request stays cancelled.
RequestState NextState(RequestState from, RequestEvent event, int outcome);

// The code the callback reports for a transfer that ended with `outcome`:
// 0 for HTTP 200 and 206, the outcome itself otherwise.
int ResultCodeFor(int outcome);

}  // namespace fetchwell
