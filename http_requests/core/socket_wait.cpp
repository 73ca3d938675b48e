#include "core/socket_wait.h"

// libcurl's header already brings in the platform's socket declarations
// (Winsock on Windows), so fd_set and select come from there; POSIX needs
// <sys/select.h> on top.
#if !defined(_WIN32)
#include <sys/select.h>
#endif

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
  fd_set read_set, write_set, error_set;
  FD_ZERO(&read_set);
  FD_ZERO(&write_set);
  FD_ZERO(&error_set);
  int max_fd = -1;
  // Should libcurl fail to list its descriptors, there is nothing to select
  // on: perform again (after the pause), which reports the multi handle's trouble.
  if (curl_multi_fdset(multi, &read_set, &write_set, &error_set, &max_fd) != CURLM_OK) {
    return WaitOutcome::kNoSockets;
  }
  if (max_fd == -1) return WaitOutcome::kNoSockets;

  const long wait_ms = SelectWaitMillis(CurlTimeout(multi));
  timeval tv;
  tv.tv_sec = wait_ms / 1000;
  tv.tv_usec = (wait_ms % 1000) * 1000;
  // Winsock ignores the first argument; POSIX needs the highest descriptor + 1.
  const int rc = select(max_fd + 1, &read_set, &write_set, &error_set, &tv);
  return rc < 0 ? WaitOutcome::kFailed : WaitOutcome::kActivity;
}

void PauseWithoutSockets(CURLM* multi) {
  std::this_thread::sleep_for(std::chrono::milliseconds(NoSocketPauseMillis(CurlTimeout(multi))));
}

}  // namespace fetchwell
