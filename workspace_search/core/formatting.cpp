/*
 * Turns result fields into label text. It escapes text and highlights keywords in the rows'
 * markup, converts Unix times to civil dates and relative phrases, formats byte counts, and maps
 * file types and task states to skin picture descriptors. Utf8CharLength lets the highlighter step
 * over whole code points. CivilFromUnix, and the Clock built by FixedOffsetClock or SystemClock,
 * feed FormatRelativeTime. Format is the shared bounded printf used by the time and size texts,
 * and the only state kept between calls is the constant lookup tables.
 */
#include "core/formatting.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "core/texts.h"
#include "core/utf8.h"

namespace findwell {

// Gives the length of the UTF-8 sequence starting at s[i] (i must be below s.size()), or 1 when
// the bytes there are not a well-formed sequence, so a stray byte is stepped over on its own.
// Example: "é" as C3 A9 gives 2.
size_t Utf8CharLength(std::string_view s, size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  size_t n;
  unsigned min_second = 0x80, max_second = 0xBF;
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) n = 2;
  else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    // The narrowed second-byte ranges reject overlong forms after E0 and F0, UTF-16 surrogates
    // after ED, and code points above U+10FFFF after F4.
    if (c == 0xE0) min_second = 0xA0;
    if (c == 0xED) max_second = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) min_second = 0x90;
    if (c == 0xF4) max_second = 0x8F;
  } else {
    return 1;
  }
  // A sequence cut off by the end of the string counts as one byte.
  if (i + n > s.size()) return 1;
  for (size_t k = 1; k < n; ++k) {
    const unsigned char b = static_cast<unsigned char>(s[i + k]);
    const unsigned lo = k == 1 ? min_second : 0x80;
    const unsigned hi = k == 1 ? max_second : 0xBF;
    if (b < lo || b > hi) return 1;
  }
  return n;
}

// ---- markup ---------------------------------------------------------------------

std::string EscapeMarkup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    out += c;
    // The label reads "<" as the start of a tag up to the next ">"; an empty
    // bold right after it makes that tag unreadable, so "<" shows as itself.
    if (c == '<') out += "<b></b>";
  }
  return out;
}

std::string FontMarkup(int font, std::string_view text) {
  return "<f " + std::to_string(font) + ">" + EscapeMarkup(text) + "</f>";
}

std::string HighlightText(std::string_view text, std::string_view keyword) {
  static const char kOpen[] = "<c #FF0000>";
  static const char kClose[] = "</c>";
  std::string out = "<f 1>";
  if (keyword.empty()) {
    out += EscapeMarkup(text);
  } else if (text.find(keyword) != std::string_view::npos) {
    // The marked keyword is built once and reused for every occurrence.
    const std::string marked = kOpen + EscapeMarkup(keyword) + kClose;
    size_t from = 0;
    for (size_t pos; (pos = text.find(keyword, from)) != std::string_view::npos;
         from = pos + keyword.size()) {
      out += EscapeMarkup(text.substr(from, pos - from));
      out += marked;
    }
    out += EscapeMarkup(text.substr(from));
  } else {
    // Character by character, over the text itself: the colour markup of one
    // character must never be matched by a later one ("c", "#", "0"...).
    std::set<std::string_view> chars;
    // The set holds views into keyword, which outlives it within this call; repeated characters
    // collapse to one entry.
    for (size_t i = 0; i < keyword.size();) {
      const size_t n = Utf8CharLength(keyword, i);
      chars.insert(keyword.substr(i, n));
      i += n;
    }
    for (size_t i = 0; i < text.size();) {
      const size_t n = Utf8CharLength(text, i);
      const std::string_view ch = text.substr(i, n);
      // Example: text "abc" with keyword "ax", which is not found as a whole, marks only "a".
      if (chars.count(ch)) {
        out += kOpen;
        out += EscapeMarkup(ch);
        out += kClose;
      } else {
        out += EscapeMarkup(ch);
      }
      i += n;
    }
  }
  out += "</f>";
  return out;
}

// ---- time -------------------------------------------------------------------------

