#pragma once
// Result records of the six category searches and the readers that turn a
// service answer into them. Readers never throw; a body that is not JSON gives
// parsed = false and no rows; a missing or non-array data.list gives no rows.
#include <cstdint>
#include <string>
#include <vector>

#include "core/formatting.h"

namespace findwell {

struct MemberResult {
  std::string name;
  std::string face_url;   // small picture
  std::string tid;        // group chat id; empty for a contact
  int64_t group_id = 0;
  int64_t user_id = 0;    // 0 for a group chat
  bool cross_company = false;
};

struct TaskResult {
  std::string subject, manage_username, display_time, time_used;
  int status = 0, level = 0, scd_type = 0;
  int64_t gid = 0, manage_uid = 0, sch_id = 0;
};

struct CalendarResult {
  std::string content, subject;
  std::string time_text;  // FormatRelativeTime of update_time, or start_time when it is 0
  int64_t gid = 0, user_id = 0, cal_id = 0, start_time = 0;
  bool multi = false;     // multi == 1
};

struct NewsResult {
  std::string subject, user_name;
  std::string time_text;  // FormatRelativeTime of reply_time, or post_time when it is 0
  int64_t gid = 0, user_id = 0, news_id = 0;
};

struct FileResult {
  std::string name, user_name, time_text;  // n, un, t (as received)
  std::string fid, pid, ico;
  int64_t size = 0;  // s
  int64_t grid = 0, gid = 0, uid = 0;
  bool folder = false;  // fc == 0
};

template <class Row>
struct AnswerPage {
  bool parsed = false;  // the body was JSON
  int total = 0;        // data.count, clamped to 0..INT_MAX (contacts: rows found)
  std::vector<Row> rows;
};

using MemberPage = AnswerPage<MemberResult>;  // contacts only; group chats come from CAccountContext
using TaskPage = AnswerPage<TaskResult>;
using CalendarPage = AnswerPage<CalendarResult>;
using NotePage = AnswerPage<std::string>;     // note titles
using NewsPage = AnswerPage<NewsResult>;
using FilePage = AnswerPage<FileResult>;

// Contacts: total = the number of elements of data.list; data.count is not read.
MemberPage ParseMemberAnswer(const std::string& body);
TaskPage ParseTaskAnswer(const std::string& body);
CalendarPage ParseCalendarAnswer(const std::string& body, const Clock& clock);
NotePage ParseNoteAnswer(const std::string& body);
NewsPage ParseNewsAnswer(const std::string& body, const Clock& clock);
FilePage ParseFileAnswer(const std::string& body);

// Int fields stored as int (status, level, scd_type): saturated to the int range.
int ClampToInt(int64_t v);

}  // namespace findwell
