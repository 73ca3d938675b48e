/*
 * Reads service answers through jsoncpp without letting type mismatches or parser exceptions
 * escape. ParseJson wraps the CharReader, and Member looks up keys while tolerating non-objects.
 * ReadInt64 and ReadText coerce any value to a number or text, with FromReal and FromText
 * saturating instead of overflowing. ReadDataList combines them for the common data, count and
 * list shape, and ReplaceAll backs SmallPictureUrl.
 */
#include "core/json_read.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include <json/reader.h>

namespace findwell {
namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

int64_t FromReal(double d) {
  // NaN has no integer value and reads as 0.
  if (std::isnan(d)) return 0;
  // 2^63 is exactly representable; anything at or above it saturates.
  if (d >= 9223372036854775808.0) return kMax;
  if (d < -9223372036854775808.0) return kMin;
  // Within the checked range the cast is defined: 3.9 gives 3 and -3.9 gives -3.
  return static_cast<int64_t>(d);  // truncates toward zero
}

// The decimal number at the start of s, as a "%lld" scan reads it: leading
// white space, an optional sign, digits. Saturates instead of overflowing.
int64_t FromText(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  uint64_t v = 0;
  // A negative number may reach 2^63 in magnitude, one more than the positive maximum.
  const uint64_t limit = negative ? static_cast<uint64_t>(kMax) + 1 : static_cast<uint64_t>(kMax);
  bool any = false;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    any = true;
    const unsigned digit = static_cast<unsigned>(s[i] - '0');
    // The test keeps v * 10 + digit within limit; for example, a positive text past
    // 9223372036854775807 leaves v stuck at kMax.
    if (v > (limit - digit) / 10) {
      v = limit;
      continue;  // keep consuming digits; the value stays saturated
    }
    v = v * 10 + digit;
  }
  if (!any) return 0;
  // A magnitude of 2^63 cannot be negated as int64, so it maps straight to kMin.
  if (negative) return v == static_cast<uint64_t>(kMax) + 1 ? kMin : -static_cast<int64_t>(v);
  return static_cast<int64_t>(v);
}

}  // namespace

int64_t ReadInt64(const Json::Value& v) {
  switch (v.type()) {
    case Json::intValue:
      return v.asInt64();
    case Json::uintValue: {
      const uint64_t u = v.asUInt64();
      // Values above 2^63-1 saturate rather than wrap to negatives.
      return u > static_cast<uint64_t>(kMax) ? kMax : static_cast<int64_t>(u);
    }
    case Json::realValue:
      return FromReal(v.asDouble());
    case Json::booleanValue:
      return v.asBool() ? 1 : 0;
    case Json::stringValue: {
      const char* begin = nullptr;
      const char* end = nullptr;
      // getString gives the full byte range, so text with embedded NULs is scanned up to its end.
      if (!v.getString(&begin, &end) || begin == nullptr) return 0;
      return FromText(std::string(begin, end));
    }
    default:  // null, array, object
      return 0;
  }
}

std::string ReadText(const Json::Value& v) {
  switch (v.type()) {
    case Json::stringValue: {
      const char* begin = nullptr;
      const char* end = nullptr;
      if (!v.getString(&begin, &end) || begin == nullptr) return std::string();
      return std::string(begin, end);  // keeps embedded NULs
    }
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
    case Json::booleanValue:
      try {
        return v.asString();
      } catch (...) {
        return std::string();
      }
    default:
      return std::string();
  }
}

bool ParseJson(std::string_view body, Json::Value& out) {
  // out is reset first, so every failing path leaves it null.
  out = Json::Value();
  try {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    const char* begin = body.data();
    // An empty default-constructed view may have a null data pointer; an empty literal gives the
    // parser a valid range.
    if (begin == nullptr) begin = "";
    if (!reader->parse(begin, begin + body.size(), &root, &errors)) return false;
    out.swap(root);
    return true;
  } catch (...) {
    // jsoncpp throws when nesting exceeds its stack limit.
    out = Json::Value();
    return false;
  }
}

const Json::Value& Member(const Json::Value& object, const char* key) {
  if (!object.isObject()) return Json::Value::nullSingleton();
  // The returned reference points into object or at the shared null value, so it stays valid only
  // as long as object does.
  const Json::Value* found = object.find(key, key + std::char_traits<char>::length(key));
  return found ? *found : Json::Value::nullSingleton();
}

bool ReadDataList(std::string_view body, const char* key,
                  const std::function<void(const Json::Value&)>& each, int64_t* count) {
  Json::Value root;
  if (!ParseJson(body, root)) return false;
  const Json::Value& data = Member(root, "data");
  // count is stored even when the list is missing or not an array.
  if (count) *count = ReadInt64(Member(data, "count"));
  const Json::Value& list = Member(data, key);
  // A parsed body without the list still counts as success, with no calls to each.
  if (!list.isArray()) return true;
  for (Json::ArrayIndex i = 0; i < list.size(); ++i) each(list[i]);
  return true;
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  if (from.empty()) return text;
  size_t pos = 0;
  while ((pos = text.find(from.data(), pos, from.size())) != std::string::npos) {
    text.replace(pos, from.size(), to.data(), to.size());
    // Skipping past the inserted text keeps it from being rescanned, so ReplaceAll("a", "a", "aa")
    // ends with "aa".
    pos += to.size();
  }
  return text;
}

std::string SmallPictureUrl(std::string url) {
  return ReplaceAll(ReplaceAll(std::move(url), "_l.jpg", "_s.jpg"), "_l.png", "_s.png");
}

}  // namespace findwell
