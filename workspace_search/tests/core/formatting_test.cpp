// Row texts: keyword highlight (checked as the skin kit's label reads it),
// relative times at a fixed moment and zone, file sizes at every boundary,
// file and task-status pictures, and the row views built from records.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/formatting.h"
#include "core/row_view.h"
#include "skinkit/core/markup.h"

namespace findwell {
namespace {

// UTF-8 to wide text for the label parser (code points; tests run where
// wchar_t holds any of them).
std::wstring Wide(const std::string& s) {
  // UTF-8 is decoded by the lead byte: below 0x80 is one byte, below 0xE0 two, below 0xF0 three,
  // and anything else four. Each following byte adds its low six bits. For example, 报 is E6 8A A5:
  // 6, then (6 << 6) | 0x0A = 0x18A, then (0x18A << 6) | 0x25 = 0x62A5. A sequence cut short at
  // the end of the string stops at the last byte present.
  std::wstring out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
    out += static_cast<wchar_t>(cp);
    i += n;
  }
  return out;
}

// How the label shows a markup text: each run as "[text]" with "*" for red
// and the font index, e.g. "1:rep*1:o".
std::string Shown(const std::string& markup) {
  // The label's runs are joined with "|". Each run is written as its font index, a colon, "*" when
  // it carries a colour, and then its text.
  std::string out;
  for (const skinkit::core::TextRun& r : skinkit::core::ParseMarkup(Wide(markup))) {
    if (!out.empty()) out += "|";
    out += std::to_string(r.font) + ":";
    if (r.hasColor) {
      // Every coloured run must be the opaque red that the highlight's #FF0000 produces.
      EXPECT_EQ(r.color, 0xFFFF0000u);
      out += "*";
    }
    for (wchar_t w : r.text) {
      // Back to UTF-8 for readable expectations.
      uint32_t cp = static_cast<uint32_t>(w);
      // Only the one-, two- and three-byte UTF-8 forms are written back, which covers the test
      // texts.
      if (cp < 0x80) out += static_cast<char>(cp);
      else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
      } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
      }
    }
  }
  return out;
}

