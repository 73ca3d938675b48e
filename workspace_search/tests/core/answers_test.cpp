// Service answers read into result records: each category, the two account
// answers, the group-chat search and the contact listing.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/account_context.h"
#include "core/results.h"
#include "core/search_logic.h"

namespace findwell {
namespace {

// 2024-05-15 12:00:00 UTC, read in UTC+8 (20:00 local).
constexpr int64_t kNow = 1715774400;
// Every time text in this file is worked out against this one fixed instant and a fixed UTC+8
// offset, so the expectations hold whatever the machine's clock or zone.
const Clock kClock = FixedOffsetClock(kNow, 8 * 3600);

// One table of malformed bodies runs through every category reader. Only a body that is not JSON
// at all clears parsed; any JSON document counts as parsed even when it has no usable data. The
// task total follows data.count as a clamped number: the string "7" gives 7, a negative count
// gives 0, a count beyond int gives 2147483647, and an array gives 0.
TEST(CategoryAnswers, ShapesThatGiveNoRows) {
  struct Row {
    const char* name;
    std::string body;
    bool parsed;
    int total;
  };
  const Row rows[] = {
      {"not json", "<html>oops</html>", false, 0},
      {"empty body", "", false, 0},
      {"no data", "{}", true, 0},
      {"data not an object", "{\"data\":[1,2]}", true, 0},
      {"list missing", "{\"data\":{\"count\":45}}", true, 45},
      {"list is an object", "{\"data\":{\"count\":3,\"list\":{\"0\":{}}}}", true, 3},
      {"list is a string", "{\"data\":{\"count\":\"7\",\"list\":\"x\"}}", true, 7},
      {"negative count", "{\"data\":{\"count\":-5,\"list\":[]}}", true, 0},
      {"count beyond int", "{\"data\":{\"count\":99999999999,\"list\":[]}}", true, 2147483647},
      {"count is an array", "{\"data\":{\"count\":[1],\"list\":[]}}", true, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The task reader stands in for the other categories when checking parsed and total; the other
    // readers are checked only for producing no rows.
    const TaskPage tasks = ParseTaskAnswer(row.body);
    EXPECT_EQ(tasks.parsed, row.parsed);
    EXPECT_EQ(tasks.total, row.total);
    EXPECT_TRUE(tasks.rows.empty());
    EXPECT_TRUE(ParseCalendarAnswer(row.body, kClock).rows.empty());
    EXPECT_TRUE(ParseNoteAnswer(row.body).rows.empty());
    EXPECT_TRUE(ParseNewsAnswer(row.body, kClock).rows.empty());
    EXPECT_TRUE(ParseFileAnswer(row.body).rows.empty());
    const MemberPage members = ParseMemberAnswer(row.body);
    EXPECT_EQ(members.parsed, row.parsed);
    EXPECT_EQ(members.total, 0);  // contacts never read data.count
  }
}

// The count arrives as the string "45" and still reads as 45. The bare element 7 still yields a
// record, filled with defaults. The third element holds a status above int range and a numeric
// subject, to check clamping and number-to-text reading.
TEST(CategoryAnswers, TasksReadEveryField) {
  const TaskPage page = ParseTaskAnswer(R"({"data":{"count":"45","list":[
    {"gid":12,"manage_uid":"5","sch_id":300,"status":1,"level":-8,"scd_type":1,
     "subject":"Report 报告","manage_username":"李雷","display_time":"05-16","time_used":"2h"},
    7,
    {"status":4294967297,"subject":12}]}})");
  ASSERT_TRUE(page.parsed);
  EXPECT_EQ(page.total, 45);
  ASSERT_EQ(page.rows.size(), 3u);  // one record per element, whatever its shape
  const TaskResult& t = page.rows[0];
  EXPECT_EQ(t.gid, 12);
  EXPECT_EQ(t.manage_uid, 5);
  EXPECT_EQ(t.sch_id, 300);
  EXPECT_EQ(t.status, 1);
  EXPECT_EQ(t.level, -8);
  EXPECT_EQ(t.scd_type, 1);
  EXPECT_EQ(t.subject, "Report 报告");
  EXPECT_EQ(t.manage_username, "李雷");
  EXPECT_EQ(t.display_time, "05-16");
  EXPECT_EQ(t.time_used, "2h");
  // The non-object element 7 gives a record with empty text and zero ids instead of being skipped.
  EXPECT_EQ(page.rows[1].subject, "");
  EXPECT_EQ(page.rows[1].gid, 0);
  EXPECT_EQ(page.rows[2].status, 2147483647);  // saturated, not wrapped to 1
  // A numeric subject is read as its decimal text.
  EXPECT_EQ(page.rows[2].subject, "12");
}

