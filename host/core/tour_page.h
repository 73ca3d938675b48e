#pragma once
// The tour's page: every step in order with its screenshots, caption, outcome
// and the log lines that arrived during it. A page to look at, so it is plain
// HTML with the pictures beside the text and no script.
#include <string>
#include <vector>

namespace zqhost {

enum class StepOutcome { kPassed, kFailed, kSkipped };

struct StepRecord {
  std::string title;                     // "Pictoscope: rotate"
  std::string caption;                   // what the step shows
  StepOutcome outcome = StepOutcome::kPassed;
  std::string note;                      // why it failed or was skipped
  std::vector<std::string> screenshots;  // file names relative to the page
  std::vector<std::string> lines;        // log lines of the step
};

std::string HtmlEscape(const std::string& text);

// The whole page; `heading` names the run (build, time).
std::string RenderTourPage(const std::string& heading, const std::vector<StepRecord>& steps);

// The same steps as JSON for tools that check or redraw the page: an array of
// {"number", "title", "caption", "outcome", "note", "screenshots"} in page
// order, with the screenshots the page links.
std::string RenderTourRecord(const std::vector<StepRecord>& steps);

// One summary line per step for the console: "ok   3 pickwell: ..." etc.
std::string StepSummaryLine(std::size_t number, const StepRecord& step);

}  // namespace zqhost
