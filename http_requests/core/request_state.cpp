#include "core/request_state.h"

namespace fetchwell {

RequestState NextState(RequestState from, RequestEvent event, int code) {
  switch (event) {
    case RequestEvent::kStart:
      // Also on a transferring request: the worker never picks a request up
      // twice, so this has no further effect there.
      return RequestState::kStartRequested;
    case RequestEvent::kCancel:
      return RequestState::kCancelled;
    case RequestEvent::kPickUp:
      return from == RequestState::kStartRequested ? RequestState::kTransferring : from;
    case RequestEvent::kTransferEnded:
      if (from == RequestState::kCancelled) return from;
      return code == 0 ? RequestState::kSucceeded : RequestState::kFailed;
    case RequestEvent::kSwept:
      return from == RequestState::kCancelled ? from : RequestState::kFailed;
  }
  return from;
}

int ResultCodeFor(int code) { return code == 200 || code == 206 ? 0 : code; }

}  // namespace fetchwell
