// Helpers shared by the fetchwell test programs: a recording callback, the
// loopback server's addresses and a direct libcurl client for asking the
// server what it has seen.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "fetchwell.h"

namespace fwtest {

// One call of the completion callback.
struct Outcome {
  int code = 0;
  bool null_data = false;
  std::string body;              // the bytes data pointed at, size of them
  int size = 0;
  bool nul_terminated = false;  // data[size] was '\0'
  int user_data = 0;
  std::thread::id thread;
  int sequence = 0;  // 1 for the first callback of the process, and so on
};

// The callback handed to fetchwell: records every call.
void FETCHWELL_CALL Record(int id, int code, const char* data, int size, int user_data);

// The first recorded callback for id, waiting up to limit for it.
std::optional<Outcome> WaitFor(int id, std::chrono::milliseconds limit);
// How many times the callback ran for id.
int CallsFor(int id);

// Polls condition every 20 ms until it holds or limit passes.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit);

int Port();
std::string Url(const std::string& path);       // http://127.0.0.1:<port><path>
std::string HttpsUrl(const std::string& path);  // the same server over TLS

// create_request with the bytes of url.
int Create(const std::string& url);
// create_request, set_user_data, set_call_back(Record), start_request.
int Fetch(const std::string& url, int user_data = 0);

// GET through a libcurl easy handle of the test's own; "" on failure.
std::string ControlGet(const std::string& path);
// A tag no other run of any test program uses.
std::string UniqueTag(const std::string& name);
// How many requests carrying ?tag=<tag> the server has had.
int HitsFor(const std::string& tag);

}  // namespace fwtest
