#pragma once
// Removal of members of "profile" from the browser's "Preferences" JSON file.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fixbrowser {

// The members the web-login and image repairs remove.
inline constexpr const char* kBlockThirdPartyCookies = "block_third_party_cookies";
inline constexpr const char* kDefaultContentSettings = "default_content_settings";

// The new file content for `text`: the document with each named member of
// its top-level "profile" removed (when "profile" is an object; a missing
// "profile" is added as null), in the styled form with three-space indents,
// followed by one more line end, every line ending in CR LF. nullopt when the
// text is not a JSON document whose root can carry "profile".
std::optional<std::string> RewritePreferences(std::string_view text,
                                              const std::vector<std::string>& names);

enum class EditResult {
  kRewritten,     // the file now holds the rewritten document
  kUnreadable,    // missing or not openable: untouched
  kNotJson,       // not a document we can edit: untouched
  kWriteFailed,   // the new text could not be written or put in place: untouched
};

// Where the new text is written before it replaces the original.
std::string PreferencesTempPath(const std::string& path);

// Edits the file at `path` (a narrow path of the system's code page). The new
// text goes to a temporary file beside it, which replaces the original only
// once it is completely written, so a failure never truncates the profile.
[[nodiscard]] EditResult EditPreferencesFile(const std::string& path,
                                             const std::vector<std::string>& names);

// Replaces `to` by `from` in one step (the platform's rename that overwrites).
[[nodiscard]] bool ReplaceFileWith(const std::string& from, const std::string& to);

}  // namespace fixbrowser
