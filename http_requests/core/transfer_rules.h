// Small numeric rules of the transfer worker, kept apart so they can be
// checked without a network.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fetchwell {

constexpr std::size_t kMiB = 1024 * 1024;

// The largest body a request can hold: the callback reports sizes as int and
// one byte stays free for the terminating NUL.
constexpr std::size_t kMaxBodyBytes = 0x7fffffff - 1;

// Seconds without data after which the sweep ends a transfer: 61 or more
// whole seconds since the last activity.
constexpr std::int64_t kInactivitySeconds = 60;

// Code the callback receives when the sweep ends a silent transfer.
constexpr int kInactivityCode = 301;

// Whole MiB by which a buffer with free_room spare bytes must grow so that a
// chunk of chunk bytes fits with at least one byte to spare (the NUL); 0 when
// it already does.
std::size_t GrowthInMiB(std::size_t free_room, std::size_t chunk);

// How long the worker may wait for socket activity while transfers run, given
// curl_multi_timeout's answer (-1: none). Never more than 1.5 s, so the
// inactivity sweep runs at least that often.
long PollWaitMillis(long curl_timeout_ms);

// How long the worker pauses before waiting again after libcurl failed to
// wait: libcurl's own timeout, but at least 1 ms so the loop cannot spin a
// core and at most 100 ms so nothing stalls.
long RetryPauseMillis(long curl_timeout_ms);

// True when a transfer whose last activity was at last_activity (seconds)
// has been silent long enough at now to be ended by the sweep.
bool IsInactive(std::int64_t last_activity, std::int64_t now);

}  // namespace fetchwell
