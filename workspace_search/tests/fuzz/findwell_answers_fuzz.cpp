// Every reader of the workspace service's answers (six categories, login
// information, group chats) on arbitrary bodies: nothing throws, and the
// records say what the body says (one per list element, fields from the
// element's keys, flags from their numbers, small pictures only).
//
// Input: the first byte picks the reader ('0'..'7' in the seeds), the rest is the body.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "core/account_context.h"
#include "core/face_cache.h"
#include "core/json_read.h"
#include "core/results.h"
#include "core/search_logic.h"
#include "fuzz_check.h"

using namespace findwell;

namespace {

// One fixed clock shared by the calendar and news readers and by the checks that recompute their
// time text, so both sides format against the same instant and an eight-hour offset; it is built
// once, on the first call.
const Clock& TestClock() {
  static const Clock clock = FixedOffsetClock(1715774400, 8 * 3600);
  return clock;
}

// The body read a second time, independently of the reader under test: whether it parsed, its
// "data" member, the list under the chosen key and "count" as ReadInt64 gives it.
struct Expected {
  bool parsed = false;
  Json::Value data;
  const Json::Value* list = nullptr;  // null unless an array
  int64_t count = 0;
};

// A body that fails to parse returns at once with parsed false, list null and count 0, so the
// reader must report an unparsed page with no rows.
Expected Reread(const std::string& body, const char* list_key) {
  Expected e;
  Json::Value root;
  e.parsed = ParseJson(body, root);
  if (!e.parsed) return e;
  e.data = Member(root, "data");
  const Json::Value& list = Member(e.data, list_key);
  if (list.isArray()) e.list = &list;
  e.count = ReadInt64(Member(e.data, "count"));
  return e;
}

// Zero when the list member is missing or not an array, and that is the row count each reader must
// match.
size_t Elements(const Expected& e) { return e.list ? e.list->size() : 0; }
// Valid only for i below Elements(e); callers index only rows of pages whose size was checked
// against Elements first.
const Json::Value& At(const Expected& e, size_t i) { return (*e.list)[static_cast<Json::ArrayIndex>(i)]; }
int64_t Int(const Json::Value& v, const char* key) { return ReadInt64(Member(v, key)); }
std::string Text(const Json::Value& v, const char* key) { return ReadText(Member(v, key)); }

// Small means the URL names neither a "_l.jpg" nor a "_l.png" picture; for example "x/a_l.png"
// fails, while "x/a_s.png" and an empty URL pass.
bool IsSmall(const std::string& url) {
  return url.find("_l.jpg") == std::string::npos && url.find("_l.png") == std::string::npos;
}

// With counted, total must be the body's count clamped into [0, INT32_MAX], so -5 gives 0 and 2^40
// gives INT32_MAX; otherwise total must equal the number of rows read.
template <class Page>
void CheckPageShape(const Page& page, const Expected& e, bool counted) {
  FUZZ_CHECK(page.parsed == e.parsed);
  FUZZ_CHECK(page.rows.size() == Elements(e));
  FUZZ_CHECK(page.total >= 0);
  if (counted) {
    const int64_t want = e.count < 0 ? 0 : e.count > INT32_MAX ? INT32_MAX : e.count;
    FUZZ_CHECK(page.total == want);
  } else {
    FUZZ_CHECK(static_cast<size_t>(page.total) == page.rows.size());
  }
}

void CheckReadersOfOneElement(const Json::Value& v) {
  // ReadInt64 agrees with the library where the library is exact.
  const int64_t n = ReadInt64(v);
  if (v.isInt64()) FUZZ_CHECK(n == v.asInt64());
  if (v.isBool()) FUZZ_CHECK(n == (v.asBool() ? 1 : 0));
  if (v.isNull() || v.isArray() || v.isObject()) FUZZ_CHECK(n == 0);
  // Text of a string keeps its byte length; arrays, objects and null read as empty text.
  const std::string t = ReadText(v);
  if (v.isString()) FUZZ_CHECK(t.size() == static_cast<size_t>(v.asString().size()));
  if (v.isArray() || v.isObject() || v.isNull()) FUZZ_CHECK(t.empty());
}

// A cache path from answer data stays a plain file under "face\": decimal
// ids and a tid of safe characters, nothing else.
void CheckFacePath(int64_t gid, int64_t uid, const std::string& tid) {
  const FaceCacheTarget t = FaceCachePath(gid, uid, tid);
  // An uncacheable target is accepted only when uid is not positive and the tid is non-empty but
  // rejected by IsSafeTid, and it must then carry no folder.
  if (!t.Cacheable()) {
    FUZZ_CHECK(uid <= 0 && !tid.empty() && !IsSafeTid(tid) && t.folder.empty());
    return;
  }
  FUZZ_CHECK(t.path.compare(0, 5, "face\\") == 0 && t.path.compare(0, t.folder.size(), t.folder) == 0);
  FUZZ_CHECK(t.path.size() > 4 && t.path.compare(t.path.size() - 4, 4, ".jpg") == 0);
  // Only ASCII letters, digits, '-', '_', '\\' and '.' may appear, which rules out drives, colons,
  // slashes and spaces; together with the ".." check, the path cannot leave the face folder.
  for (char c : t.path) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_' || c == '\\' || c == '.';
    FUZZ_CHECK(ok);
  }
  FUZZ_CHECK(t.path.find("..") == std::string::npos);
}