// The time text comes from update_time when it is non-zero, and from start_time otherwise. Against
// kNow, 1715774400 - 1715774340 = 60 gives one minute ago, and 1715774400 - 1715774390 = 10 gives
// ten seconds ago. With both missing the time is 0, which is 08:00 on 1970-01-01 in UTC+8, an
// earlier year, so the full date shows. multi is true for 1 and for "1", and false for 2 or when
// it is missing.
TEST(CategoryAnswers, CalendarTimeTextAndMulti) {
  struct Row {
    const char* name;
    std::string element;
    std::string time_text;
    bool multi;
  };
  const Row rows[] = {
      {"update time wins", R"({"start_time":1715760000,"update_time":1715774340,"multi":1})", "1分钟前", true},
      {"start time when update is 0", R"({"start_time":1715774390,"update_time":0,"multi":2})", "10秒前", false},
      {"both missing: 1970 in an earlier year", R"({"multi":"1"})", "1970-01-01 08:00", true},
      {"future start", R"({"start_time":1715860800})", "05-16 20:00", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each element is wrapped in a one-element list so that only the element's own fields vary.
    const CalendarPage page =
        ParseCalendarAnswer("{\"data\":{\"count\":1,\"list\":[" + row.element + "]}}", kClock);
    ASSERT_EQ(page.rows.size(), 1u);
    EXPECT_EQ(page.rows[0].time_text, row.time_text);
    EXPECT_EQ(page.rows[0].multi, row.multi);
  }
  // A start_time of 6 is stored as given; only the derived time text is formatted.
  const CalendarPage full = ParseCalendarAnswer(R"({"data":{"count":1,"list":[
    {"gid":3,"user_id":4,"cal_id":5,"start_time":6,"content":"周会","subject":"韩梅梅"}]}})", kClock);
  ASSERT_EQ(full.rows.size(), 1u);
  EXPECT_EQ(full.rows[0].gid, 3);
  EXPECT_EQ(full.rows[0].user_id, 4);
  EXPECT_EQ(full.rows[0].cal_id, 5);
  EXPECT_EQ(full.rows[0].start_time, 6);
  EXPECT_EQ(full.rows[0].content, "周会");
  EXPECT_EQ(full.rows[0].subject, "韩梅梅");
}

