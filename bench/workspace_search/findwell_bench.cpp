// Time to handle one answer of the workspace service as the search window
// does (read the body, build the result records, compute every text the rows
// show) against parsing the same body alone with jsoncpp, in the same run.
//
//   findwell_bench [rounds=15] [min_ms_per_round=40]
//
// Prints, per category and answer size, the median time per answer of both
// and their ratio, then the goals: 20 rows within 10x the parse, 200 rows
// within 12x the cost of 20 rows.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <json/json.h>

#include "core/formatting.h"
#include "core/results.h"
#include "core/row_view.h"
#include "core/search_logic.h"

using namespace findwell;
using Clock_ = std::chrono::steady_clock;

namespace {

// Six names in mixed scripts, picked with i % 6, so names repeat every six rows.
const char* const kNames[] = {"李雷", "韩梅梅", "Lily Chen", "王小明", "Zhang Wei", "赵敏"};
// Eight extensions, picked with i % 8, covering upper and lower case.
const char* const kIcos[] = {"docx", "JPG", "pdf", "xlsx", "zip", "mp4", "ass", "pptx"};
// One fixed Unix time, used both to stamp the generated rows and as the clock's present, so
// relative times print the same on every run.
constexpr int64_t kNow = 1715774400;

// Every subject contains the keyword main searches for, so each row pays for keyword handling.
std::string Subject(int i) {
  return "第" + std::to_string(i) + "周 project report 项目周报 " + kNames[i % 6];
}

std::string TaskBody(int rows) {
  // The count field is twice the listed rows; the list holds exactly `rows` entries.
  std::string b = "{\"code\":0,\"data\":{\"count\":" + std::to_string(rows * 2) + ",\"list\":[";
  for (int i = 0; i < rows; ++i) {
    if (i) b += ",";
    // Fields cycle with i: gid over three groups, status 0..3, level -8 when i % 3 == 0 and -4
    // otherwise, scd_type 1..6. For i = 3: gid 1000, status 3, level -8, scd_type 4.
    b += "{\"gid\":" + std::to_string(1000 + i % 3) + ",\"manage_uid\":" + std::to_string(5000 + i) +
         ",\"sch_id\":" + std::to_string(90000 + i) + ",\"status\":" + std::to_string(i % 4) +
         ",\"level\":" + std::to_string(i % 3 ? -4 : -8) + ",\"scd_type\":" + std::to_string(1 + i % 6) +
         ",\"subject\":\"" + Subject(i) + "\",\"manage_username\":\"" + kNames[i % 6] +
         "\",\"display_time\":\"05-" + std::to_string(10 + i % 20) + " 10:00\",\"time_used\":\"" +
         std::to_string(i % 9) + "h\"}";
  }
  return b + "]}}";
}

std::string CalendarBody(int rows) {
  std::string b = "{\"code\":0,\"data\":{\"count\":" + std::to_string(rows * 2) + ",\"list\":[";
  for (int i = 0; i < rows; ++i) {
    if (i) b += ",";
    // Odd rows have update_time 0 and multi 1; start times step back 5000 s per row from kNow.
    b += "{\"gid\":1000,\"user_id\":" + std::to_string(5000 + i) + ",\"cal_id\":" + std::to_string(700 + i) +
         ",\"start_time\":" + std::to_string(kNow - i * 5000) + ",\"update_time\":" +
         std::to_string(i % 2 ? 0 : kNow - i * 777) + ",\"multi\":" + std::to_string(i % 2) +
         ",\"content\":\"" + Subject(i) + "\",\"subject\":\"" + kNames[i % 6] + "\"}";
  }
  return b + "]}}";
}

std::string NewsBody(int rows) {
  std::string b = "{\"code\":0,\"data\":{\"count\":" + std::to_string(rows * 2) + ",\"list\":[";
  for (int i = 0; i < rows; ++i) {
    if (i) b += ",";
    // reply_time is nonzero only when i % 3 == 0; post times step back 40000 s per row.
    b += "{\"gid\":1000,\"user_id\":" + std::to_string(5000 + i) + ",\"news_id\":" + std::to_string(300 + i) +
         ",\"post_time\":" + std::to_string(kNow - i * 40000) + ",\"reply_time\":" +
         std::to_string(i % 3 ? 0 : kNow - i * 100) + ",\"subject\":\"" + Subject(i) +
         "\",\"user_name\":\"" + kNames[i % 6] + "\"}";
  }
  return b + "]}}";
}

std::string FileBody(int rows) {
  std::string b = "{\"code\":0,\"data\":{\"count\":" + std::to_string(rows * 2) + ",\"list\":[";
  for (int i = 0; i < rows; ++i) {
    if (i) b += ",";
    // Sizes are decimal strings of 1 << (i % 41), from 1 up to 2^40, so the size text spans many
    // magnitudes. For i = 10: s "1024", fc 0 (i % 5 == 0), ico "pdf", pid "p7" (even i).
    b += "{\"gid\":1000,\"uid\":" + std::to_string(5000 + i) + ",\"grid\":" + std::to_string(i) +
         ",\"s\":\"" + std::to_string(int64_t{1} << (i % 41)) + "\",\"fc\":" + std::to_string(i % 5 ? 1 : 0) +
         ",\"ico\":\"" + kIcos[i % 8] + "\",\"fid\":\"f" + std::to_string(i) + "\",\"pid\":\"" +
         (i % 2 ? "0" : "p7") + "\",\"n\":\"" + Subject(i) + "." + kIcos[i % 8] + "\",\"un\":\"" +
         kNames[i % 6] + "\",\"t\":\"2024-05-" + std::to_string(10 + i % 20) + " 10:00\"}";
  }
  return b + "]}}";
}

std::string ContactBody(int rows) {
  // Unlike the other bodies, the contact answer carries no count field.
  std::string b = "{\"code\":0,\"data\":{\"list\":[";
  for (int i = 0; i < rows; ++i) {
    if (i) b += ",";
    // gid alternates between two groups; the name gets i appended, so no two contacts share a
    // name.
    b += "{\"user_id\":" + std::to_string(5000 + i) + ",\"gid\":" + std::to_string(1000 + i % 2) +
         ",\"is_forbid\":0,\"user_name\":\"" + kNames[i % 6] + std::to_string(i) +
         "\",\"face_l\":\"/face/1000/" + std::to_string(5000 + i) + "_l.jpg\"}";
  }
  return b + "]}}";
}

// Everything the list gets from one answer, as the window builds its rows.
size_t HandleAnswer(int category, const std::string& body, const std::string& keyword, const Clock& clock) {
  // Sum of the lengths of every produced text, returned so that main's sink depends on all of the
  // row work.
  size_t bytes = 0;
  switch (category) {
    // Indices match main's table; any index not named in a case, including 5, takes the file path.
    case 0: {
      const MemberPage page = ParseMemberAnswer(body);
      for (const ContactListEntry& e : BuildContactListing(page, {})) {
        // Header entries from the listing carry no member and are skipped, so only member rows are
        // built.
        if (e.is_header) continue;
        const MemberRowView v = MakeMemberRow(e.member, keyword, 1000);
        bytes += v.name.size() + e.member.face_url.size();
      }
      break;
    }
    case 1:
      for (const TaskResult& r : ParseTaskAnswer(body).rows) {
        const TaskRowView v = MakeTaskRow(r, keyword);
        bytes += v.title.size() + v.user_name.size() + v.task_time.size() + v.used_time.size() +
                 v.status_picture.size() + v.tooltip.size();
      }
      break;
    case 2:
      // Calendar and news parsing take the clock, since their times are shown relative to it.
      for (const CalendarResult& r : ParseCalendarAnswer(body, clock).rows) {
        const CalendarRowView v = MakeCalendarRow(r, keyword);
        bytes += v.title.size() + v.username.size() + v.time.size() + v.tooltip.size();
      }
      break;
    case 4:
      for (const NewsResult& r : ParseNewsAnswer(body, clock).rows) {
        const NewsRowView v = MakeNewsRow(r, keyword);
        bytes += v.title.size() + v.author.size() + v.time.size() + v.tooltip.size();
      }
      break;
    default:
      for (const FileResult& r : ParseFileAnswer(body).rows) {
        const FileRowView v = MakeFileRow(r, keyword);
        bytes += v.title.size() + v.user_name.size() + v.update_time.size() + v.size.size() + v.picture.size();
      }
      break;
  }
  return bytes;
}

// The baseline: parse errors are ignored, and the list size is returned so the parse is not
// dropped.
size_t ParseOnly(const std::string& body) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string errors;
  reader->parse(body.data(), body.data() + body.size(), &root, &errors);
  return root["data"]["list"].size();
}

