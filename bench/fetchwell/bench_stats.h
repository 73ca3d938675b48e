// Measuring helpers shared by fetchwell_bench and curl_multi_baseline.
#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The value below which a fraction q of the samples lie (nearest rank).
inline double Percentile(std::vector<double> samples, double q) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  size_t rank = static_cast<size_t>(q * samples.size() + 0.999999);
  rank = std::min(std::max<size_t>(rank, 1), samples.size());
  return samples[rank - 1];
}

inline long PeakRssKib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

inline double CpuMillis() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 + usage.ru_stime.tv_sec * 1e3 +
         usage.ru_stime.tv_usec / 1e3;
}

// One line of key=value pairs that run.sh reads. cpu_ms is the CPU time of
// the whole process so far (all threads, user and system): unlike the wall
// time it hardly depends on what else the machine is running.
inline void Report(const char* program, const char* mode, int requests, Clock::duration wall,
                   const std::vector<double>& latencies_ms, int errors) {
  const double seconds = std::chrono::duration<double>(wall).count();
  std::printf("program=%s mode=%s requests=%d seconds=%.3f rps=%.0f median_ms=%.3f p99_ms=%.3f "
              "peak_rss_kib=%ld cpu_ms=%.1f errors=%d\n",
              program, mode, requests, seconds, requests / seconds, Percentile(latencies_ms, 0.5),
              Percentile(latencies_ms, 0.99), PeakRssKib(), CpuMillis(), errors);
}

}  // namespace bench
