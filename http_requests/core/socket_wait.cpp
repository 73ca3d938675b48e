#include "core/socket_wait.h"

#include <chrono>
#include <thread>

#include "core/transfer_rules.h"

namespace fetchwell {

namespace {
long CurlTimeout(CURLM* multi) {
  long timeout = -1;
  if (curl_multi_timeout(multi, &timeout) != CURLM_OK) return -1;
  return timeout;
}
}  // namespace

WaitOutcome WaitForSockets(CURLM* multi) {
  // curl_multi_poll also waits while libcurl has no socket to offer (a name
  // being resolved), for libcurl's own timeout, so that case cannot spin.
  const int wait_ms = static_cast<int>(PollWaitMillis(CurlTimeout(multi)));
  return curl_multi_poll(multi, nullptr, 0, wait_ms, nullptr) == CURLM_OK ? WaitOutcome::kActivity
                                                                           : WaitOutcome::kFailed;
}

void PauseAfterFailedWait(CURLM* multi) {
  std::this_thread::sleep_for(std::chrono::milliseconds(RetryPauseMillis(CurlTimeout(multi))));
}

}  // namespace fetchwell
