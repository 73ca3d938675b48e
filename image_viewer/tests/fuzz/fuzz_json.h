#pragma once
// The JSON library's own reading of a fuzz input, to hold the viewer's
// readers against.
#include <json/json.h>

#include <memory>
#include <string>

inline bool ParseIndependently(const std::string& text, Json::Value& root) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  return reader->parse(text.data(), text.data() + text.size(), &root, &errors);
}
