// Waiting for activity on libcurl's sockets.
#pragma once

#include <curl/curl.h>

namespace fetchwell {

enum class WaitOutcome {
  kActivity,  // the wait returned: activity, its time ran out, or a wake-up
  kFailed,    // libcurl could not wait
};

// Waits on the multi handle's sockets (curl_multi_poll) for PollWaitMillis of
// libcurl's timeout. curl_multi_wakeup on the same handle ends the wait at
// once, so a started request never waits for running transfers.
WaitOutcome WaitForSockets(CURLM* multi);

// Sleeps briefly before the worker waits again after a failed wait
// (RetryPauseMillis), so the loop cannot hold a core.
void PauseAfterFailedWait(CURLM* multi);

}  // namespace fetchwell
