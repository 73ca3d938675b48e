#include "core/request_state.h"

namespace fetchwell {

namespace {
bool IsSuccess(int outcome) { return outcome == 200 || outcome == 206; }
}  // namespace

RequestState NextState(RequestState from, RequestEvent event, int outcome) {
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
      return IsSuccess(outcome) ? RequestState::kSucceeded : RequestState::kFailed;
    case RequestEvent::kSwept:
      return from == RequestState::kCancelled ? from : RequestState::kFailed;
  }
  return from;
}

int ResultCodeFor(int outcome) { return IsSuccess(outcome) ? 0 : outcome; }

}  // namespace fetchwell
