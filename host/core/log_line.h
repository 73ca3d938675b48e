#pragma once
// One line of the host's event log: what a component handed to the host (a
// callback) or what an export answered, as one compact JSON object per line,
// so people and scripts can follow what the browser would receive.
#include <json/value.h>

#include <string>

namespace zqhost {

struct UtcTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;
};

// "2026-12-13T23:05:01.042Z"
std::string IsoTime(const UtcTime& t);

// {"time":...,"component":...,"name":...,"args":{...}} on one line, without
// the line end. Text that is not valid UTF-8 (a path in the ANSI code page)
// still yields valid JSON, and control characters are escaped, so a line
// never breaks.
std::string FormatLogLine(const std::string& time, const std::string& component, const std::string& name,
                          const Json::Value& args);

// Bytes to a JSON string value that round-trips: valid UTF-8 as it is,
// anything else byte by byte as Latin-1 (so nothing is lost or merged).
std::string SafeUtf8(const std::string& bytes);

}  // namespace zqhost
