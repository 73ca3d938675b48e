// The Preferences edit: exact output bytes, and that the user's file is never
// damaged when it cannot be parsed or the new text cannot be written.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "core/preferences_edit.h"

using fixbrowser::EditPreferencesFile;
using fixbrowser::EditResult;
using fixbrowser::RewritePreferences;

namespace {

// Member names removed from "profile": kBoth removes both, kContent removes only the second, to
// show that unnamed members stay.
const std::vector<std::string> kBoth = {"block_third_party_cookies", "default_content_settings"};
const std::vector<std::string> kContent = {"default_content_settings"};

// One RewritePreferences case: the input text, the member names to remove, and the exact output
// bytes.
struct RewriteCase {
  const char* name;
  const char* input;
  std::vector<std::string> names;
  const char* expected;  // nullptr: not rewritten
};

// The expectations fix the output format: keys sorted, three-space indent, " : " between key and
// value, CRLF line ends and one extra blank line at the end. A missing "profile" and a null root
// gain "profile" : null, and a profile that is not an object is kept. A trailing comment is
// carried over, while other trailing text, a second document, an array or number root, an empty
// file or broken JSON all give nullopt.
const RewriteCase kRewriteCases[] = {
    {"both members removed, keys sorted",
     R"({"profile":{"block_third_party_cookies":true,"default_content_settings":{"images":2},"name":"x"},"other":1})",
     kBoth, "{\r\n   \"other\" : 1,\r\n   \"profile\" : {\r\n      \"name\" : \"x\"\r\n   }\r\n}\r\n\r\n"},
    {"missing profile added as null", R"({"x":1})", kBoth,
     "{\r\n   \"profile\" : null,\r\n   \"x\" : 1\r\n}\r\n\r\n"},
    {"profile of another type kept", R"({"profile":5})", kBoth, "{\r\n   \"profile\" : 5\r\n}\r\n\r\n"},
    {"only the named member goes",
     R"({"profile":{"block_third_party_cookies":false,"default_content_settings":1}})", kContent,
     "{\r\n   \"profile\" : {\r\n      \"block_third_party_cookies\" : false\r\n   }\r\n}\r\n\r\n"},
    {"emptied profile stays an object", R"({"profile":{"default_content_settings":{}}})", kContent,
     "{\r\n   \"profile\" : {}\r\n}\r\n\r\n"},
    {"nothing to remove still rewrites", "{\r\n\"profile\":{\"a\":[1,2]}}", kBoth,
     "{\r\n   \"profile\" : {\r\n      \"a\" : [ 1, 2 ]\r\n   }\r\n}\r\n\r\n"},
    {"members of other objects untouched",
     R"({"other":{"default_content_settings":1},"profile":{}})", kContent,
     "{\r\n   \"other\" : {\r\n      \"default_content_settings\" : 1\r\n   },\r\n   \"profile\" : {}\r\n}\r\n\r\n"},
    {"null root becomes an object", "null", kBoth, "{\r\n   \"profile\" : null\r\n}\r\n\r\n"},
    {"not JSON", "{\"profile\": {", kBoth, nullptr},
    {"empty file", "", kBoth, nullptr},
    {"array root is no profile", "[1,2]", kBoth, nullptr},
    {"number root is no profile", "7", kBoth, nullptr},
    {"text after the document", R"({"profile":{"block_third_party_cookies":true}} tail)", kBoth, nullptr},
    {"two documents in a row", R"({"a":1}{"profile":{}})", kBoth, nullptr},
    {"a comment after the document is no extra text", "{\"x\":1} // end", kBoth,
     "{\r\n   \"profile\" : null,\r\n   \"x\" : 1\r\n} // end\r\n\r\n"},
};

// Binary mode, so CRLF and other bytes are compared exactly as stored.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Binary and truncating, so the file holds exactly the given bytes and nothing from an earlier,
// longer content.
void WriteAll(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

namespace fs = std::filesystem;

// Uses the error_code overload, so a failed check reads as false instead of throwing.
bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::path(path), ec);
}

