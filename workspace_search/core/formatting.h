#pragma once
// Texts the result rows show: keyword highlight and label markup, relative
// times, file sizes, the file picture and the task status picture.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace findwell {

// ---- label markup -------------------------------------------------------------
// The rows' html labels understand <f n>..</f> (font) and <c #RRGGBB>..</c>
// (colour); there is no escape character, so text that would read as a tag
// gets an empty <b></b> after its "<", which the label shows as a plain "<".

// Text made safe to place inside label markup (shows exactly as text).
std::string EscapeMarkup(std::string_view text);

// "<f n>" + escaped text + "</f>".
std::string FontMarkup(int font, std::string_view text);

// The row title with the keyword marked in red, wrapped in font 1:
// - the keyword occurs in text (case-sensitive): every occurrence is wrapped
//   in <c #FF0000>..</c> (nothing when the keyword is empty);
// - otherwise every character of text that is one of the keyword's characters
//   is wrapped on its own.
// Characters are UTF-8 code points; text and keyword are escaped.
std::string HighlightText(std::string_view text, std::string_view keyword);

// ---- time ----------------------------------------------------------------------
struct CivilTime {
  int64_t year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0, minute = 0, second = 0;
};

// The present moment and the local time zone, injectable for tests.
struct Clock {
  int64_t now = 0;  // Unix seconds
  // Local time of a Unix time. Must be set; FixedOffsetClock and SystemClock provide one.
  std::function<CivilTime(int64_t)> local;
};

// Civil time of t shifted by offset_seconds (pure arithmetic, any int64).
CivilTime CivilFromUnix(int64_t t, int64_t offset_seconds);
// A clock at `now` in a zone `offset_seconds` east of UTC, without daylight saving.
Clock FixedOffsetClock(int64_t now, int64_t offset_seconds);
// The system's present moment and local time zone.
Clock SystemClock();

// "刚刚", "N秒前", "N分钟前", "HH:MM", "昨天 HH:MM", "MM-DD HH:MM",
// "YYYY-MM-DD HH:MM" (UTF-8); a time after now gives "MM-DD HH:MM".
std::string FormatRelativeTime(int64_t t, const Clock& clock);

// ---- sizes ----------------------------------------------------------------------
// "1023B", "1.00KB", "1024.00MB" (for 2^30-1), "1.00GB", "1.00TB"; negative sizes in bytes.
std::string FormatFileSize(int64_t bytes);

// ---- pictures -------------------------------------------------------------------
// The file-type picture name: "folder" for a folder; else the lower-cased ico
// ("jpg" read as "jpeg") when the skin has a picture of that name; else "unknown".
std::string FilePictureName(std::string_view ico, bool folder);
// "file='img/file_type/<name>.png'".
std::string FilePicture(std::string_view ico, bool folder);

// Index 1..13 into the task status pictures, from schedule type, status and level.
int TaskStatusIndex(int scd_type, int status, int level);
// The picture of an index; indexes outside 1..13 give the in-progress picture.
std::string TaskStatusPicture(int index);

}  // namespace findwell
