#pragma once
// jsoncpp behind a wall: parsing and writing that never throw.
#include <json/json.h>

#include <optional>
#include <string>
#include <string_view>

namespace pictoscope::json {

// Parses with the reader's default features; nullopt on any error.
std::optional<Json::Value> Parse(std::string_view text) noexcept;
// One-line JSON (no indentation, no blanks), without a trailing line feed;
// empty on failure.
std::string WriteCompact(const Json::Value& value) noexcept;

}  // namespace pictoscope::json
