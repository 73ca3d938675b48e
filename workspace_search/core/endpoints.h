#pragma once
// Request kinds, endpoints and queries of every request Findwell makes.
#include <cstdint>
#include <string>

#include "core/service_settings.h"

namespace findwell {

// Request kinds. 0..5 are the category searches and equal the category's tab
// index and the click kind; stored nowhere, but keep the order.
enum RequestKind : int {
  kKindMember = 0,
  kKindTask = 1,
  kKindCalendar = 2,
  kKindNote = 3,
  kKindNews = 4,
  kKindFile = 5,
  kKindFace = 6,     // avatar download
  kKindAccount = 7,  // login information / group-chat list
};
inline constexpr int kCategoryCount = 6;
inline constexpr int kPageSize = 20;  // limit of every request

// True for the six category searches (they cancel each other; 6 and 7 never).
bool IsCategorySearch(int kind);

// The URL (no query) of category search `kind` for the current group; "" for
// a kind that is not a category.
std::string CategoryUrl(const ServiceSettings& s, int kind, int64_t group_id);

// The query (no "?") of category search `kind`. The keyword is UTF-8 and is
// percent-encoded here. now_unix is only used by the file search ("_=").
std::string CategoryQuery(int kind, const std::string& keyword, int offset, int limit,
                          int64_t user_id, int64_t now_unix);

// The login-information and group-chat-list URLs (no query) for a group.
std::string LoginInfoUrl(const ServiceSettings& s, int64_t group_id);
std::string RoundTablesUrl(const ServiceSettings& s, int64_t group_id);

// The address an avatar download fetches: `url` as given when user_id is 0,
// else the avatar host followed by the path (a "/" is put in front of a path
// that lacks one, so the answer cannot change the host). "" for an empty url.
std::string AvatarRequestUrl(const ServiceSettings& s, int64_t user_id, const std::string& url);

// What a request sends: url + tail, then "?" + query when query is not empty.
std::string JoinRequestUrl(const std::string& url, const std::string& tail, const std::string& query);

}  // namespace findwell
