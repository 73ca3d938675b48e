/*
 * Builds the ItemClick record the host receives for each kind of chosen row: the kind, two ids, an
 * optional text and a page address. Every page address except the web search one is the workspace
 * web base joined by Page. The note and file pages carry an inner path, encoded with
 * PercentKeep::kAlnum, as their url= parameter.
 */
#include "core/click.h"

#include "common/percent_encode.h"

namespace findwell {
namespace {

// Joins with one "/": base "W" and rest "12/I5.html" give "W/12/I5.html".
std::string Page(const ServiceSettings& s, const std::string& rest) { return s.workspace_web + "/" + rest; }

ItemClick Click(int kind, int64_t first, int64_t second, std::string url) {
  ItemClick c;
  c.kind = kind;
  c.first_id = first;
  c.second_id = second;
  c.url = std::move(url);
  return c;
}

}  // namespace

ItemClick MemberClick(int64_t row_group_id, int64_t user_id, const std::string& tid,
                      int64_t current_group_id) {
  // A row group id of 0 falls back to the current group (row 0, current 42 gives first_id 42); the
  // url stays empty and the tid goes into text.
  ItemClick c = Click(kClickMember, row_group_id != 0 ? row_group_id : current_group_id, user_id, "");
  c.text = tid;
  return c;
}

const char* ScheduleCode(int scd_type) {
  switch (scd_type) {
    case 1: return "/T";
    case 2: return "/R";
    case 3: return "/A";
    case 4: return "/R";
    case 5: return "/H";
    case 6: return "/V";
    default: return "";
  }
}

ItemClick TaskClick(const ServiceSettings& s, int64_t gid, int64_t manage_uid, int64_t sch_id,
                    int scd_type) {
  // Group 12, type 1 and schedule 7 give "W/12/T7.html"; a type outside 1..6 puts nothing between
  // the two ids.
  return Click(kClickTask, gid, manage_uid,
               Page(s, std::to_string(gid) + ScheduleCode(scd_type) + std::to_string(sch_id) + ".html"));
}

ItemClick CalendarClick(const ServiceSettings& s, int64_t gid, int64_t user_id, int64_t start_time,
                        int64_t cal_id) {
  // Group 12, user 3, start 1000 and calendar 8 give "W/12/3/1000/C8".
  return Click(kClickCalendar, gid, user_id,
               Page(s, std::to_string(gid) + "/" + std::to_string(user_id) + "/" +
                           std::to_string(start_time) + "/C" + std::to_string(cal_id)));
}

ItemClick NoteClick(const ServiceSettings& s, int64_t current_group_id, int64_t current_user_id) {
  const std::string g = std::to_string(current_group_id);
  // The current group and user are used, not a row's own ids.
  return Click(kClickNote, current_group_id, current_user_id,
               Page(s, g + "?m=l&url=" + zq::PercentEncode("/" + g + "/note", zq::PercentKeep::kAlnum)));
}

ItemClick NewsClick(const ServiceSettings& s, int64_t gid, int64_t user_id, int64_t news_id) {
  return Click(kClickNews, gid, user_id,
               Page(s, std::to_string(gid) + "/I" + std::to_string(news_id) + ".html"));
}

std::string FileCid(const std::string& fid, const std::string& pid, bool folder) {
  // pid "9" gives "9"; pid "0" gives fid "5" for a folder with fid "5", and "0" for a plain file.
  if (pid != "0") return pid;
  return folder ? fid : "0";
}

ItemClick FileClick(const ServiceSettings& s, int64_t gid, int64_t uid, const std::string& fid,
                    const std::string& pid, bool folder) {
  const std::string g = std::to_string(gid);
  return Click(kClickFile, gid, uid,
               Page(s, g + "?m=l&url=" +
                           zq::PercentEncode("/" + g + "/file/files?mode=file&cid=" + FileCid(fid, pid, folder), zq::PercentKeep::kAlnum)));
}

ItemClick WebSearchClick(const ServiceSettings& s, const std::string& keyword_utf8) {
  // The keyword is encoded with kUnreserved; the partner value is appended as stored. Both ids are
  // 0.
  return Click(kClickWebSearch, 0, 0,
               s.web_search + "/s?wd=" + zq::PercentEncode(keyword_utf8, zq::PercentKeep::kUnreserved) + "&tn=" + s.web_search_partner + "&ch=6");
}

}  // namespace findwell
