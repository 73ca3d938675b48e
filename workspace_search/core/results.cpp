/*
 * Turns each workspace search answer into a typed page of rows. ReadPage drives ReadDataList over
 * data.list and builds one row per element with the given maker. It records whether the body
 * parsed and, when asked, the clamped data.count. The Int and Text helpers read element fields
 * leniently, so a missing field gives 0 or "". Calendar and news rows also format a relative time
 * with the caller's Clock.
 */
#include "core/results.h"

#include <climits>

#include "core/json_read.h"

namespace findwell {
namespace {

int ClampCount(int64_t v) {
  // A negative count reads as no results; counts above INT_MAX are capped.
  if (v < 0) return 0;
  if (v > INT_MAX) return INT_MAX;
  return static_cast<int>(v);
}

template <class Row, class Make>
AnswerPage<Row> ReadPage(const std::string& body, bool read_count, Make make) {
  AnswerPage<Row> page;
  int64_t count = 0;
  // When the body does not parse, rows stay empty, parsed is false and count stays 0.
  page.parsed = ReadDataList(body, "list", [&](const Json::Value& e) { page.rows.push_back(make(e)); }, &count);
  if (read_count) page.total = ClampCount(count);
  return page;
}

int64_t Int(const Json::Value& e, const char* key) { return ReadInt64(Member(e, key)); }
std::string Text(const Json::Value& e, const char* key) { return ReadText(Member(e, key)); }

}  // namespace

int ClampToInt(int64_t v) {
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

MemberPage ParseMemberAnswer(const std::string& body) {
  MemberPage page = ReadPage<MemberResult>(body, false, [](const Json::Value& e) {
    MemberResult r;
    r.user_id = Int(e, "user_id");
    r.group_id = Int(e, "gid");
    r.name = Text(e, "user_name");
    r.face_url = SmallPictureUrl(Text(e, "face_l"));
    return r;
  });
  // Member answers ignore data.count; the total is the number of rows read.
  page.total = ClampToInt(static_cast<int64_t>(page.rows.size()));
  return page;
}

TaskPage ParseTaskAnswer(const std::string& body) {
  return ReadPage<TaskResult>(body, true, [](const Json::Value& e) {
    TaskResult r;
    r.gid = Int(e, "gid");
    r.manage_uid = Int(e, "manage_uid");
    r.sch_id = Int(e, "sch_id");
    // Clamping narrows the int64 fields to int without wrapping; a field of 2^40 becomes INT_MAX.
    r.status = ClampToInt(Int(e, "status"));
    r.level = ClampToInt(Int(e, "level"));
    r.scd_type = ClampToInt(Int(e, "scd_type"));
    r.subject = Text(e, "subject");
    r.manage_username = Text(e, "manage_username");
    r.display_time = Text(e, "display_time");
    r.time_used = Text(e, "time_used");
    return r;
  });
}

CalendarPage ParseCalendarAnswer(const std::string& body, const Clock& clock) {
  return ReadPage<CalendarResult>(body, true, [&clock](const Json::Value& e) {
    CalendarResult r;
    r.gid = Int(e, "gid");
    r.user_id = Int(e, "user_id");
    r.cal_id = Int(e, "cal_id");
    r.start_time = Int(e, "start_time");
    const int64_t update_time = Int(e, "update_time");
    // Only exactly 1 sets multi; 2, or a text that reads as another number, does not.
    r.multi = Int(e, "multi") == 1;
    r.content = Text(e, "content");
    r.subject = Text(e, "subject");
    // An update_time of 0, which includes a missing field, falls back to start_time.
    r.time_text = FormatRelativeTime(update_time != 0 ? update_time : r.start_time, clock);
    return r;
  });
}

NotePage ParseNoteAnswer(const std::string& body) {
  return ReadPage<std::string>(body, true, [](const Json::Value& e) { return Text(e, "title"); });
}

NewsPage ParseNewsAnswer(const std::string& body, const Clock& clock) {
  return ReadPage<NewsResult>(body, true, [&clock](const Json::Value& e) {
    NewsResult r;
    r.gid = Int(e, "gid");
    r.user_id = Int(e, "user_id");
    r.news_id = Int(e, "news_id");
    const int64_t post_time = Int(e, "post_time");
    const int64_t reply_time = Int(e, "reply_time");
    r.subject = Text(e, "subject");
    r.user_name = Text(e, "user_name");
    // A zero reply_time falls back to post_time.
    r.time_text = FormatRelativeTime(reply_time != 0 ? reply_time : post_time, clock);
    return r;
  });
}

FilePage ParseFileAnswer(const std::string& body) {
  return ReadPage<FileResult>(body, true, [](const Json::Value& e) {
    FileResult r;
    r.gid = Int(e, "gid");
    r.uid = Int(e, "uid");
    r.grid = Int(e, "grid");
    r.size = Int(e, "s");
    // A file row counts as a folder when fc is 0, so a missing fc field also reads as a folder.
    r.folder = Int(e, "fc") == 0;
    r.ico = Text(e, "ico");
    r.fid = Text(e, "fid");
    r.pid = Text(e, "pid");
    r.name = Text(e, "n");
    r.user_name = Text(e, "un");
    r.time_text = Text(e, "t");
    return r;
  });
}

}  // namespace findwell
