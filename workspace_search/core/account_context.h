#pragma once
// Who is searching: current group, user, cookie, and what the two start-up
// answers tell about the user's groups and group chats. One instance lives for
// the process; every member function locks, so Clear may come from the host's
// thread while the dialog thread reads.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace findwell {

struct GroupInfo {
  int64_t group_id = 0;
  std::string gp_name;
  std::string avatar_url;  // small picture
  bool is_current = false;
};

struct GroupChatInfo {
  int64_t group_id = 0;
  std::string tid;
  std::string name;
  std::string name_py;   // comma-separated spellings
  std::string face_url;  // small picture
  bool cross_company = false;
};

using GroupChatMap = std::map<std::string, GroupChatInfo>;  // by tid

// The login-information answer read: data.groups in order.
struct LoginInfoAnswer {
  bool parsed = false;
  std::vector<GroupInfo> groups;
};
// The group-chat list answer read: data.list in order (duplicates kept).
struct RoundTablesAnswer {
  bool parsed = false;
  std::vector<GroupChatInfo> chats;
};

LoginInfoAnswer ParseLoginInfo(const std::string& body);
RoundTablesAnswer ParseRoundTables(const std::string& body);

// ASCII A-Z lower-cased; every other byte unchanged.
std::string LowerAscii(std::string s);

class CAccountContext {
 public:
  // Stores the three values handed to show_search_dlg.
  void Seed(int64_t group_id, int64_t user_id, const std::string& cookie);

  int64_t CurrentGroupId() const;
  int64_t UserId() const;
  std::string Cookie() const;

  // Stores every group (a later entry of a gid replaces an earlier one); the
  // last group marked current becomes the current group. Returns whether the
  // body parsed (an unparsable body changes nothing).
  bool ApplyLoginInfo(const std::string& body);
  // Stores every group chat under its tid and indexes it under its lower-cased
  // name, tid and each non-empty name_py part. Returns whether the body parsed.
  bool ApplyRoundTables(const std::string& body);

  // The group chats whose index key contains the lower-cased keyword (every
  // chat for an empty keyword), one per tid, ordered by tid.
  GroupChatMap FindGroupChats(const std::string& keyword) const;

  // The small avatar address of a group, "" when the group is unknown.
  std::string GroupAvatarUrl(int64_t group_id) const;

  // Empties groups, group chats and the index; ids and cookie stay.
  void Clear();

  // The process-wide instance.
  static CAccountContext& Instance();

 private:
  mutable std::mutex mutex_;
  int64_t current_group_id_ = 0;
  int64_t user_id_ = 0;
  std::string cookie_;
  std::map<int64_t, GroupInfo> groups_;
  GroupChatMap group_chats_;
  std::map<std::string, std::vector<GroupChatInfo>> index_;
};

}  // namespace findwell
