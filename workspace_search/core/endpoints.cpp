/*
 * Builds the address and query of each request kind from the ServiceSettings bases. Every category
 * search except notes uses the workspace API path for the group. Queries percent-encode the
 * keyword with kUnreserved and page with parameter names that differ by service. JoinRequestUrl
 * then puts the address, tail and query together.
 */
#include "core/endpoints.h"

#include "common/percent_encode.h"

namespace findwell {
namespace {

std::string WorkspacePath(const ServiceSettings& s, int64_t group_id, const char* tail) {
  // Base "A", group 42 and tail "/news/search" give "A/api/1.0/pc/8.5/42/news/search".
  return s.workspace_api + "/api/1.0/pc/8.5/" + std::to_string(group_id) + tail;
}

}  // namespace

// Relies on the six category kinds being the contiguous values 0..5.
bool IsCategorySearch(int kind) { return kind >= kKindMember && kind <= kKindFile; }

std::string CategoryUrl(const ServiceSettings& s, int kind, int64_t group_id) {
  switch (kind) {
    case kKindMember: return WorkspacePath(s, group_id, "/contact/get_all_list");
    case kKindTask: return WorkspacePath(s, group_id, "/schedules/advance_search");
    case kKindCalendar: return WorkspacePath(s, group_id, "/calendar/search");
    // Notes ignore group_id; their query carries the user id instead.
    case kKindNote: return s.notes_api + "/api/2.0/api.php";
    case kKindNews: return WorkspacePath(s, group_id, "/news/search");
    case kKindFile: return WorkspacePath(s, group_id, "/userfile/search");
    default: return std::string();
  }
}

std::string CategoryQuery(int kind, const std::string& keyword, int offset, int limit,
                          int64_t user_id, int64_t now_unix) {
  const std::string k = zq::PercentEncode(keyword, zq::PercentKeep::kUnreserved);
  const std::string off = std::to_string(offset);
  const std::string lim = std::to_string(limit);
  switch (kind) {
    case kKindMember:
      // The member query ignores offset and limit.
      return "keyword=" + k;  // one page: no paging
    case kKindTask:
    case kKindCalendar:
    case kKindNews:
      return "keyword=" + k + "&start=" + off + "&limit=" + lim;
    case kKindNote:
      return "ac=search&q=" + k + "&start=" + off + "&limit=" + lim + "&user_id=" +
             std::to_string(user_id);
    case kKindFile:
      // File search names its paging parameters search_value and offset, not keyword and start.
      return "search_value=" + k + "&offset=" + off + "&limit=" + lim + "&show_dir=1&_=" +
             std::to_string(now_unix);
    default:
      return std::string();
  }
}

std::string LoginInfoUrl(const ServiceSettings& s, int64_t group_id) {
  return WorkspacePath(s, group_id, "/login/login_info");
}

std::string RoundTablesUrl(const ServiceSettings& s, int64_t group_id) {
  return s.messaging_api + "/api/1.0/br/8.5/" + std::to_string(group_id) + "/round_table/ls";
}

std::string AvatarRequestUrl(const ServiceSettings& s, int64_t user_id, const std::string& url) {
  if (url.empty()) return std::string();
  // With user id 0 the url is fetched as given and is not joined to the avatar host.
  if (user_id == 0) return url;
  // A face path of the avatar host; without a leading "/" the text would run
  // into the host name ("@other.host/..." would even change the host).
  if (url[0] != '/') return s.avatar_host + "/" + url;
  // Path "/a/b.png" gives host + "/a/b.png"; a path without the slash, such as "a.png", gives host
  // + "/a.png".
  return s.avatar_host + url;
}

std::string JoinRequestUrl(const std::string& url, const std::string& tail, const std::string& query) {
  std::string out = url + tail;
  // An empty query adds no "?": "U" with tail "/x" and query "q=1" give "U/x?q=1".
  if (!query.empty()) out += "?" + query;
  return out;
}

}  // namespace findwell
