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

// How long select may wait, given curl_multi_timeout's answer (-1: none).
long SelectWaitMillis(long curl_timeout_ms);

// How long the worker pauses before performing again when libcurl offers no
// socket to wait on, or before waiting again after select failed: libcurl's
// own timeout, but at least 1 ms so the loop cannot spin a core and at most
// 100 ms so nothing stalls.
long NoSocketPauseMillis(long curl_timeout_ms);

// Gathering a burst. A caller that fills a list starts one request per row,
// each right after making it (the rows are built in between); the worker
// wakes at the first start. Picking that one up alone would make the rest of
// the burst wait until its transfer has ended (requests started while a
// batch runs wait for it). So after waking from sleep the worker waits until
// no start has come for kBurstQuietMicros, never longer than kBurstMaxMicros
// in all, and takes the whole burst as one batch; a lone request is delayed
// by the quiet interval, two milliseconds. A start that comes while the worker
// still watches after a batch (a caller chaining requests from its callback)
// is picked up at once, unless more starts are already waiting: then a burst
// is arriving and is gathered the same way.
constexpr std::int64_t kBurstQuietMicros = 2000;
constexpr std::int64_t kBurstMaxMicros = 20000;

// True while the worker should go on gathering: waiting_starts start requests
// not yet taken, the last one since_last_start_us ago, gathering begun
// since_began_us ago (steady clock; a negative span counts as 0), woke telling
// whether the worker had slept before this round.
bool KeepGathering(std::uint64_t waiting_starts, std::int64_t since_last_start_us,
                   std::int64_t since_began_us, bool woke);

// True when a transfer whose last activity was at last_activity (seconds)
// has been silent long enough at now to be ended by the sweep.
bool IsInactive(std::int64_t last_activity, std::int64_t now);

}  // namespace fetchwell