namespace {

int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  // Rounds the quotient toward negative infinity: FloorDiv(-1, 146097) is -1, where plain division
  // gives 0.
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(int64_t z, int64_t& y, int& m, int& d) {
  // Shifts the count so that day 0 is 1 March of year 0. Years then start in March and a leap day
  // falls at the end of a year. Each era is a 400-year cycle of 146097 days, and era is negative
  // for dates before year 0.
  z += 719468;
  const int64_t era = FloorDiv(z, 146097);
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = yoe + era * 400;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // mp counts months from March, so 0..9 are March to December and 10..11 are January and February
  // of the next civil year, hence the year increment below.
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  if (m <= 2) ++y;
}

std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* fmt, ...) {
  char buf[96];
  va_list args;
  va_start(args, fmt);
  // vsnprintf returns the length it wanted, which can exceed the buffer; the text is then cut to
  // 95 characters.
  const int n = std::vsnprintf(buf, sizeof buf, fmt, args);
  va_end(args);
  if (n < 0) return std::string();
  return std::string(buf, static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1);
}

std::string MonthDayTime(const CivilTime& c) {
  return Format("%2.2d-%2.2d %2.2d:%2.2d", c.month, c.day, c.hour, c.minute);
}

}  // namespace

CivilTime CivilFromUnix(int64_t t, int64_t offset_seconds) {
  // Offsets beyond a day are not time zones; keep the arithmetic in range.
  if (offset_seconds > 86400) offset_seconds = 86400;
  if (offset_seconds < -86400) offset_seconds = -86400;
  // Day and second of day without forming days * 86400, which overflows at
  // the ends of the int64 range.
  int64_t days = t / 86400;
  // Example: t = -1 gives days 0 and rem -1, corrected to rem 86399 and days -1, which is
  // 1969-12-31 23:59:59.
  int64_t rem = t % 86400;
  if (rem < 0) {
    rem += 86400;
    --days;
  }
  rem += offset_seconds;  // -86400 .. 172799
  // A negative offset can pull rem below zero and into the previous day: rem 3600 with offset
  // -7200 becomes 82800 of the day before.
  if (rem < 0) {
    rem += 86400;
    --days;
  } else if (rem >= 86400) {
    rem -= 86400;
    ++days;
  }
  if (rem >= 86400) {
    rem -= 86400;
    ++days;
  }
  CivilTime c;
  CivilFromDays(days, c.year, c.month, c.day);
  c.hour = static_cast<int>(rem / 3600);
  c.minute = static_cast<int>(rem / 60 % 60);
  c.second = static_cast<int>(rem % 60);
  return c;
}

Clock FixedOffsetClock(int64_t now, int64_t offset_seconds) {
  Clock c;
  c.now = now;
  // The lambda captures the offset by value, so the clock keeps it after this call returns.
  c.local = [offset_seconds](int64_t t) { return CivilFromUnix(t, offset_seconds); };
  return c;
}

Clock SystemClock() {
  Clock c;
  c.now = static_cast<int64_t>(std::time(nullptr));
  c.local = [](int64_t t) {
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    // When time_t is narrower than int64 and t does not fit, or the C library cannot convert, the
    // time falls back to UTC arithmetic instead of failing.
    bool ok = static_cast<int64_t>(tt) == t;
#if defined(_WIN32)
    ok = ok && localtime_s(&tm, &tt) == 0;
#else
    ok = ok && localtime_r(&tt, &tm) != nullptr;
#endif
    if (!ok) return CivilFromUnix(t, 0);
    CivilTime r;
    // tm counts years from 1900 and months from 0.
    r.year = static_cast<int64_t>(tm.tm_year) + 1900;
    r.month = tm.tm_mon + 1;
    r.day = tm.tm_mday;
    r.hour = tm.tm_hour;
    r.minute = tm.tm_min;
    r.second = tm.tm_sec;
    return r;
  };
  return c;
}

std::string FormatRelativeTime(int64_t t, const Clock& clock) {
  // A clock without local uses UTC.
  const auto local = clock.local ? clock.local : [](int64_t v) { return CivilFromUnix(v, 0); };
  const CivilTime lt = local(t);
  // A future time gets a date rather than a negative age.
  if (t > clock.now) return MonthDayTime(lt);
  // now - t without overflow: both are int64, t <= now.
  const uint64_t d = static_cast<uint64_t>(clock.now) - static_cast<uint64_t>(t);
  if (d <= 1) return text::kJustNow;
  if (d < 60) return std::to_string(d) + text::kSecondsAgo;
  if (d <= 3599) return std::to_string(d / 60) + text::kMinutesAgo;
  const CivilTime ln = local(clock.now);
  // Calendar comparisons use the local dates of both times. From an hour ago on, the same day
  // shows only the time, the day before in the same month gets the kYesterday prefix, and other
  // days of the same year show month and day.
  if (lt.year == ln.year) {
    if (lt.month == ln.month && lt.day == ln.day) return Format("%2.2d:%2.2d", lt.hour, lt.minute);
    if (lt.month == ln.month && lt.day == ln.day - 1)
      return text::kYesterday + Format("%2.2d:%2.2d", lt.hour, lt.minute);
    return MonthDayTime(lt);
  }
  return Format("%4.4" PRId64 "-%2.2d-%2.2d %2.2d:%2.2d", lt.year, lt.month, lt.day, lt.hour,
                lt.minute);
}

