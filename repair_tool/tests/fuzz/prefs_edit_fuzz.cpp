// The Preferences edit on any bytes: text that is no editable document gives
// no new text and leaves the file byte for byte as it was (and no temporary
// file behind); an editable one becomes CR LF styled JSON holding the same
// document minus the named members of "profile", and editing it again
// changes nothing.
#include <fuzzer/FuzzedDataProvider.h>

#include <json/json.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/preferences_edit.h"
#include "fuzz_check.h"

using namespace fixbrowser;

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The classic reader the edit uses.
bool Parse(const std::string& text, Json::Value& root) {
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
  Json::Reader reader;
  return reader.parse(text.data(), text.data() + text.size(), root);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
}

std::string g_dir;

void RemoveFiles() {
  std::remove((g_dir + "/Preferences").c_str());
  std::remove(PreferencesTempPath(g_dir + "/Preferences").c_str());
  rmdir(g_dir.c_str());
}

// One private folder per fuzzer process, removed when it exits.
const std::string& FilePath() {
  static const std::string path = [] {
    char tmpl[] = "/tmp/prefs-fuzz-XXXXXX";
    const char* dir = mkdtemp(tmpl);
    if (!dir) std::abort();
    g_dir = dir;
    std::atexit(RemoveFiles);
    return g_dir + "/Preferences";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider p(data, size);
  std::vector<std::string> names;
  const uint8_t pick = p.ConsumeIntegral<uint8_t>();
  if (pick & 1) names.push_back(kBlockThirdPartyCookies);
  if (pick & 2) names.push_back(kDefaultContentSettings);
  if (pick & 4) names.push_back(p.ConsumeRandomLengthString(8));
  const std::string text = p.ConsumeRemainingBytesAsString();

  const std::optional<std::string> out = RewritePreferences(text, names);
  Json::Value original;
  // A document is the whole text: one value, then only white space or comments.
  Json::CharReaderBuilder whole;
  whole["failIfExtra"] = true;
  whole["allowTrailingCommas"] = false;
  Json::Value ignored;
  const bool single = std::unique_ptr<Json::CharReader>(whole.newCharReader())
                          ->parse(text.data(), text.data() + text.size(), &ignored, nullptr);
  const bool editable = single && Parse(text, original) && (original.isObject() || original.isNull());
  if (!editable) {
    FUZZ_CHECK(!out);
  } else if (out) {
    // Every line ends in CR LF, and one empty line closes the text.
    FUZZ_CHECK(out->size() >= 4 && out->compare(out->size() - 4, 4, "\r\n\r\n") == 0);
    for (size_t i = 0; i < out->size(); ++i) {
      if ((*out)[i] == '\n') FUZZ_CHECK(i > 0 && (*out)[i - 1] == '\r');
      if ((*out)[i] == '\r') FUZZ_CHECK(i + 1 < out->size() && (*out)[i + 1] == '\n');
    }
    Json::Value edited;
    FUZZ_CHECK(Parse(*out, edited) && edited.isObject() && edited.isMember("profile"));
    Json::Value want = original.isNull() ? Json::Value(Json::objectValue) : original;
    Json::Value& profile = want["profile"];
    if (profile.isObject()) {
      for (const std::string& n : names) profile.removeMember(n);
    }
    FUZZ_CHECK(edited == want);
    // Editing plain JSON again changes nothing, byte for byte. (Comments,
    // which no browser writes, are carried over by jsoncpp as best it can;
    // broken ones need not survive a second round.)
    Json::CharReaderBuilder plainJson;
    plainJson["failIfExtra"] = true;
    plainJson["allowComments"] = false;
    if (std::unique_ptr<Json::CharReader>(plainJson.newCharReader())
            ->parse(text.data(), text.data() + text.size(), &ignored, nullptr)) {
      const std::optional<std::string> again = RewritePreferences(*out, names);
      FUZZ_CHECK(again && *again == *out);
    }
  }

  // The same through the file: only a rewrite may change it.
  const std::string& path = FilePath();
  {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  const EditResult result = EditPreferencesFile(path, names);
  const std::string after = ReadAll(path);
  if (out) {
    FUZZ_CHECK(result == EditResult::kRewritten && after == *out);
  } else {
    FUZZ_CHECK(result == EditResult::kNotJson && after == text);
  }
  FUZZ_CHECK(access(PreferencesTempPath(path).c_str(), F_OK) != 0);
  return 0;
}
