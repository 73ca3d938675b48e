#pragma once
// What the host's ItemClickCallback receives when a row is chosen or Enter is
// pressed: the kind, two ids, a text and the page address.
#include <cstdint>
#include <string>

#include "core/service_settings.h"

namespace findwell {

// Click kinds handed to the host; hosts store them: append only.
enum ClickKind : int {
  kClickMember = 0,  // contact or group chat
  kClickTask = 1,
  kClickCalendar = 2,
  kClickNote = 3,
  kClickNews = 4,
  kClickFile = 5,
  kClickWebSearch = 6,
};

struct ItemClick {
  int kind = 0;
  int64_t first_id = 0;
  int64_t second_id = 0;
  std::string text;
  std::string url;
};

// Contact/group chat: (0, row gid or current gid when the row's is 0, user id, tid, "").
ItemClick MemberClick(int64_t row_group_id, int64_t user_id, const std::string& tid,
                      int64_t current_group_id);
// The schedule code between group id and schedule id: "/T", "/R", "/A", "/R",
// "/H", "/V" for types 1..6, "" for any other type.
const char* ScheduleCode(int scd_type);
// Task: web/<gid><code><sch_id>.html
ItemClick TaskClick(const ServiceSettings& s, int64_t gid, int64_t manage_uid, int64_t sch_id,
                    int scd_type);
// Calendar: web/<gid>/<uid>/<start_time>/C<cal_id>
ItemClick CalendarClick(const ServiceSettings& s, int64_t gid, int64_t user_id, int64_t start_time,
                        int64_t cal_id);
// Note: web/<current gid>?m=l&url=<enc("/<current gid>/note")>
ItemClick NoteClick(const ServiceSettings& s, int64_t current_group_id, int64_t current_user_id);
// News: web/<gid>/I<news_id>.html
ItemClick NewsClick(const ServiceSettings& s, int64_t gid, int64_t user_id, int64_t news_id);
// The folder a file row opens: pid unless it is "0"; else fid for a folder; else "0".
std::string FileCid(const std::string& fid, const std::string& pid, bool folder);
// File: web/<gid>?m=l&url=<enc("/<gid>/file/files?mode=file&cid=<cid>")>
ItemClick FileClick(const ServiceSettings& s, int64_t gid, int64_t uid, const std::string& fid,
                    const std::string& pid, bool folder);
// Enter: (6, 0, 0, "", engine/s?wd=<encoded keyword>&tn=<partner>&ch=6).
ItemClick WebSearchClick(const ServiceSettings& s, const std::string& keyword_utf8);

}  // namespace findwell
