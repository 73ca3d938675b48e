// The baseline: the same requests on libcurl's multi interface, driven
// directly from one thread with curl_multi_poll, no library in between.
//   curl_multi_baseline sequential <n> <url>
//   curl_multi_baseline parallel <n> <url>
//   curl_multi_baseline burst <n> <url>     parallel twice on one multi handle, the second
//                                           timed: warm connections
//   curl_multi_baseline lone <n> <url>      sequential, with 10 ms of idleness before each
//   curl_multi_baseline stalled <n> <url> <stall url>
//                                           lone, beside a transfer to <stall url> that stays
//                                           in flight all along
#include <curl/curl.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench_stats.h"

namespace {

// One request's record. main sets started just before adding the handle, and RunUntilDone sets
// finished and code. code stays -1 until the transfer is done, becomes 0 for a libcurl success
// with HTTP 200 or 206, and otherwise holds the libcurl result or the HTTP status.
struct Transfer {
  std::string body;
  bench::Clock::time_point started;
  bench::Clock::time_point finished;
  int code = -1;
};

// Write callback that collects the body. Returning size * count tells libcurl the whole chunk was
// taken; any other count would make libcurl fail the transfer.
size_t Append(char* chunk, size_t size, size_t count, void* transfer) {
  static_cast<Transfer*>(transfer)->body.append(chunk, size * count);
  return size * count;
}

// The Transfer pointer is passed both as write data and as CURLOPT_PRIVATE, so RunUntilDone can
// find the record from a finished easy handle. The handle is cleaned up by RunUntilDone once its
// transfer completes.
CURL* Make(const std::string& url, Transfer* transfer) {
  CURL* easy = curl_easy_init();
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_COOKIE, "sid=0123456789abcdef; uid=42; group=7");
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Append);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer);
  curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer);
  return easy;
}

// Runs the multi handle until `remaining` transfers have finished.
void RunUntilDone(CURLM* multi, int remaining) {
  // Each pass drives the sockets, drains the finished-transfer messages, then waits. Only
  // CURLMSG_DONE messages count towards remaining.
  while (remaining > 0) {
    int running = 0;
    curl_multi_perform(multi, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
      if (message->msg != CURLMSG_DONE) continue;
      CURL* easy = message->easy_handle;
      Transfer* transfer = nullptr;
      curl_easy_getinfo(easy, CURLINFO_PRIVATE, &transfer);
      long status = 0;
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
      // A libcurl error wins over the status. For example, CURLE_OK with 404 stores 404, while
      // CURLE_OK with 206 stores 0.
      transfer->code = message->data.result != CURLE_OK ? message->data.result
                       : (status == 200 || status == 206) ? 0
                                                          : static_cast<int>(status);
      transfer->finished = bench::Clock::now();
      std::string().swap(transfer->body);  // handed on and freed, as fetchwell frees its records
      // The handle is removed from the multi handle before it is freed, and the easy pointer must
      // not be used after cleanup.
      curl_multi_remove_handle(multi, easy);
      curl_easy_cleanup(easy);
      --remaining;
    }
    // Waits for socket activity for at most 1000 ms, and is skipped once nothing is left to wait
    // for.
    if (remaining > 0) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
  }
}

// Latency runs from adding the handle to its done message. Any code other than 0 counts as an
// error, including -1 for a record that never finished.
void Summarise(const char* mode, const std::vector<Transfer>& transfers, bench::Clock::duration wall) {
  std::vector<double> latencies;
  int errors = 0;
  for (const Transfer& t : transfers) {
    latencies.push_back(bench::Millis(t.finished - t.started));
    if (t.code != 0) ++errors;
  }
  bench::Report("baseline", mode, static_cast<int>(transfers.size()), wall, latencies, errors);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s sequential|parallel|burst|lone <n> <url> | stalled <n> <url> <stall url>\n",
                 argv[0]);
    return 2;
  }
  const std::string mode = argv[1];
  const int n = std::atoi(argv[2]);
  const std::string url = argv[3];
  curl_global_init(CURL_GLOBAL_DEFAULT);
  CURLM* multi = curl_multi_init();
  // The handles hold pointers into this vector, so it must not be resized or reassigned while any
  // transfer is in flight.
  std::vector<Transfer> transfers(static_cast<size_t>(n));

  auto begin = bench::Clock::now();
  if (mode == "sequential") {
    for (Transfer& t : transfers) {
      CURL* easy = Make(url, &t);
      t.started = bench::Clock::now();
      curl_multi_add_handle(multi, easy);
      // With only one transfer in flight at a time, each one can reuse the connection the previous
      // one left.
      RunUntilDone(multi, 1);
    }
  } else if (mode == "parallel") {
    for (Transfer& t : transfers) {
      CURL* easy = Make(url, &t);
      t.started = bench::Clock::now();
      curl_multi_add_handle(multi, easy);
    }
    RunUntilDone(multi, n);
  } else if (mode == "burst") {
    for (int round = 0; round < 2; ++round) {
      // Round 0 only warms the connection cache. Resetting the records and begin makes the report
      // cover round 1 alone.
      transfers.assign(static_cast<size_t>(n), Transfer{});
      if (round == 1) begin = bench::Clock::now();
      for (Transfer& t : transfers) {
        CURL* easy = Make(url, &t);
        t.started = bench::Clock::now();
        curl_multi_add_handle(multi, easy);
      }
      RunUntilDone(multi, n);
      if (round == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));  // as fetchwell_bench
    }
  } else if (mode == "lone" || mode == "stalled") {
    // In stalled mode, if the stall transfer ever finishes, its done message also counts against
    // the remaining 1 of whichever lone request is waiting.
    Transfer stalled;
    if (mode == "stalled") {
      if (argc < 5) {
        std::fprintf(stderr, "stalled needs the stall URL\n");
        return 2;
      }
      curl_multi_add_handle(multi, Make(argv[4], &stalled));
      // Drives the stall transfer for 200 ms in 10 ms polls, so that it is under way before timing
      // starts.
      const auto until = bench::Clock::now() + std::chrono::milliseconds(200);
      while (bench::Clock::now() < until) {
        int running = 0;
        curl_multi_perform(multi, &running);
        curl_multi_poll(multi, nullptr, 0, 10, nullptr);
      }
    }
    // Restarting the clock here keeps the 200 ms warm-up out of the wall time.
    begin = bench::Clock::now();
    for (Transfer& t : transfers) {
      // Leaves the multi handle idle for 10 ms before each lone request, and this sleep falls
      // inside the wall time.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      CURL* easy = Make(url, &t);
      t.started = bench::Clock::now();
      curl_multi_add_handle(multi, easy);
      RunUntilDone(multi, 1);
    }
  } else {
    std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
    return 2;
  }
  Summarise(mode.c_str(), transfers, bench::Clock::now() - begin);
  curl_multi_cleanup(multi);
  return 0;
}