TEST(CategoryAnswers, NotesNewsAndFiles) {
  // Note rows are just the titles; a null title becomes an empty string, not a skipped row.
  const NotePage notes = ParseNoteAnswer(R"({"data":{"count":2,"list":[{"title":"a"},{"title":null}]}})");
  EXPECT_EQ(notes.total, 2);
  EXPECT_EQ(notes.rows, (std::vector<std::string>{"a", ""}));

  // News follows the calendar rule, with reply_time taking precedence when non-zero. 400 seconds
  // before kNow shows as six whole minutes. A reply one second before kNow shows the "just now"
  // text.
  const NewsPage news = ParseNewsAnswer(R"({"data":{"count":1,"list":[
    {"gid":1,"user_id":2,"news_id":3,"post_time":1715774000,"reply_time":0,"subject":"s","user_name":"u"},
    {"post_time":1715774000,"reply_time":1715774399}]}})", kClock);
  ASSERT_EQ(news.rows.size(), 2u);
  EXPECT_EQ(news.rows[0].time_text, "6分钟前");
  EXPECT_EQ(news.rows[0].news_id, 3);
  EXPECT_EQ(news.rows[0].user_name, "u");
  EXPECT_EQ(news.rows[1].time_text, "刚刚");

  // A size given as the text "1024" reads as the number 1024. An fc of 0 marks a folder, while 1
  // and "2" do not. t is kept as the service's own text and is not reformatted.
  const FilePage files = ParseFileAnswer(R"({"data":{"count":45,"list":[
    {"gid":1,"uid":2,"grid":3,"s":"1024","fc":1,"ico":"JPG","fid":"f1","pid":"0","n":"a.jpg","un":"u","t":"昨天"},
    {"fc":0,"fid":77,"pid":0},
    {"fc":"2"}]}})");
  EXPECT_EQ(files.total, 45);
  ASSERT_EQ(files.rows.size(), 3u);
  EXPECT_EQ(files.rows[0].size, 1024);
  EXPECT_FALSE(files.rows[0].folder);
  EXPECT_EQ(files.rows[0].ico, "JPG");
  EXPECT_EQ(files.rows[0].time_text, "昨天");
  EXPECT_EQ(files.rows[0].grid, 3);
  EXPECT_TRUE(files.rows[1].folder);
  EXPECT_EQ(files.rows[1].fid, "77");  // numbers read as their decimal text
  EXPECT_EQ(files.rows[1].pid, "0");
  EXPECT_FALSE(files.rows[2].folder);
}

// A contact page's total is the number of list elements, 2 here, not data.count. Each face_l
// address is rewritten to its small-picture form. A user_id given as the string "6" reads as 6.
TEST(CategoryAnswers, ContactsCountTheirElementsAndUseSmallFaces) {
  const MemberPage page = ParseMemberAnswer(R"({"data":{"count":99,"list":[
    {"user_id":5,"gid":12,"user_name":"Lily 李","face_l":"/face/12/5_l.jpg","is_forbid":1},
    {"user_id":"6","gid":0,"face_l":"/f_l.png"}]}})");
  EXPECT_EQ(page.total, 2);
  ASSERT_EQ(page.rows.size(), 2u);
  EXPECT_EQ(page.rows[0].name, "Lily 李");
  EXPECT_EQ(page.rows[0].face_url, "/face/12/5_s.jpg");
  EXPECT_EQ(page.rows[0].tid, "");
  // Rows read from a contact answer carry no tid and are never cross-company.
  EXPECT_FALSE(page.rows[0].cross_company);
  EXPECT_EQ(page.rows[1].user_id, 6);
  EXPECT_EQ(page.rows[1].face_url, "/f_s.png");
}

// This round-tables answer has three entries, and the third repeats tid T2. The gid is given once
// as text, name_py holds comma-separated spellings (one with empty pieces), and cross_company
// appears with the values 1 and 2.
const char kRoundTables[] = R"({"data":{"list":[
  {"gid":12,"tid":"T2","name":"Dev Team","name_py":"devteam,dt","face_l":"/c/2_l.png","cross_company":1},
  {"gid":"13","tid":"T1","name":"运营","name_py":",yunying,,","face_l":"/c/1_l.jpg","cross_company":2},
  {"gid":12,"tid":"T2","name":"Dev Team","name_py":"devteam,dt","face_l":"/c/2_l.png","cross_company":1}]}})";

