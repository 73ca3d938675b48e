/*
 * Keeps one process-wide, append-only list of log entries behind a single mutex, which also guards
 * the listener window. Emit formats, prints, posts and appends under that lock, so stdout order
 * matches stored order. Mark returns the current count, which LinesSince and WaitFor take as a
 * start index.
 */
#include "win/event_log.h"

#include <cstdio>
#include <mutex>

#include "common/testing/win/wait.h"
#include "core/log_line.h"

namespace zqhost {

namespace {

std::mutex g_mutex;
std::vector<LogEntry> g_entries;
HWND g_listener = nullptr;
UINT g_listenerMessage = 0;

std::string Now() {
  SYSTEMTIME st;
  GetSystemTime(&st);
  // GetSystemTime gives UTC, so the timestamps are in UTC.
  return IsoTime({st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds});
}

}  // namespace

EventLog& EventLog::Get() {
  static EventLog log;
  return log;
}

void EventLog::Emit(const std::string& component, const std::string& name, const Json::Value& args) {
  LogEntry e{component, name, args, FormatLogLine(Now(), component, name, args)};
  std::lock_guard<std::mutex> lock(g_mutex);
  std::fwrite(e.line.data(), 1, e.line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  if (g_listener) {
    auto* copy = new std::string(e.line);
    // When the post succeeds the receiver owns the copy; when it fails the copy is freed here.
    if (!PostMessageW(g_listener, g_listenerMessage, 0, reinterpret_cast<LPARAM>(copy))) delete copy;
  }
  g_entries.push_back(std::move(e));
}

std::size_t EventLog::Mark() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_entries.size();
}

std::vector<std::string> EventLog::LinesSince(std::size_t mark) {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::vector<std::string> out;
  for (std::size_t i = mark; i < g_entries.size(); ++i) out.push_back(g_entries[i].line);
  return out;
}

bool EventLog::WaitFor(std::size_t mark, const EntryTest& test, DWORD timeoutMs, LogEntry* found) {
  // `next` persists across polls, so each entry is tested once. The lock is held only during a
  // scan, so other threads can Emit between polls.
  std::size_t next = mark;
  return zq::test::WaitUntil(
      [&] {
        std::lock_guard<std::mutex> lock(g_mutex);
        for (; next < g_entries.size(); ++next) {
          if (test(g_entries[next])) {
            if (found) *found = g_entries[next];
            return true;
          }
        }
        return false;
      },
      timeoutMs);
}

void EventLog::SetListener(HWND window, UINT message) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_listener = window;
  g_listenerMessage = message;
}

}  // namespace zqhost