class PreferencesFileTest : public ::testing::Test {
 protected:
  // A fresh folder of its own under the system's temporary folder (the
  // tests also run on Windows, where the edit replaces files its own way).
  void SetUp() override {
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    ASSERT_FALSE(ec) << ec.message();
    // The steady clock count plus an index up to 100 names the folder. create_directory returns
    // false when the name is taken, so the loop moves on to the next index.
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    fs::path dir;
    for (int i = 0; dir.empty() && i < 100; ++i) {
      const fs::path candidate = base / ("rt-prefs-" + std::to_string(stamp) + "-" + std::to_string(i));
      if (fs::create_directory(candidate, ec)) dir = candidate;
    }
    ASSERT_FALSE(dir.empty()) << "no temporary folder";
    dir_ = dir.string();
    path_ = (dir / "Preferences").string();
  }
  // Removes the whole folder, including any directory a test placed at the temp path. Errors are
  // ignored.
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(fs::path(dir_), ec);
  }
  std::string dir_, path_;
};

}  // namespace

// A nullptr expectation means the input must not be rewritten at all.
TEST(RewritePreferences, Cases) {
  for (const RewriteCase& c : kRewriteCases) {
    SCOPED_TRACE(c.name);
    const auto out = RewritePreferences(c.input, c.names);
    if (c.expected == nullptr) {
      EXPECT_FALSE(out.has_value());
    } else {
      ASSERT_TRUE(out.has_value());
      EXPECT_EQ(*out, c.expected);
    }
  }
}

// Runs the first table case through the file: the file must end up holding the exact rewritten
// bytes, and no file may remain at the temporary path.
TEST_F(PreferencesFileTest, RewritesInPlaceAndLeavesNoTempFile) {
  WriteAll(path_, kRewriteCases[0].input);
  EXPECT_EQ(EditPreferencesFile(path_, kBoth), EditResult::kRewritten);
  EXPECT_EQ(ReadAll(path_), kRewriteCases[0].expected);
  EXPECT_FALSE(Exists(fixbrowser::PreferencesTempPath(path_)));
}

// The bytes include a control byte and 0xFF after a CRLF. The edit reports kNotJson and leaves
// every byte as it was.
TEST_F(PreferencesFileTest, InvalidJsonKeepsItsBytes) {
  const std::string garbage = "{\"profile\":{\"block_third_party_cookies\":true,\r\n\x01\xff";
  WriteAll(path_, garbage);
  EXPECT_EQ(EditPreferencesFile(path_, kBoth), EditResult::kNotJson);
  EXPECT_EQ(ReadAll(path_), garbage);
  EXPECT_FALSE(Exists(fixbrowser::PreferencesTempPath(path_)));
}

// A missing file is reported as kUnreadable, and the edit must not create it.
TEST_F(PreferencesFileTest, MissingFileIsNotCreated) {
  EXPECT_EQ(EditPreferencesFile(path_, kBoth), EditResult::kUnreadable);
  EXPECT_FALSE(Exists(path_));
}

// The file keeps its original bytes after kWriteFailed, so the original is not touched before the
// new text is fully written.
TEST_F(PreferencesFileTest, FailedWriteLosesNothing) {
  // A directory where the new text would go makes the write fail.
  const std::string original = kRewriteCases[0].input;
  WriteAll(path_, original);
  ASSERT_TRUE(fs::create_directory(fs::path(fixbrowser::PreferencesTempPath(path_))));
  EXPECT_EQ(EditPreferencesFile(path_, kBoth), EditResult::kWriteFailed);
  EXPECT_EQ(ReadAll(path_), original);
}

// The leftover temp file is longer than the result, and the final file matches exactly, so the old
// temp content is fully replaced rather than partly overwritten.
TEST_F(PreferencesFileTest, StaleTempFileIsReplaced) {
  WriteAll(fixbrowser::PreferencesTempPath(path_), "left over from a crash, much longer than the result");
  WriteAll(path_, R"({"profile":5})");
  EXPECT_EQ(EditPreferencesFile(path_, kBoth), EditResult::kRewritten);
  EXPECT_EQ(ReadAll(path_), "{\r\n   \"profile\" : 5\r\n}\r\n\r\n");
}