// A keyword finds a chat when it appears, case-insensitively, in the chat's name, its tid or any
// single spelling. Results come back in ascending tid order, not answer order. For example, "t"
// finds T1 only through its tid "T1", and "dt" finds T2 through its second spelling.
TEST(AccountContext, GroupChatsAreFoundByNameTidAndSpelling) {
  CAccountContext ctx;
  // Applying the answer returns true once the body parses as JSON.
  ASSERT_TRUE(ctx.ApplyRoundTables(kRoundTables));
  EXPECT_EQ(ctx.FindGroupChats("").size(), 2u);  // the repeated tid is stored once
  struct Row {
    const char* keyword;
    std::vector<std::string> tids;
  };
  const Row rows[] = {
      {"team", {"T2"}}, {"DEV", {"T2"}}, {"dt", {"T2"}},     {"t", {"T1", "T2"}},
      {"运", {"T1"}},   {"YUN", {"T1"}}, {"", {"T1", "T2"}}, {"nothing", {}},
      {"devteam,dt", {}},  // spellings are separate keys
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.keyword);
    std::vector<std::string> tids;
    // Each returned key must equal the tid stored in its record.
    for (const auto& [tid, chat] : ctx.FindGroupChats(row.keyword)) {
      EXPECT_EQ(tid, chat.tid);
      tids.push_back(tid);
    }
    EXPECT_EQ(tids, row.tids);
  }
  const GroupChatMap dev = ctx.FindGroupChats("dev");
  ASSERT_EQ(dev.count("T2"), 1u);
  // The gid 12 is kept as the chat's group id.
  EXPECT_EQ(dev.at("T2").group_id, 12);
  EXPECT_TRUE(dev.at("T2").cross_company);
  // The chat's face_l is stored already rewritten to the small picture.
  EXPECT_EQ(dev.at("T2").face_url, "/c/2_s.png");
  EXPECT_FALSE(ctx.FindGroupChats("yunying").at("T1").cross_company);

  // Clear empties the chat table, so even the empty keyword, which matches everything, finds
  // nothing.
  ctx.Clear();
  EXPECT_TRUE(ctx.FindGroupChats("").empty());
}

// A later answer replaces the stored record for the same tid. The earlier name still finds the
// chat, but the record returned is the newest one.
TEST(AccountContext, RenamedChatIsAnsweredInItsNewestForm) {
  CAccountContext ctx;
  ASSERT_TRUE(ctx.ApplyRoundTables(R"({"data":{"list":[{"tid":"T9","name":"old"}]}})"));
  ASSERT_TRUE(ctx.ApplyRoundTables(R"({"data":{"list":[{"tid":"T9","name":"new"}]}})"));
  EXPECT_EQ(ctx.FindGroupChats("old").at("T9").name, "new");
}

// Seed sets the current group, the user id and the cookie before any answer arrives. A body that
// is not JSON makes ApplyLoginInfo return false and leaves the seeded group current.
TEST(AccountContext, LoginInfoSetsGroupsAndTheLastCurrentGroup) {
  CAccountContext ctx;
  ctx.Seed(1, 5, "sid=abc");
  EXPECT_FALSE(ctx.ApplyLoginInfo("not json"));
  EXPECT_EQ(ctx.CurrentGroupId(), 1);
  // is_current counts as set for 1 and for "1", but not for 2. Group 10 appears twice, and its
  // second entry replaces the first one's avatar.
  ASSERT_TRUE(ctx.ApplyLoginInfo(R"({"data":{"groups":[
    {"gid":10,"gp_name":"A","avatar":"/a_l.jpg","is_current":1},
    {"gid":"20","gp_name":"B","avatar":"/b_l.png","is_current":"1"},
    {"gid":30,"gp_name":"C","is_current":2},
    {"gid":10,"gp_name":"A2","avatar":"/a2_l.jpg","is_current":0}]}})"));
  EXPECT_EQ(ctx.CurrentGroupId(), 20);  // the later group marked current wins
  EXPECT_EQ(ctx.UserId(), 5);
  EXPECT_EQ(ctx.Cookie(), "sid=abc");
  EXPECT_EQ(ctx.GroupAvatarUrl(10), "/a2_s.jpg");  // replaced by the later entry
  EXPECT_EQ(ctx.GroupAvatarUrl(20), "/b_s.png");
  // A group that no answer mentioned has no avatar.
  EXPECT_EQ(ctx.GroupAvatarUrl(99), "");

  // No groups at all: the seeded group stays current.
  CAccountContext other;
  other.Seed(7, 8, "");
  // groups is not an array here, yet the body is JSON, so the call succeeds and changes nothing.
  EXPECT_TRUE(other.ApplyLoginInfo(R"({"data":{"groups":"none"}})"));
  EXPECT_EQ(other.CurrentGroupId(), 7);
  EXPECT_EQ(other.GroupAvatarUrl(7), "");

  // Clear drops the group avatars but keeps what Seed and the login answer set.
  ctx.Clear();
  EXPECT_EQ(ctx.GroupAvatarUrl(20), "");
  EXPECT_EQ(ctx.CurrentGroupId(), 20);  // ids and cookie stay until the next Seed
  EXPECT_EQ(ctx.Cookie(), "sid=abc");
}