// A keyword found whole in the text marks every occurrence. Otherwise each text character that
// appears anywhere in the keyword is marked on its own, with each one in its own colour tag. Both
// paths are case-sensitive: "rep" is not found in "Report", so e, p and the later r are marked
// while R is not. Keyword characters that markup itself uses still show as plain text.
TEST(HighlightText, WholeMatchAndCharacterPath) {
  struct Row {
    const char* name;
    const char* text;
    const char* keyword;
    const char* markup;  // exact output, or nullptr to check only what is shown
    const char* shown;
  };
  const Row rows[] = {
      {"whole match", "report", "port", "<f 1>re<c #FF0000>port</c></f>", "1:re|1:*port"},
      {"every occurrence", "abab", "ab", "<f 1><c #FF0000>ab</c><c #FF0000>ab</c></f>", "1:*ab|1:*ab"},
      {"characters one by one", "report", "tr",
       "<f 1><c #FF0000>r</c>epo<c #FF0000>r</c><c #FF0000>t</c></f>", "1:*r|1:epo|1:*r|1:*t"},
      {"case-sensitive whole match falls back to characters", "Report", "rep", nullptr, "1:R|1:*e|1:*p|1:o|1:*r|1:t"},
      {"empty keyword", "report", "", "<f 1>report</f>", "1:report"},
      {"chinese whole", "周报汇总", "报汇", "<f 1>周<c #FF0000>报汇</c>总</f>", "1:周|1:*报汇|1:总"},
      {"chinese characters", "周报汇总", "总周", nullptr, "1:*周|1:报汇|1:*总"},
      {"keyword letters that markup uses", "cafe #0F", "cF", nullptr, "1:*c|1:afe #0|1:*F"},
      {"keyword of markup signs", "a<c>b", "<>", nullptr, "1:a|1:*<|1:c|1:*>|1:b"},
      {"repeated keyword character marked once", "rr", "rrx", nullptr, "1:*r|1:*r"},
      {"no common character", "abc", "xyz", "<f 1>abc</f>", "1:abc"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string m = HighlightText(row.text, row.keyword);
    // Rows without an exact markup leave the escaping form open and check only what the label
    // shows.
    if (row.markup) {
      EXPECT_EQ(m, row.markup);
    }
    EXPECT_EQ(Shown(m), row.shown);
  }
}

// Text that looks like tags must reach the label as the same characters, in font 1, with no bold
// or line break taken from it. This holds whatever the keyword, and also for FontMarkup.
TEST(HighlightText, TextThatLooksLikeMarkupShowsAsItself) {
  const char* const texts[] = {"<b>bold</b>", "</f>x", "<c #00FF00>green", "a<", "<<n>>", "<f 2>", "1 < 2 > 0"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    for (const char* keyword : {"", "zz", "b", "<"}) {
      SCOPED_TRACE(keyword);
      const std::string m = HighlightText(text, keyword);
      EXPECT_EQ(skinkit::core::StripMarkup(Wide(m)), Wide(text));
      for (const auto& run : skinkit::core::ParseMarkup(Wide(m))) {
        EXPECT_EQ(run.font, 1);
        EXPECT_FALSE(run.bold);
        EXPECT_FALSE(run.lineBreak);
      }
    }
    EXPECT_EQ(skinkit::core::StripMarkup(Wide(FontMarkup(2, text))), Wide(text));
  }
}

// 2024-03-15 14:30:00 in UTC+8 (06:30 UTC).
constexpr int64_t kNow = 1710484200;
// The zone is an offset in seconds east of UTC, here UTC+8.
constexpr int64_t kZone = 8 * 3600;

// The forms are chosen by age. Under 2 seconds is "just now", under 60 counts seconds, and under
// 3600 counts whole minutes. After that comes the clock time on the same local day, then
// "yesterday" with the time, then month-day with the time within the year, and the full date for
// earlier years. Future times show as month-day with the time, even 400 days ahead in the next
// year. For example, 3600 seconds before 14:30 is 13:30 on the same day, so only the time shows.
TEST(FormatRelativeTime, EveryFormAtAFixedMoment) {
  const Clock clock = FixedOffsetClock(kNow, kZone);
  struct Row {
    const char* name;
    int64_t t;
    const char* text;
  };
  const Row rows[] = {
      {"now", kNow, "刚刚"},
      {"one second ago", kNow - 1, "刚刚"},
      {"two seconds ago", kNow - 2, "2秒前"},
      {"59 seconds", kNow - 59, "59秒前"},
      {"60 seconds", kNow - 60, "1分钟前"},
      {"3599 seconds", kNow - 3599, "59分钟前"},
      {"3600 seconds, still today", kNow - 3600, "13:30"},
      {"today just after midnight", kNow - (14 * 3600 + 29 * 60), "00:01"},
      {"yesterday", kNow - 86400, "昨天 14:30"},
      {"yesterday just before midnight", kNow - (14 * 3600 + 31 * 60), "昨天 23:59"},
      {"two days ago", kNow - 2 * 86400, "03-13 14:30"},
      {"last day of the previous month", kNow - 15 * 86400, "02-29 14:30"},
      {"start of the year", 1704038400, "01-01 00:00"},
      {"an earlier year", 1704038399, "2023-12-31 23:59"},
      {"in the future", kNow + 60, "03-15 14:31"},
      {"far future", kNow + 400 * 86400, "04-19 14:30"},
      {"epoch", 0, "1970-01-01 08:00"},
      {"before the epoch", -86400, "1969-12-31 08:00"},
      {"lowest time does not overflow", INT64_MIN, nullptr},
      {"highest time is in the future", INT64_MAX, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string text = FormatRelativeTime(row.t, clock);
    if (row.text) {
      EXPECT_EQ(text, row.text);
    } else {
      // At the limits of int64, only a non-empty text is required; the row's name says neither end
      // overflows.
      EXPECT_FALSE(text.empty());
    }
  }
}

// "Yesterday" is used only when the day before falls in the same month: one day before 03-01 shows
// as 02-29 with its time. The zone decides the day. kNow minus eight hours is 22:30 on the
// previous day in UTC, but 06:30 on the same day in UTC+8.
TEST(FormatRelativeTime, YesterdayOnlyWithinTheMonthAndZoneMatters) {
  // 2024-03-01 10:00 local in UTC+8; one day earlier is 02-29.
  const int64_t first = 1709258400;
  EXPECT_EQ(FormatRelativeTime(first - 86400, FixedOffsetClock(first, kZone)), "02-29 10:00");
  // The same instant read in UTC is the evening before.
  EXPECT_EQ(FormatRelativeTime(kNow - 8 * 3600, FixedOffsetClock(kNow, 0)), "昨天 22:30");
  EXPECT_EQ(FormatRelativeTime(kNow - 8 * 3600, FixedOffsetClock(kNow, kZone)), "06:30");
  // The system clock answers something for now.
  EXPECT_EQ(FormatRelativeTime(SystemClock().now, SystemClock()), "刚刚");
}

// Under 1024 bytes, sizes show as a whole number of bytes. Above that, the unit steps by 1024
// through KB, MB, GB and TB, with two decimals. 1536 / 1024 = 1.5 gives 1.50KB. One byte below a
// boundary rounds up to 1024.00 of the smaller unit, as 1048575 / 1024 = 1023.999 gives 1024.00KB.
// TB is the last unit, and negative sizes stay in bytes.
TEST(FormatFileSize, EveryBoundary) {
  struct Row {
    int64_t n;
    const char* text;
  };
  const Row rows[] = {
      {0, "0B"},
      {-5, "-5B"},
      {1023, "1023B"},
      {1024, "1.00KB"},
      {1536, "1.50KB"},
      {1048575, "1024.00KB"},
      {1048576, "1.00MB"},
      {1073741823, "1024.00MB"},
      {1073741824, "1.00GB"},
      {(int64_t{1} << 40) - 1, "1024.00GB"},
      {int64_t{1} << 40, "1.00TB"},
      {INT64_MAX, "8388608.00TB"},
      {INT64_MIN, "-9223372036854775808B"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.n);
    EXPECT_EQ(FormatFileSize(row.n), row.text);
  }
}

// The type name is matched without regard to case, and jpg maps to the jpeg picture. Names with no
// picture, including empty or path-like text, get the unknown picture. The folder flag outweighs
// the type name, and the type name "folder" also gives the folder picture.
TEST(FilePicture, ChosenByTypeName) {
  struct Row {
    const char* ico;
    bool folder;
    const char* picture;
  };
  const Row rows[] = {
      {"JPG", false, "file='img/file_type/jpeg.png'"},
      {"jpg", false, "file='img/file_type/jpeg.png'"},
      {"Docx", false, "file='img/file_type/docx.png'"},
      {"multi_files", false, "file='img/file_type/multi_files.png'"},
      {"1080P", false, "file='img/file_type/1080p.png'"},
      {"ass", false, "file='img/file_type/unknown.png'"},
      {"", false, "file='img/file_type/unknown.png'"},
      {"../../x", false, "file='img/file_type/unknown.png'"},
      {"pdf", true, "file='img/file_type/folder.png'"},
      {"folder", false, "file='img/file_type/folder.png'"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.ico);
    EXPECT_EQ(FilePicture(row.ico, row.folder), row.picture);
  }
}

// In this table, type 1 with status 0 or 1 is the only case where level changes the index: 0, -4
// and -8 step through three pictures. Statuses 2, 3 and -1 lead to the timeout and end pictures,
// depending on type. Types 2 and 3 have their own pictures for status 0 and 1, and types 5 and 6
// give 1 for status 0. Every other type or status falls back to index 4.
TEST(TaskStatusPicture, EveryTypeAndStatus) {
  struct Row {
    int type, status, level;
    int index;
  };
  const Row rows[] = {
      {1, 0, 0, 8},   {1, 0, -4, 9},  {1, 0, -8, 10}, {1, 1, 0, 4},   {1, 1, -4, 5},  {1, 1, -8, 6},
      {1, 2, -8, 12}, {1, 3, 0, 13},  {1, -1, 0, 13}, {1, 4, 0, 4},   {2, 0, 0, 2},   {2, 1, 0, 7},
      {2, 2, 0, 12},  {2, -1, 0, 13}, {2, 3, 0, 4},   {3, 0, 0, 3},   {3, 1, 0, 11},  {3, 2, 0, 12},
      {3, 3, 0, 13},  {3, 4, 0, 13},  {3, -1, 0, 13}, {3, 5, 0, 4},   {5, 0, 0, 1},   {5, 1, 0, 4},
      {5, 2, 0, 13},  {5, 3, 0, 13},  {5, -1, 0, 13}, {5, 9, 0, 4},   {6, 0, 0, 1},   {6, 1, -8, 4},
      {6, 2, 0, 13},  {6, 3, 0, 13},  {6, -1, 0, 13}, {6, 7, 0, 4},   {4, 0, 0, 4},   {4, -1, -8, 4},
      {0, 0, 0, 4},   {7, 2, 0, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.type << "/" << row.status << "/" << row.level);
    EXPECT_EQ(TaskStatusIndex(row.type, row.status, row.level), row.index);
  }
  struct Pic {
    int index;
    const char* picture;
  };
  const Pic pics[] = {
      {1, "file='img/status_join.png'"},          {2, "file='img/status_toberead.png'"},
      {3, "file='img/status_pending.png'"},       {4, "file='img/status_doing.png'"},
      {5, "file='img/status_doing_important.png'"}, {6, "file='img/status_doing_urgent.png'"},
      {7, "file='img/status_read.png'"},          {8, "file='img/status_todo.png'"},
      {9, "file='img/status_todo_important.png'"}, {10, "file='img/status_todo_urgent.png'"},
      {11, "file='img/status_reject.png'"},       {12, "file='img/status_timeout.png'"},
      {13, "file='img/status_end.png'"},          {0, "file='img/status_doing.png'"},
      {14, "file='img/status_doing.png'"},        {-3, "file='img/status_doing.png'"},
  };
  // Indices 1 to 13 each have a picture; anything outside that range gets index 4's picture.
  for (const Pic& p : pics) {
    SCOPED_TRACE(p.index);
    EXPECT_EQ(TaskStatusPicture(p.index), p.picture);
  }
}

// The title is highlighted while the tooltip stays plain. The user name is escaped so "<雷>" shows
// literally. The task's type 1, status 1 and level -8 select index 6, the urgent in-progress
// picture.
TEST(RowViews, WhatEachRowShows) {
  TaskResult task;
  task.subject = "周报 report";
  task.manage_username = "李<雷>";
  task.display_time = "05-16";
  task.time_used = "2h";
  task.scd_type = 1;
  task.status = 1;
  task.level = -8;
  const TaskRowView t = MakeTaskRow(task, "port");
  EXPECT_EQ(t.tooltip, "周报 report");
  EXPECT_EQ(t.title, "<f 1>周报 re<c #FF0000>port</c></f>");
  EXPECT_EQ(skinkit::core::StripMarkup(Wide(t.user_name)), Wide("李<雷>"));
  EXPECT_EQ(t.task_time, "<f 2>05-16</f>");
  EXPECT_EQ(t.used_time, "<f 2>2h</f>");
  EXPECT_EQ(t.status_picture, "file='img/status_doing_urgent.png'");

  CalendarResult cal;
  cal.content = "standup";
  cal.subject = "Lily";
  cal.time_text = "刚刚";
  const CalendarRowView c1 = MakeCalendarRow(cal, "up");
  // A calendar row without multi hides the group picture and leaves its address empty.
  EXPECT_FALSE(c1.show_group);
  EXPECT_EQ(c1.group_picture, "");
  EXPECT_EQ(c1.username, "<f 2>Lily</f>");
  EXPECT_EQ(c1.time, "<f 2>刚刚</f>");
  cal.multi = true;
  EXPECT_EQ(MakeCalendarRow(cal, "up").group_picture, "file='img/calendar_cross_company.png'");

  const NoteRowView note = MakeNoteRow("a<b", "a");
  EXPECT_EQ(note.tooltip, "a<b");  // plain title, no markup
  EXPECT_EQ(skinkit::core::StripMarkup(Wide(note.title)), Wide("a<b"));

  NewsResult news;
  news.subject = "s";
  news.user_name = "u";
  news.time_text = "昨天 10:00";
  const NewsRowView n = MakeNewsRow(news, "s");
  EXPECT_EQ(n.author, "<f 2>u</f>");
  // The news time text is passed through without a font wrapper, unlike the author.
  EXPECT_EQ(n.time, "昨天 10:00");

  FileResult file;
  file.name = "a.jpg";
  file.ico = "JPG";
  file.size = 0;
  file.folder = true;
  FileRowView f = MakeFileRow(file, "jpg");
  // Only a folder whose size is 0 hides its size; a file of 0 bytes still shows "0B", and a folder
  // of 2048 bytes shows 2.00KB.
  EXPECT_FALSE(f.show_size);  // a folder of size 0 shows no size
  EXPECT_EQ(f.picture, "file='img/file_type/folder.png'");
  file.folder = false;
  f = MakeFileRow(file, "jpg");
  EXPECT_TRUE(f.show_size);
  EXPECT_EQ(f.size, "<f 2>0B</f>");
  EXPECT_EQ(f.picture, "file='img/file_type/jpeg.png'");
  file.folder = true;
  file.size = 2048;
  EXPECT_EQ(MakeFileRow(file, "").size, "<f 2>2.00KB</f>");

  MemberResult m;
  m.name = "Lily";
  m.user_id = 0;
  m.tid = "T1";
  m.cross_company = true;
  // The group id 0 in the record makes the row take the passed default 99. A user_id of 0 means no
  // user, and a cross-company record gets the cross-company picture.
  const MemberRowView mv = MakeMemberRow(m, "L", 99);
  EXPECT_EQ(mv.group_id, 99);
  EXPECT_FALSE(mv.has_user);
  EXPECT_EQ(mv.group_picture, "file='img/cross_company.png'");
  m.group_id = 12;
  m.user_id = 5;
  m.cross_company = false;
  const MemberRowView mv2 = MakeMemberRow(m, "L", 99);
  EXPECT_EQ(mv2.group_id, 12);
  EXPECT_TRUE(mv2.has_user);
  EXPECT_EQ(mv2.group_picture, "");
}

}  // namespace
}  // namespace findwell
