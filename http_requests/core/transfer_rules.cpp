/*
 * Pure numeric rules of the transfer worker: buffer growth in whole MiB, wait and pause lengths
 * taken from libcurl's timeout, and the silence test.
 */
#include "core/transfer_rules.h"

namespace fetchwell {

std::size_t GrowthInMiB(std::size_t free_room, std::size_t chunk) {
  // Equal sizes still grow: a chunk of 5 into a free_room of 5 gives 1, which keeps a byte for the
  // NUL.
  if (chunk < free_room) return 0;
  // Smallest n with free_room + n * kMiB > chunk.
  return (chunk - free_room) / kMiB + 1;
}

long PollWaitMillis(long curl_timeout_ms) {
  if (curl_timeout_ms < 0) return 500;
  if (curl_timeout_ms < 2000) return curl_timeout_ms;
  return 1500;
}

long RetryPauseMillis(long curl_timeout_ms) {
  if (curl_timeout_ms < 0 || curl_timeout_ms > 100) return 100;
  if (curl_timeout_ms < 1) return 1;
  return curl_timeout_ms;
}

bool IsInactive(std::int64_t last_activity, std::int64_t now) {
  return now - last_activity > kInactivitySeconds;
}

}  // namespace fetchwell
