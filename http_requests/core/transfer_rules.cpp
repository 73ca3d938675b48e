#include "core/transfer_rules.h"

namespace fetchwell {

std::size_t GrowthInMiB(std::size_t free_room, std::size_t chunk) {
  if (chunk < free_room) return 0;
  // Smallest n with free_room + n * kMiB > chunk.
  return (chunk - free_room) / kMiB + 1;
}

long SelectWaitMillis(long curl_timeout_ms) {
  if (curl_timeout_ms < 0) return 500;
  if (curl_timeout_ms < 2000) return curl_timeout_ms;
  return 1500;
}

long NoSocketPauseMillis(long curl_timeout_ms) {
  if (curl_timeout_ms < 0 || curl_timeout_ms > 100) return 100;
  if (curl_timeout_ms < 1) return 1;
  return curl_timeout_ms;
}

bool KeepGathering(std::uint64_t waiting_starts, std::int64_t since_last_start_us,
                   std::int64_t since_began_us, bool woke) {
  if (waiting_starts == 0) return false;
  if (!woke && waiting_starts < 2) return false;
  if (since_began_us >= kBurstMaxMicros) return false;
  return since_last_start_us < kBurstQuietMicros;
}

bool IsInactive(std::int64_t last_activity, std::int64_t now) {
  return now - last_activity > kInactivitySeconds;
}

}  // namespace fetchwell
