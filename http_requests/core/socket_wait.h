// Waiting for activity on libcurl's sockets.
#pragma once

#include <curl/curl.h>

namespace fetchwell {

enum class WaitOutcome {
  kActivity,   // select returned (activity or its time ran out)
  kNoSockets,  // libcurl offered no descriptor; nothing was waited for
  kFailed,     // select failed
};

// Collects libcurl's descriptors (curl_multi_fdset) and selects over them for
// SelectWaitMillis of libcurl's timeout.
WaitOutcome WaitForSockets(CURLM* multi);

// Sleeps briefly before the worker performs again without a socket to wait
// on, or waits again after a failed select (NoSocketPauseMillis).
void PauseWithoutSockets(CURLM* multi);

}  // namespace fetchwell
