#pragma once
// Lenient readers for the workspace service's JSON answers. None of them
// throws: a value of an unexpected type reads as 0 or as the empty string.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <json/value.h>

namespace findwell {

// A JSON value as a signed 64-bit number: integers as they are, unsigned up to
// 2^63-1, reals truncated (saturated at the int64 range), booleans 1/0,
// strings by their leading decimal number ("%lld"-style, 0 when none, saturated),
// null, arrays and objects 0.
int64_t ReadInt64(const Json::Value& v);

// A JSON value as text: strings as they are, numbers in decimal, booleans
// "true"/"false", null, arrays and objects "".
std::string ReadText(const Json::Value& v);

// Parses body as one JSON document (jsoncpp's default features). Returns false,
// leaving out null, when it does not parse or nests too deep; never throws.
[[nodiscard]] bool ParseJson(std::string_view body, Json::Value& out);

// The shape every answer shares: {"data": {"count": n, "<key>": [...]}}.
// Parses body and calls each(element) for every element of data.<key> when it
// is an array; stores ReadInt64(data.count) in *count when count is given.
// Returns whether the body parsed.
[[nodiscard]] bool ReadDataList(std::string_view body, const char* key,
                                const std::function<void(const Json::Value&)>& each,
                                int64_t* count = nullptr);

// The member `key` of an object; null for a missing key or a non-object value.
const Json::Value& Member(const Json::Value& object, const char* key);

// A face or avatar address of the large picture turned into the small one:
// every "_l.jpg" becomes "_s.jpg", then every "_l.png" becomes "_s.png".
std::string SmallPictureUrl(std::string url);

// Every occurrence of `from` in text replaced by `to` (from must not be empty).
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to);

}  // namespace findwell
