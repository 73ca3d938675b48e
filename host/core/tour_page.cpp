/*
 * Turns a list of step records into three views: a static HTML page, a JSON record and a one-line
 * console summary. Every piece of step text passes through HtmlEscape before it reaches the page.
 * Screenshot names are filtered by IsPlainFileName for both the page and the record, so the two
 * list the same pictures. Outcomes map to a word and a CSS class through OutcomeWord and
 * OutcomeClass, and the page counts them before writing its summary line.
 */
#include "core/tour_page.h"

#include <sstream>

#include <json/value.h>
#include <json/writer.h>

namespace zqhost {

// Replaces the five characters that could end element text or a quoted attribute value; every
// other byte, UTF-8 sequences included, is copied unchanged.
std::string HtmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

namespace {

const char* OutcomeWord(StepOutcome o) {
  switch (o) {
    case StepOutcome::kPassed: return "passed";
    case StepOutcome::kFailed: return "FAILED";
    case StepOutcome::kSkipped: return "skipped";
  }
  // Reached only for a value outside the three named outcomes.
  return "?";
}

const char* OutcomeClass(StepOutcome o) {
  switch (o) {
    case StepOutcome::kPassed: return "ok";
    case StepOutcome::kFailed: return "bad";
    case StepOutcome::kSkipped: return "skip";
  }
  return "";
}

// Screenshot names come from the tour itself, but a name is still only ever
// used as a relative link inside the page's folder.
bool IsPlainFileName(const std::string& name) {
  // A leading dot rejects ".", ".." and any name starting with a dot; the loop then rejects
  // separators, a drive colon and control bytes. "../secret.png", "C:\x.png" and "a/b.png" all
  // fail this test, and "ok.png" passes.
  if (name.empty() || name[0] == '.') return false;
  for (char c : name) {
    if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
  }
  return true;
}

}  // namespace

std::string RenderTourPage(const std::string& heading, const std::vector<StepRecord>& steps) {
  // The counts are made first because the summary line is written ahead of the steps.
  std::size_t passed = 0, failed = 0, skipped = 0;
  for (const auto& s : steps) {
    if (s.outcome == StepOutcome::kPassed) ++passed;
    if (s.outcome == StepOutcome::kFailed) ++failed;
    if (s.outcome == StepOutcome::kSkipped) ++skipped;
  }
  std::ostringstream h;
  h << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
    << "<title>Zenqo components: tour</title>\n<style>\n"
    << "body{font-family:sans-serif;margin:24px;background:#f4f5f7;color:#222}\n"
    << "h1{font-size:22px;margin:0 0 4px}p.sum{margin:0 0 18px;color:#555}\n"
    << ".step{background:#fff;border-radius:6px;padding:12px 16px;margin:0 0 16px;"
       "box-shadow:0 1px 3px rgba(0,0,0,.15);border-left:6px solid #2a2}\n"
    << ".step.bad{border-left-color:#d22}.step.skip{border-left-color:#aaa}\n"
    << ".step h2{font-size:17px;margin:0 0 4px}.step .cap{margin:0 0 8px}\n"
    << ".outcome{font-size:13px;font-weight:normal;color:#666;margin-left:8px}\n"
    << ".note{color:#a22;margin:0 0 8px}.shots img{max-width:100%;border:1px solid #ccc;margin:0 8px 8px 0;"
       "vertical-align:top}\n"
    << "pre{background:#f0f0f0;padding:6px 8px;font-size:12px;white-space:pre-wrap;word-break:break-all;margin:0}\n"
    << "</style></head><body>\n";
  h << "<h1>" << HtmlEscape(heading) << "</h1>\n";
  h << "<p class=\"sum\">" << steps.size() << " steps: " << passed << " passed, " << failed << " failed, "
    << skipped << " skipped</p>\n";
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const StepRecord& s = steps[i];
    // Steps are numbered from 1 in both the heading and the id anchor, the same numbers
    // RenderTourRecord writes.
    h << "<div class=\"step " << OutcomeClass(s.outcome) << "\" id=\"step" << (i + 1) << "\">\n";
    h << "<h2>" << (i + 1) << ". " << HtmlEscape(s.title) << "<span class=\"outcome\">" << OutcomeWord(s.outcome)
      << "</span></h2>\n";
    if (!s.caption.empty()) h << "<p class=\"cap\">" << HtmlEscape(s.caption) << "</p>\n";
    if (!s.note.empty()) h << "<p class=\"note\">" << HtmlEscape(s.note) << "</p>\n";
    if (!s.screenshots.empty()) {
      h << "<div class=\"shots\">";
      for (const auto& shot : s.screenshots) {
        // A rejected name is skipped without a trace; if every name is rejected, the shots div
        // stays in the page empty.
        if (!IsPlainFileName(shot)) continue;
        h << "<img src=\"" << HtmlEscape(shot) << "\" alt=\"" << HtmlEscape(s.title) << "\">";
      }
      h << "</div>\n";
    }
    if (!s.lines.empty()) {
      h << "<pre>";
      // Each log line is escaped and followed by a newline, and the pre element keeps those
      // breaks.
      for (const auto& line : s.lines) h << HtmlEscape(line) << "\n";
      h << "</pre>\n";
    }
    h << "</div>\n";
  }
  h << "</body></html>\n";
  return h.str();
}

std::string RenderTourRecord(const std::vector<StepRecord>& steps) {
  Json::Value all(Json::arrayValue);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const StepRecord& s = steps[i];
    Json::Value step;
    step["number"] = static_cast<Json::UInt64>(i + 1);
    step["title"] = s.title;
    step["caption"] = s.caption;
    step["outcome"] = OutcomeWord(s.outcome);
    step["note"] = s.note;
    Json::Value& shots = step["screenshots"] = Json::Value(Json::arrayValue);
    for (const auto& shot : s.screenshots) {
      // Uses the same filter as the page, so the record lists only the pictures the page links.
      if (IsPlainFileName(shot)) shots.append(shot);
    }
    all.append(step);
  }
  Json::StreamWriterBuilder writer;
  // A one-space indentation makes the record multi-line, unlike the compact log lines; the
  // appended newline ends the file.
  writer["indentation"] = " ";
  writer["emitUTF8"] = true;
  return Json::writeString(writer, all) + "\n";
}

std::string StepSummaryLine(std::size_t number, const StepRecord& step) {
  std::ostringstream o;
  // "ok" is padded to four characters so the numbers line up after "FAIL" and "skip". For example,
  // step 1 passed gives "ok   1 Repair tool".
  const char* word = step.outcome == StepOutcome::kPassed ? "ok  " : step.outcome == StepOutcome::kFailed ? "FAIL" : "skip";
  o << word << " " << number << " " << step.title;
  // The note follows after a colon only when it is set, as in "FAIL 4 pickwell: choose: timed
  // out".
  if (!step.note.empty()) o << ": " << step.note;
  return o.str();
}

}  // namespace zqhost
