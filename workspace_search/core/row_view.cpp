#include "core/row_view.h"

#include "core/formatting.h"
#include "core/texts.h"

namespace findwell {

MemberRowView MakeMemberRow(const MemberResult& r, const std::string& keyword, int64_t current_group_id) {
  MemberRowView v;
  v.name = HighlightText(r.name, keyword);
  if (r.cross_company) v.group_picture = text::kCrossCompanyPicture;
  v.group_id = r.group_id != 0 ? r.group_id : current_group_id;
  v.has_user = r.user_id > 0;
  return v;
}

TaskRowView MakeTaskRow(const TaskResult& r, const std::string& keyword) {
  TaskRowView v;
  v.tooltip = r.subject;
  v.title = HighlightText(r.subject, keyword);
  v.user_name = FontMarkup(2, r.manage_username);
  v.task_time = FontMarkup(2, r.display_time);
  v.used_time = FontMarkup(2, r.time_used);
  v.status_picture = TaskStatusPicture(TaskStatusIndex(r.scd_type, r.status, r.level));
  return v;
}

CalendarRowView MakeCalendarRow(const CalendarResult& r, const std::string& keyword) {
  CalendarRowView v;
  v.tooltip = r.content;
  v.title = HighlightText(r.content, keyword);
  v.username = FontMarkup(2, r.subject);
  v.time = FontMarkup(2, r.time_text);
  v.show_group = r.multi;
  if (r.multi) v.group_picture = text::kCalendarCrossCompanyPicture;
  return v;
}

NoteRowView MakeNoteRow(const std::string& title, const std::string& keyword) {
  NoteRowView v;
  v.tooltip = title;
  v.title = HighlightText(title, keyword);
  return v;
}

NewsRowView MakeNewsRow(const NewsResult& r, const std::string& keyword) {
  NewsRowView v;
  v.tooltip = r.subject;
  v.title = HighlightText(r.subject, keyword);
  v.author = FontMarkup(2, r.user_name);
  v.time = r.time_text;
  return v;
}

FileRowView MakeFileRow(const FileResult& r, const std::string& keyword) {
  FileRowView v;
  v.title = HighlightText(r.name, keyword);
  v.user_name = FontMarkup(2, r.user_name);
  v.update_time = FontMarkup(2, r.time_text);
  v.show_size = r.size != 0 || !r.folder;
  if (v.show_size) v.size = FontMarkup(2, FormatFileSize(r.size));
  v.picture = FilePicture(r.ico, r.folder);
  return v;
}

}  // namespace findwell
