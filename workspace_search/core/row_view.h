#pragma once
// What each result row shows, computed from its record: the glue sets these
// texts (UTF-8, label markup where noted) on the row's controls as they are.
#include <cstdint>
#include <string>

#include "core/results.h"

namespace findwell {

struct MemberRowView {
  std::string name;                 // markup: HighlightText(name)
  std::string group_picture;        // cross-company picture, or "" (leave group_img alone)
  int64_t group_id = 0;             // the record's group id, the current one when it is 0
  bool has_user = false;            // user id > 0: the row keeps the user id, else the tid
};
MemberRowView MakeMemberRow(const MemberResult& r, const std::string& keyword, int64_t current_group_id);

struct TaskRowView {
  std::string tooltip;  // plain subject
  std::string title;    // markup
  std::string user_name, task_time, used_time;  // markup (font 2)
  std::string status_picture;
};
TaskRowView MakeTaskRow(const TaskResult& r, const std::string& keyword);

struct CalendarRowView {
  std::string tooltip;  // plain content
  std::string title;    // markup
  std::string username, time;  // markup (font 2)
  bool show_group = false;     // multi: group column shown with group_picture
  std::string group_picture;   // "" when hidden
};
CalendarRowView MakeCalendarRow(const CalendarResult& r, const std::string& keyword);

struct NoteRowView {
  std::string tooltip;  // plain title
  std::string title;    // markup
};
NoteRowView MakeNoteRow(const std::string& title, const std::string& keyword);

struct NewsRowView {
  std::string tooltip;  // plain subject
  std::string title;    // markup
  std::string author;   // markup (font 2)
  std::string time;     // plain text
};
NewsRowView MakeNewsRow(const NewsResult& r, const std::string& keyword);

struct FileRowView {
  std::string title;      // markup, no tooltip
  std::string user_name, update_time;  // markup (font 2)
  bool show_size = false; // false: hide file_size and file_size_blank
  std::string size;       // markup (font 2), "" when hidden
  std::string picture;    // file_ico background
};
FileRowView MakeFileRow(const FileResult& r, const std::string& keyword);

}  // namespace findwell