// Volatile, so each result written to it counts as used.
volatile size_t g_sink;

// Time per call of f, running it for at least min_ms.
double MicrosPerCall(const std::function<size_t()>& f, double min_ms) {
  // Runs f at least once and until min_ms has passed, then divides. With min_ms 40 and 0.3 ms per
  // call: about 134 calls, elapsed about 40.2 ms, result about 300 us.
  int calls = 0;
  const auto start = Clock_::now();
  double elapsed_ms = 0;
  do {
    g_sink = g_sink + f();
    ++calls;
    elapsed_ms = std::chrono::duration<double, std::milli>(Clock_::now() - start).count();
  } while (elapsed_ms < min_ms);
  return elapsed_ms * 1000.0 / calls;
}

// For an even count this takes the upper of the two middle values; main never passes an empty
// vector, since rounds is at least 1.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  // Both arguments are clamped, so rounds is at least 1 and each timing runs at least 1 ms.
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  const double min_ms = argc > 2 ? std::max(1.0, std::atof(argv[2])) : 40.0;
  // A clock fixed at kNow with an offset of 8 * 3600 seconds, so time texts do not depend on the
  // machine's clock or zone.
  const Clock clock = FixedOffsetClock(kNow, 8 * 3600);
  const std::string keyword = "周报";
  struct Category {
    int index;
    const char* name;
    std::string (*body)(int);
  };
  const Category categories[] = {{0, "contacts", ContactBody}, {1, "tasks", TaskBody},
                                 {2, "calendar", CalendarBody}, {4, "news", NewsBody},
                                 {5, "files", FileBody}};
  std::printf("medians over %d rounds; each round times the parse and the handling of both sizes\n"
              "back to back, and the goals are judged on the median of the per-round ratios\n",
              rounds);
  std::printf("%-9s %5s %9s %10s %10s %14s\n", "category", "rows", "body KiB", "parse us", "handle us",
              "handle/parse");
  bool all_met = true;
  for (const Category& c : categories) {
    // Bodies are built once, outside every timed loop.
    const std::string body20 = c.body(20), body200 = c.body(200);
    std::vector<double> parse20, handle20, parse200, handle200, ratio20, ratio200, scale;
    // The four timings run back to back in each round, so a slowdown of the machine during a round
    // affects both sides of that round's ratios alike.
    for (int r = 0; r < rounds; ++r) {
      parse20.push_back(MicrosPerCall([&] { return ParseOnly(body20); }, min_ms));
      handle20.push_back(MicrosPerCall([&] { return HandleAnswer(c.index, body20, keyword, clock); }, min_ms));
      parse200.push_back(MicrosPerCall([&] { return ParseOnly(body200); }, min_ms));
      handle200.push_back(MicrosPerCall([&] { return HandleAnswer(c.index, body200, keyword, clock); }, min_ms));
      // Ratios are taken per round and their median judged, not the ratio of the medians.
      ratio20.push_back(handle20.back() / parse20.back());
      ratio200.push_back(handle200.back() / parse200.back());
      scale.push_back(handle200.back() / handle20.back());
    }
    std::printf("%-9s %5d %9.1f %10.1f %10.1f %14.2f\n", c.name, 20, body20.size() / 1024.0, Median(parse20),
                Median(handle20), Median(ratio20));
    std::printf("%-9s %5d %9.1f %10.1f %10.1f %14.2f\n", c.name, 200, body200.size() / 1024.0,
                Median(parse200), Median(handle200), Median(ratio200));
    // Scale compares handling 200 rows with handling 20; ten times the rows may cost at most
    // twelve times as much.
    const double r20 = Median(ratio20), s200 = Median(scale);
    const bool met20 = r20 <= 10.0, met200 = s200 <= 12.0;
    // One missed goal in any category makes the final line report NOT met.
    all_met = all_met && met20 && met200;
    std::printf("%-9s goal 20 rows <= 10x parse: %.2f %s; 200 rows <= 12x 20 rows: %.2f %s\n", c.name, r20,
                met20 ? "met" : "MISSED", s200, met200 ? "met" : "MISSED");
  }
  std::printf("all goals %s\n", all_met ? "met" : "NOT met");
  return 0;
}