// Each case parses the body with one reader, rereads it, checks the page shape, then compares
// every row field by field with the list element at the same index.
void Run(int reader, const std::string& body) {
  switch (reader) {
    case 0: {
      const MemberPage page = ParseMemberAnswer(body);
      const Expected e = Reread(body, "list");
      CheckPageShape(page, e, false);
      for (size_t i = 0; i < page.rows.size(); ++i) {
        const MemberResult& r = page.rows[i];
        const Json::Value& v = At(e, i);
        FUZZ_CHECK(r.user_id == Int(v, "user_id") && r.group_id == Int(v, "gid"));
        FUZZ_CHECK(r.name == Text(v, "user_name"));
        FUZZ_CHECK(r.tid.empty() && !r.cross_company && IsSmall(r.face_url));
        // The cache path is checked with the element's own tid, even though the member row itself
        // keeps no tid.
        CheckFacePath(r.group_id, r.user_id, Text(v, "tid"));
        // Only the length is tied to "face_l": the row's URL must be exactly as long as that text
        // and still pass IsSmall.
        FUZZ_CHECK(r.face_url.size() == Text(v, "face_l").size());
      }
      // The listing: a header above non-empty parts only, contacts in order.
      const auto listing = BuildContactListing(page, {});
      // Without group chats the listing is empty for an empty page and otherwise one header plus
      // one line per row, for example 3 rows give 4 lines.
      FUZZ_CHECK(listing.size() == (page.rows.empty() ? 0 : page.rows.size() + 1));
      break;
    }
    case 1: {
      const TaskPage page = ParseTaskAnswer(body);
      const Expected e = Reread(body, "list");
      CheckPageShape(page, e, true);
      for (size_t i = 0; i < page.rows.size(); ++i) {
        const TaskResult& r = page.rows[i];
        const Json::Value& v = At(e, i);
        FUZZ_CHECK(r.gid == Int(v, "gid") && r.manage_uid == Int(v, "manage_uid") && r.sch_id == Int(v, "sch_id"));
        // Numbers wider than int go through ClampToInt, so the reader must saturate these fields
        // instead of wrapping them.
        FUZZ_CHECK(r.status == ClampToInt(Int(v, "status")) && r.level == ClampToInt(Int(v, "level")));
        FUZZ_CHECK(r.scd_type == ClampToInt(Int(v, "scd_type")));
        FUZZ_CHECK(r.subject == Text(v, "subject") && r.manage_username == Text(v, "manage_username"));
        FUZZ_CHECK(r.display_time == Text(v, "display_time") && r.time_used == Text(v, "time_used"));
        CheckReadersOfOneElement(Member(v, "status"));
      }
      break;
    }
    case 2: {
      const CalendarPage page = ParseCalendarAnswer(body, TestClock());
      const Expected e = Reread(body, "list");
      CheckPageShape(page, e, true);
      for (size_t i = 0; i < page.rows.size(); ++i) {
        const CalendarResult& r = page.rows[i];
        const Json::Value& v = At(e, i);
        FUZZ_CHECK(r.gid == Int(v, "gid") && r.user_id == Int(v, "user_id") && r.cal_id == Int(v, "cal_id"));
        // multi holds only for a value that reads as exactly 1, which includes true, since
        // ReadInt64 maps booleans to 1 and 0.
        FUZZ_CHECK(r.start_time == Int(v, "start_time") && r.multi == (Int(v, "multi") == 1));
        FUZZ_CHECK(r.content == Text(v, "content") && r.subject == Text(v, "subject"));
        // The time shown is update_time when it is non-zero and start_time otherwise; its text
        // must be non-empty.
        const int64_t shown = Int(v, "update_time") != 0 ? Int(v, "update_time") : r.start_time;
        FUZZ_CHECK(r.time_text == FormatRelativeTime(shown, TestClock()) && !r.time_text.empty());
      }
      break;
    }
    case 3: {
      const NotePage page = ParseNoteAnswer(body);
      const Expected e = Reread(body, "list");
      CheckPageShape(page, e, true);
      for (size_t i = 0; i < page.rows.size(); ++i) FUZZ_CHECK(page.rows[i] == Text(At(e, i), "title"));
      break;
    }
    case 4: {
      const NewsPage page = ParseNewsAnswer(body, TestClock());
      const Expected e = Reread(body, "list");
      CheckPageShape(page, e, true);
      for (size_t i = 0; i < page.rows.size(); ++i) {
        const NewsResult& r = page.rows[i];
        const Json::Value& v = At(e, i);
        FUZZ_CHECK(r.gid == Int(v, "gid") && r.user_id == Int(v, "user_id") && r.news_id == Int(v, "news_id"));
        FUZZ_CHECK(r.subject == Text(v, "subject") && r.user_name == Text(v, "user_name"));
        // News shows reply_time when it is non-zero and post_time otherwise.
        const int64_t shown = Int(v, "reply_time") != 0 ? Int(v, "reply_time") : Int(v, "post_time");
        FUZZ_CHECK(r.time_text == FormatRelativeTime(shown, TestClock()));
      }
      break;
    }
    case 5: {
      const FilePage page = ParseFileAnswer(body);
      const Expected e = Reread(body, "list");
      CheckPageShape(page, e, true);
      for (size_t i = 0; i < page.rows.size(); ++i) {
        const FileResult& r = page.rows[i];
        const Json::Value& v = At(e, i);
        FUZZ_CHECK(r.gid == Int(v, "gid") && r.uid == Int(v, "uid") && r.grid == Int(v, "grid"));
        // A folder is any element whose "fc" reads as 0, which includes null, arrays and objects.
        FUZZ_CHECK(r.size == Int(v, "s") && r.folder == (Int(v, "fc") == 0));
        FUZZ_CHECK(r.fid == Text(v, "fid") && r.pid == Text(v, "pid") && r.ico == Text(v, "ico"));
        FUZZ_CHECK(r.name == Text(v, "n") && r.user_name == Text(v, "un") && r.time_text == Text(v, "t"));
        CheckReadersOfOneElement(Member(v, "s"));
      }
      break;
    }
    case 6: {
      const LoginInfoAnswer answer = ParseLoginInfo(body);
      const Expected e = Reread(body, "groups");
      FUZZ_CHECK(answer.parsed == e.parsed && answer.groups.size() == Elements(e));
      CAccountContext ctx;
      // The seeded current group -77 must survive unless the answer marks a group as current.
      ctx.Seed(-77, 5, "c");
      FUZZ_CHECK(ctx.ApplyLoginInfo(body) == e.parsed);
      // Mirrors the context's choice: with no current group the seed stays, and when several are
      // marked, the last one in the list wins.
      int64_t current = -77;
      std::set<int64_t> ids;
      for (size_t i = 0; i < answer.groups.size(); ++i) {
        const GroupInfo& g = answer.groups[i];
        const Json::Value& v = At(e, i);
        FUZZ_CHECK(g.group_id == Int(v, "gid") && g.is_current == (Int(v, "is_current") == 1));
        FUZZ_CHECK(g.gp_name == Text(v, "gp_name") && IsSmall(g.avatar_url));
        if (g.is_current) current = g.group_id;
        ids.insert(g.group_id);
      }
      FUZZ_CHECK(ctx.CurrentGroupId() == current);
      for (int64_t id : ids) FUZZ_CHECK(IsSmall(ctx.GroupAvatarUrl(id)));
      break;
    }
    default: {
      const RoundTablesAnswer answer = ParseRoundTables(body);
      const Expected e = Reread(body, "list");
      FUZZ_CHECK(answer.parsed == e.parsed && answer.chats.size() == Elements(e));
      CAccountContext ctx;
      FUZZ_CHECK(ctx.ApplyRoundTables(body) == e.parsed);
      // Duplicate tids collapse into one stored chat, so the store's size is the number of
      // distinct tids.
      std::set<std::string> tids;
      for (size_t i = 0; i < answer.chats.size(); ++i) {
        const GroupChatInfo& c = answer.chats[i];
        const Json::Value& v = At(e, i);
        FUZZ_CHECK(c.tid == Text(v, "tid") && c.name == Text(v, "name") && c.name_py == Text(v, "name_py"));
        FUZZ_CHECK(c.group_id == Int(v, "gid") && c.cross_company == (Int(v, "cross_company") == 1));
        FUZZ_CHECK(IsSmall(c.face_url));
        tids.insert(c.tid);
        // uid 0, so the cache path comes from the tid alone.
        CheckFacePath(c.group_id, 0, c.tid);
      }
      // An empty query lists every stored chat.
      const GroupChatMap stored = ctx.FindGroupChats("");
      FUZZ_CHECK(stored.size() == tids.size());
      for (const auto& [tid, chat] : stored) {
        FUZZ_CHECK(tid == chat.tid);
        // Every chat is found by its own name and by its tid.
        FUZZ_CHECK(ctx.FindGroupChats(chat.name).count(tid) == 1);
        FUZZ_CHECK(ctx.FindGroupChats(chat.tid).count(tid) == 1);
        // A search answers stored chats only.
        for (const auto& [found_tid, found] : ctx.FindGroupChats(LowerAscii(chat.name))) {
          FUZZ_CHECK(stored.count(found_tid) == 1 && found.tid == found_tid);
        }
      }
      const auto listing = BuildContactListing(MemberPage(), stored);
      FUZZ_CHECK(listing.size() == (stored.empty() ? 0 : stored.size() + 1));
      break;
    }
  }
}

}  // namespace

// Empty input is skipped. The first byte modulo 8 picks the reader, and since '0' is 48, the seed
// bytes '0' through '7' map to 0 through 7; 7 reaches the default case.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int reader = data[0] % 8;
  const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  Run(reader, body);
  return 0;
}