// A host thread calls Clear in a loop while this thread keeps refilling and reading. Any read may
// land before or after a Clear, so the test checks only that every chat returned is whole and one
// of the two known tids.
TEST(AccountContext, ClearFromAnotherThreadWhileTheDialogReads) {
  // close_search_dlg empties the tables on the host's thread while the dialog
  // thread may be answering a contact search.
  CAccountContext ctx;
  ctx.Seed(1, 2, "c");
  std::atomic<bool> done{false};
  std::thread host([&] {
    while (!done.load()) ctx.Clear();
  });
  for (int i = 0; i < 300; ++i) {
    ASSERT_TRUE(ctx.ApplyRoundTables(kRoundTables));
    ASSERT_TRUE(ctx.ApplyLoginInfo(R"({"data":{"groups":[{"gid":10,"is_current":1}]}})"));
    for (const auto& [tid, chat] : ctx.FindGroupChats("t")) {
      EXPECT_EQ(tid, chat.tid);
      EXPECT_TRUE(tid == "T1" || tid == "T2");
    }
    const std::string avatar = ctx.GroupAvatarUrl(10);
    // The login answer gives group 10 no avatar, so the avatar stays empty whether or not a Clear
    // got in between.
    EXPECT_TRUE(avatar.empty());
  }
  done = true;
  host.join();
  // Clear keeps the ids, so the last login answer's current group survives the host thread's
  // Clears.
  EXPECT_EQ(ctx.CurrentGroupId(), 10);
}

// The listing puts the contacts under a header first, then the chats under a second header. Each
// header appears only when its part has entries, so two empty inputs give an empty listing.
TEST(ContactListing, HeadersOnlyAboveWhatIsThere) {
  CAccountContext ctx;
  ASSERT_TRUE(ctx.ApplyRoundTables(kRoundTables));
  const MemberPage two = ParseMemberAnswer(R"({"data":{"list":[{"user_id":5,"user_name":"a"},{"user_id":6}]}})");
  const MemberPage none = ParseMemberAnswer(R"({"data":{"list":[]}})");
  struct Row {
    const char* name;
    // Each row refers to the pages two or none, which outlive the loop.
    const MemberPage& contacts;
    GroupChatMap chats;
    std::vector<std::string> shape;  // "H:<text>" for headers, else the user id or tid
  };
  const Row rows[] = {
      {"contacts and chats", two, ctx.FindGroupChats("dev"), {"H:成员", "5", "6", "H:群聊", "T2"}},
      {"contacts only", two, {}, {"H:成员", "5", "6"}},
      {"chats only", none, ctx.FindGroupChats("t"), {"H:群聊", "T1", "T2"}},
      {"nothing", none, {}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> shape;
    for (const ContactListEntry& e : BuildContactListing(row.contacts, row.chats)) {
      // Chat entries carry a user_id of 0, so anything without a positive user id is recorded by
      // its tid.
      if (e.is_header) shape.push_back("H:" + e.header_text);
      else if (e.member.user_id > 0) shape.push_back(std::to_string(e.member.user_id));
      else shape.push_back(e.member.tid);
    }
    EXPECT_EQ(shape, row.shape);
  }
  // One chat yields a header plus one entry. That entry copies the chat's group id, name and
  // cross-company flag, with user_id left at 0.
  const auto chat = BuildContactListing(none, ctx.FindGroupChats("dev"));
  ASSERT_EQ(chat.size(), 2u);
  EXPECT_EQ(chat[1].member.user_id, 0);
  EXPECT_EQ(chat[1].member.group_id, 12);
  EXPECT_EQ(chat[1].member.name, "Dev Team");
  EXPECT_TRUE(chat[1].member.cross_company);
}

}  // namespace
}  // namespace findwell
