#include "preferences_edit.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include <json/json.h>

namespace fixbrowser {

namespace {

// True when nothing but white space and comments follows the document.
bool OnlyOneDocument(std::string_view text) {
  Json::CharReaderBuilder builder;  // comments allowed, as the classic reader does
  builder["failIfExtra"] = true;
  builder["allowTrailingCommas"] = false;
  const std::unique_ptr<Json::CharReader> check(builder.newCharReader());
  Json::Value ignored;
  return check->parse(text.data(), text.data() + text.size(), &ignored, nullptr);
}

}  // namespace

std::optional<std::string> RewritePreferences(std::string_view text,
                                              const std::vector<std::string>& names) {
  try {
    Json::Value root;
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
    // The classic reader with its default features and the styled writer:
    // the browser and earlier versions of this tool produce the same layout.
    Json::Reader reader;
    if (!reader.parse(text.data(), text.data() + text.size(), root)) return std::nullopt;
    // That reader stops after the first value and ignores what follows, so
    // "{...} more" or two documents in a row would be rewritten without their
    // tail. Such a file is not a document we know: it stays as it is.
    if (!OnlyOneDocument(text)) return std::nullopt;
    // operator[] on a number, string or array root would throw: such a file
    // is no profile we know and stays as it is.
    if (!root.isObject() && !root.isNull()) return std::nullopt;
    Json::Value& profile = root["profile"];  // adds "profile": null when missing
    const Json::Value before = profile;
    if (before.isNull() || before.isObject()) {
      for (const std::string& name : names) {
        if (before.isMember(name)) profile.removeMember(name);
      }
    }
    Json::StyledWriter writer;
    const std::string styled = writer.write(root) + "\n";
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    std::string out;
    out.reserve(styled.size() + styled.size() / 8);
    for (char c : styled) {
      if (c == '\n') out += '\r';
      out += c;
    }
    return out;
  } catch (...) {
    return std::nullopt;
  }
}

std::string PreferencesTempPath(const std::string& path) { return path + ".fixbrowser-tmp"; }

EditResult EditPreferencesFile(const std::string& path, const std::vector<std::string>& names) {
  std::string text;
  {
    std::ifstream in(path, std::ios::binary);
    if (!in) return EditResult::kUnreadable;
    std::ostringstream buf;
    buf << in.rdbuf();
    if (in.bad()) return EditResult::kUnreadable;
    text = std::move(buf).str();
  }
  const std::optional<std::string> out = RewritePreferences(text, names);
  if (!out) return EditResult::kNotJson;

  const std::string tmp = PreferencesTempPath(path);
  bool written = false;
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (f) {
      f.write(out->data(), static_cast<std::streamsize>(out->size()));
      f.flush();
      written = f.good();
      f.close();
      written = written && !f.fail();
    }
  }
  if (written && ReplaceFileWith(tmp, path)) return EditResult::kRewritten;
  std::remove(tmp.c_str());
  return EditResult::kWriteFailed;
}

}  // namespace fixbrowser
