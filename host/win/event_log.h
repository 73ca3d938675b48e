#pragma once
// The host's event log: every callback a component makes and every result an
// export returns becomes one JSON line on standard output. The tour also
// waits on it ("did the viewer ask for picture 2?") and the launcher shows it.
#include <windows.h>

#include <json/value.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace zqhost {

struct LogEntry {
  std::string component;
  std::string name;
  Json::Value args;
  std::string line;  // the JSON line as printed
};

using EntryTest = std::function<bool(const LogEntry&)>;

class EventLog {
 public:
  static EventLog& Get();

  // Thread-safe; callbacks arrive on the components' own threads.
  void Emit(const std::string& component, const std::string& name, const Json::Value& args = Json::Value());

  // Position for LinesSince and WaitFor.
  std::size_t Mark();
  std::vector<std::string> LinesSince(std::size_t mark);
  // Waits (pumping this thread's messages) until an entry after `mark` passes
  // `test`, or the time is up; returns the entry.
  bool WaitFor(std::size_t mark, const EntryTest& test, DWORD timeoutMs, LogEntry* found = nullptr);

  // A window that gets `message` with a heap std::string* (the line) per entry;
  // the receiver deletes it.
  void SetListener(HWND window, UINT message);

 private:
  EventLog() = default;
};

}  // namespace zqhost
