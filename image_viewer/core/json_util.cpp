/*
 * Wraps jsoncpp so that parsing and compact writing never let an exception escape. Parse turns
 * empty text, syntax errors and throws into nullopt, and WriteCompact returns an empty string when
 * writing throws.
 */
#include "core/json_util.h"

#include <memory>
#include <sstream>

namespace pictoscope::json {

std::optional<Json::Value> Parse(std::string_view text) noexcept {
  if (text.empty()) return std::nullopt;
  try {
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors)) return std::nullopt;
    return root;
  } catch (...) {
    return std::nullopt;
  }
}

std::string WriteCompact(const Json::Value& value) noexcept {
  try {
    Json::StreamWriterBuilder builder;
    // An empty indentation string makes the writer emit a single line with no blanks between
    // tokens.
    builder["indentation"] = "";
    builder["emitUTF8"] = true;  // the host's text bytes pass unchanged
    return Json::writeString(builder, value);
  } catch (...) {
    return std::string();
  }
}

}  // namespace pictoscope::json