// ---- sizes ----------------------------------------------------------------------

std::string FormatFileSize(int64_t n) {
  // Negative sizes also land here and show as plain bytes, e.g. "-5B".
  if (n < 1024) return std::to_string(n) + "B";
  const double v = static_cast<double>(n);
  // Example: 1536 bytes gives "1.50KB".
  if (n < 1048576) return Format("%.2fKB", v / 1024.0);
  if (n <= 1073741823) return Format("%.2fMB", v / 1048576.0);
  // Sizes from 2^30 up to just below 2^40 fall through to GB.
  if (n >= (int64_t{1} << 40)) return Format("%.2fTB", v / 1099511627776.0);
  return Format("%.2fGB", v / 1073741824.0);
}

// ---- pictures ---------------------------------------------------------------------

std::string FilePictureName(std::string_view ico, bool folder) {
  if (folder) return "folder";
  // Names of the pictures under img/file_type/ in the skin.
  static const std::set<std::string> kNames = {
      "3gp", "4k", "7z", "1080p", "ai", "ape", "apk", "audio", "avi", "bat", "cad", "chm", "code",
      "css", "dmg", "doc", "docx", "document", "error", "exe", "fhd", "fla", "flv", "folder", "gif",
      "hd", "html", "img", "ipa", "iso", "jpeg", "jpg", "key", "log", "mkv", "mov", "mp3", "mp4",
      "msi", "mts", "multi_files", "music", "numbers", "origin", "pages", "pdf", "png", "ppt",
      "pptx", "psd", "rar", "raw", "rm", "rmvb", "sd", "srt", "ssa", "swf", "torrent", "txt",
      "unknown", "video", "wma", "wmv", "xls", "xlsx", "zip"};
  std::string name(ico);
  // Only ASCII letters are lowered, so "PDF" becomes "pdf" while other bytes are kept as they are.
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (name == "jpg") name = "jpeg";
  return kNames.count(name) ? name : "unknown";
}

std::string FilePicture(std::string_view ico, bool folder) {
  return "file='img/file_type/" + FilePictureName(ico, folder) + ".png'";
}

int TaskStatusIndex(int scd_type, int status, int level) {
  switch (scd_type) {
    case 1:
      switch (status) {
        // Within each schedule type, the status and level pick an index; level -4 and level -8
        // choose the variants whose pictures end in _important and _urgent. Unknown statuses and
        // types fall back to 4, the status_doing picture.
        case 0: return level == -4 ? 9 : level == -8 ? 10 : 8;
        case 1: return level == -4 ? 5 : level == -8 ? 6 : 4;
        case 2: return 12;
        case 3:
        case -1: return 13;
        default: return 4;
      }
    case 2:
      switch (status) {
        case 0: return 2;
        case 1: return 7;
        case 2: return 12;
        case -1: return 13;
        default: return 4;
      }
    case 3:
      switch (status) {
        case 0: return 3;
        case 1: return 11;
        case 2: return 12;
        case 3:
        case 4:
        case -1: return 13;
        default: return 4;
      }
    case 5:
    case 6:
      switch (status) {
        case 0: return 1;
        case 1: return 4;
        case 2:
        case 3:
        case -1: return 13;
        default: return 4;
      }
    default:
      return 4;
  }
}

std::string TaskStatusPicture(int index) {
  static const char* const kPictures[14] = {
      nullptr,
      "file='img/status_join.png'",
      "file='img/status_toberead.png'",
      "file='img/status_pending.png'",
      "file='img/status_doing.png'",
      "file='img/status_doing_important.png'",
      "file='img/status_doing_urgent.png'",
      "file='img/status_read.png'",
      "file='img/status_todo.png'",
      "file='img/status_todo_important.png'",
      "file='img/status_todo_urgent.png'",
      "file='img/status_reject.png'",
      "file='img/status_timeout.png'",
      "file='img/status_end.png'",
  };
  // Clamping keeps entry 0 and anything past 13 from being read; both show the picture of index 4.
  if (index < 1 || index > 13) index = 4;
  return kPictures[index];
}

}  // namespace findwell
