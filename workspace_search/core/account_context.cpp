/*
 * Reads the login-information and group-chat-list answers into GroupInfo and GroupChatInfo records
 * and keeps them, with the seeded ids and cookie, in one mutex-guarded process-wide context. The
 * Apply functions parse outside the lock and merge under it, so an unparsable body leaves every
 * member as it was. ApplyRoundTables also fills index_, a map from lower-cased search keys to
 * copies of chats. FindGroupChats scans that map by substring and resolves each hit by tid to the
 * stored entry.
 */
#include "core/account_context.h"

#include "core/json_read.h"

namespace findwell {

std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

LoginInfoAnswer ParseLoginInfo(const std::string& body) {
  LoginInfoAnswer answer;
  // answer.parsed is ReadDataList's result; the lambda turns each element it receives into a
  // GroupInfo, appended in the order received.
  answer.parsed = ReadDataList(body, "groups", [&answer](const Json::Value& e) {
    GroupInfo g;
    g.group_id = ReadInt64(Member(e, "gid"));
    g.avatar_url = SmallPictureUrl(ReadText(Member(e, "avatar")));
    g.gp_name = ReadText(Member(e, "gp_name"));
    // Only the number 1 marks the current group; any other value counts as not current.
    g.is_current = ReadInt64(Member(e, "is_current")) == 1;
    answer.groups.push_back(std::move(g));
  });
  return answer;
}

RoundTablesAnswer ParseRoundTables(const std::string& body) {
  RoundTablesAnswer answer;
  answer.parsed = ReadDataList(body, "list", [&answer](const Json::Value& e) {
    GroupChatInfo c;
    c.group_id = ReadInt64(Member(e, "gid"));
    c.cross_company = ReadInt64(Member(e, "cross_company")) == 1;
    c.tid = ReadText(Member(e, "tid"));
    c.face_url = SmallPictureUrl(ReadText(Member(e, "face_l")));
    c.name = ReadText(Member(e, "name"));
    c.name_py = ReadText(Member(e, "name_py"));
    answer.chats.push_back(std::move(c));
  });
  return answer;
}

void CAccountContext::Seed(int64_t group_id, int64_t user_id, const std::string& cookie) {
  std::lock_guard<std::mutex> lock(mutex_);
  current_group_id_ = group_id;
  user_id_ = user_id;
  cookie_ = cookie;
}

int64_t CAccountContext::CurrentGroupId() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return current_group_id_;
}

int64_t CAccountContext::UserId() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return user_id_;
}

std::string CAccountContext::Cookie() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return cookie_;
}

bool CAccountContext::ApplyLoginInfo(const std::string& body) {
  // Parsing happens before the lock is taken, and a failed parse returns before anything is
  // touched.
  LoginInfoAnswer answer = ParseLoginInfo(body);
  if (!answer.parsed) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  for (GroupInfo& g : answer.groups) {
    // With several groups marked current the last one wins; with none, the seeded group id stays.
    if (g.is_current) current_group_id_ = g.group_id;
    // The key is read from g before g is moved into the map.
    const int64_t id = g.group_id;
    groups_[id] = std::move(g);
  }
  return true;
}

bool CAccountContext::ApplyRoundTables(const std::string& body) {
  RoundTablesAnswer answer = ParseRoundTables(body);
  if (!answer.parsed) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  for (GroupChatInfo& c : answer.chats) {
    // Copied rather than moved because c is pushed into the index below; a later chat with the
    // same tid replaces this stored entry.
    group_chats_[c.tid] = c;
    index_[LowerAscii(c.name)].push_back(c);
    index_[LowerAscii(c.tid)].push_back(c);
    // Splits name_py on commas: "ab,c" gives "ab" (start 0, comma 2), then "c" (start 3, comma
    // taken as 4), then start 5 ends the loop. Empty parts from ",," or a trailing comma fail
    // comma > start and are skipped; an empty name_py adds nothing.
    size_t start = 0;
    while (start <= c.name_py.size()) {
      size_t comma = c.name_py.find(',', start);
      if (comma == std::string::npos) comma = c.name_py.size();
      if (comma > start) index_[LowerAscii(c.name_py.substr(start, comma - start))].push_back(c);
      start = comma + 1;
    }
  }
  return true;
}

GroupChatMap CAccountContext::FindGroupChats(const std::string& keyword) const {
  // The keyword is lowered with the same LowerAscii as the keys, so matching ignores case only for
  // A-Z.
  const std::string k = LowerAscii(keyword);
  GroupChatMap result;
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& entry : index_) {
    // Substring test; an empty k matches every key, since find("") returns 0.
    if (entry.first.find(k) == std::string::npos) continue;
    for (const GroupChatInfo& c : entry.second) {
      // The stored entry of a tid is its newest form; an older copy in the
      // index (a chat renamed by a later answer) only says that it matched.
      auto stored = group_chats_.find(c.tid);
      // Keying the result by tid leaves a chat once even when several of its keys match.
      result[c.tid] = stored != group_chats_.end() ? stored->second : c;
    }
  }
  return result;
}

std::string CAccountContext::GroupAvatarUrl(int64_t group_id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = groups_.find(group_id);
  return it == groups_.end() ? std::string() : it->second.avatar_url;
}

void CAccountContext::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  groups_.clear();
  group_chats_.clear();
  index_.clear();
}

CAccountContext& CAccountContext::Instance() {
  // Never destroyed: the host may call close_search_dlg during process exit.
  static CAccountContext* instance = new CAccountContext();
  return *instance;
}

}  // namespace findwell
