/*
 * Builds one log line as compact JSON with time, component, name and args. SafeUtf8 rewrites every
 * byte that does not begin a valid UTF-8 sequence. Sanitized applies it to every string and key
 * inside args, so the writer receives only valid UTF-8.
 */
#include "core/log_line.h"

#include <json/writer.h>

#include <cstdio>
#include <memory>
#include <sstream>

namespace zqhost {

std::string IsoTime(const UtcTime& t) {
  char buf[40];
  // Zero-padded fields with milliseconds and a trailing Z; for in-range values the text is 24
  // characters, well within the 40-byte buffer.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", t.year, t.month, t.day, t.hour, t.minute,
                t.second, t.millisecond);
  return buf;
}

namespace {

// Length of the valid UTF-8 sequence starting at s[i], or 0.
std::size_t Utf8SequenceLength(const std::string& s, std::size_t i) {
  // Rejects overlong forms, surrogates and values above U+10FFFF: C0 80 decodes to 0, which is
  // below the two-byte minimum of 0x80, so the result is 0.
  const auto c = static_cast<unsigned char>(s[i]);
  std::size_t n = 0;
  unsigned min = 0;
  unsigned cp = 0;
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) { n = 2; cp = c & 0x1F; min = 0x80; }
  else if ((c & 0xF0) == 0xE0) { n = 3; cp = c & 0x0F; min = 0x800; }
  else if ((c & 0xF8) == 0xF0) { n = 4; cp = c & 0x07; min = 0x10000; }
  else return 0;
  // A sequence cut off by the end of the string counts as invalid.
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    const auto d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (d & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

// Every string inside a value (keys included) made valid UTF-8.
Json::Value Sanitized(const Json::Value& v) {
  if (v.isString()) return SafeUtf8(v.asString());
  if (v.isArray()) {
    Json::Value out(Json::arrayValue);
    for (const auto& item : v) out.append(Sanitized(item));
    return out;
  }
  if (v.isObject()) {
    Json::Value out(Json::objectValue);
    // Keys go through SafeUtf8 too; otherwise their raw bytes would reach the writer.
    for (const auto& key : v.getMemberNames()) out[SafeUtf8(key)] = Sanitized(v[key]);
    return out;
  }
  return v;
}

}  // namespace

std::string SafeUtf8(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t n = Utf8SequenceLength(bytes, i);
    if (n > 0) {
      out.append(bytes, i, n);
      i += n;
      continue;
    }
    // An invalid byte is kept as the code point of the same value, written in two bytes: 0xFF
    // becomes C3 BF and 0x80 becomes C2 80; the bytes after it are then checked afresh.
    const auto c = static_cast<unsigned char>(bytes[i++]);
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

std::string FormatLogLine(const std::string& time, const std::string& component, const std::string& name,
                          const Json::Value& args) {
  Json::Value line(Json::objectValue);
  line["time"] = time;
  line["component"] = SafeUtf8(component);
  line["name"] = SafeUtf8(name);
  // A null args is written as an empty object instead of null.
  line["args"] = args.isNull() ? Json::Value(Json::objectValue) : Sanitized(args);
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, line);
}

}  // namespace zqhost
