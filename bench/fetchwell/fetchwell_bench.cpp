// fetchwell driven as Findwell drives it.
//   fetchwell_bench sequential <n> <url>  one request after another: create, set cookie,
//                                         user data and callback, start, wait for the callback
//   fetchwell_bench parallel <n> <url>    n requests started at once
//   fetchwell_bench burst <n> <url>       after a warm-up burst, n requests each created and
//                                         started right away, one after another, as Findwell's
//                                         rows start their avatar downloads
//   fetchwell_bench lone <n> <url>        n requests, each started alone after the worker has
//                                         been idle for 10 ms
//   fetchwell_bench stalled <n> <url> <stall url>
//                                         as lone, while a transfer to <stall url> (an answer
//                                         that began and then went silent) runs all along
//   fetchwell_bench idle <seconds> <url>  one request, then the process's CPU time while idle
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench_stats.h"
#include "fetchwell.h"

namespace {

struct Slot {
  bench::Clock::time_point started;
  bench::Clock::time_point finished;
  int code = -1;
  int size = 0;
  bool done = false;
};

std::mutex g_mutex;
std::condition_variable g_done;
std::vector<Slot> g_slots;
int g_finished = 0;

void OnResponse(int id, int code, const char* data, int size, int user_data) {
  const auto now = bench::Clock::now();
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    Slot& slot = g_slots[static_cast<size_t>(user_data)];
    slot.finished = now;
    slot.code = code;
    slot.size = size;
    slot.done = true;
    ++g_finished;
  }
  g_done.notify_all();
}

const char kCookie[] = "sid=0123456789abcdef; uid=42; group=7";

int Make(const std::string& url, int index) {
  const int id = create_request(url.data(), static_cast<int>(url.size()));
  set_cookie(id, kCookie, static_cast<int>(std::strlen(kCookie)));
  set_user_data(id, index);
  set_call_back(id, &OnResponse);
  return id;
}

// Makes request number index as Findwell does and starts it; its latency
// runs from start_request.
void MakeAndStart(const std::string& url, int index) {
  const int id = Make(url, index);
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_slots[static_cast<size_t>(index)].started = bench::Clock::now();
  }
  start_request(id);
}

void WaitFinished(int count) {
  std::unique_lock<std::mutex> lock(g_mutex);
  g_done.wait(lock, [count] { return g_finished >= count; });
}

void Summarise(const char* mode, int n, bench::Clock::duration wall) {
  std::vector<double> latencies;
  int errors = 0;
  for (const Slot& slot : g_slots) {
    latencies.push_back(bench::Millis(slot.finished - slot.started));
    if (slot.code != 0) ++errors;
  }
  bench::Report("fetchwell", mode, n, wall, latencies, errors);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s sequential|parallel|burst|lone|idle <n or seconds> <url> | stalled <n> <url> <stall url>\n", argv[0]);
    return 2;
  }
  const std::string mode = argv[1];
  const int n = std::atoi(argv[2]);
  const std::string url = argv[3];

  if (mode == "sequential") {
    g_slots.resize(static_cast<size_t>(n));
    const auto begin = bench::Clock::now();
    for (int i = 0; i < n; ++i) {
      MakeAndStart(url, i);
      WaitFinished(i + 1);
    }
    Summarise("sequential", n, bench::Clock::now() - begin);
  } else if (mode == "parallel") {
    g_slots.resize(static_cast<size_t>(n));
    // Making each request is timed, as the baseline times making its easy
    // handles; latency runs from start_request as it runs from adding one.
    const auto begin = bench::Clock::now();
    for (int i = 0; i < n; ++i) MakeAndStart(url, i);
    WaitFinished(n);
    Summarise("parallel", n, bench::Clock::now() - begin);
  } else if (mode == "burst") {
    // The warm-up leaves the worker's connection cache as a dialog that has
    // already loaded a list leaves it; only the second burst is measured.
    for (int round = 0; round < 2; ++round) {
      {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_slots.assign(static_cast<size_t>(n), Slot{});
        g_finished = 0;
      }
      const auto begin = bench::Clock::now();
      for (int i = 0; i < n; ++i) MakeAndStart(url, i);
      WaitFinished(n);
      if (round == 1) Summarise("burst", n, bench::Clock::now() - begin);
      // The list is shown for a moment before the next one fills: the
      // worker has gone back to sleep when the timed burst begins.
      if (round == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  } else if (mode == "lone" || mode == "stalled") {
    if (mode == "stalled") {
      if (argc < 5) {
        std::fprintf(stderr, "stalled needs the stall URL\n");
        return 2;
      }
      // Its answer begins and then stops; it stays in flight (no callback)
      // while the lone requests run.
      const std::string stall = argv[4];
      const int id = create_request(stall.data(), static_cast<int>(stall.size()));
      start_request(id);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    g_slots.resize(static_cast<size_t>(n));
    const auto begin = bench::Clock::now();
    for (int i = 0; i < n; ++i) {
      // The worker has finished its last request and gone to sleep.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      MakeAndStart(url, i);
      WaitFinished(i + 1);
    }
    Summarise(mode.c_str(), n, bench::Clock::now() - begin);
  } else if (mode == "idle") {
    g_slots.resize(1);
    start_request(Make(url, 0));
    WaitFinished(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const double before = bench::CpuMillis();
    std::this_thread::sleep_for(std::chrono::seconds(n));
    const double used = bench::CpuMillis() - before;
    std::printf("program=fetchwell mode=idle seconds=%d cpu_ms=%.3f errors=%d\n", n, used,
                g_slots[0].code == 0 ? 0 : 1);
  } else {
    std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
    return 2;
  }
  return 0;
}
