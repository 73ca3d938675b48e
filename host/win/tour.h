#pragma once
// The scripted tour: every component driven with real input, one screenshot
// and one expected callback per step, and a page that shows it all.
#include <windows.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/tour_page.h"
#include "win/event_log.h"

namespace zqhost {

struct TourOptions {
  std::wstring artifactDir;  // where index.html and the pictures go
  bool sandbox = false;      // may set up and repair a sandbox installation
  std::string only;          // comma-separated components to run (empty: all)
};

// Returns the process exit code: 0 when no step failed.
int RunTour(const TourOptions& options);

// A step that did not see what it expected.
class StepFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a step can do besides driving windows.
class Tour {
 public:
  explicit Tour(std::wstring dir) : dir_(std::move(dir)) {}
  // Saves the screen area as this step's next picture.
  void Shot(const RECT& area);
  // Saves what the screen shows of a window, once it has painted.
  void Shot(HWND window);
  // Adds a picture file (a component's output) as this step's next picture.
  bool AddPicture(const std::wstring& file);
  // Waits for a log entry of this step; throws StepFailed naming `what`.
  LogEntry Expect(const std::string& component, const std::string& name, const std::string& what,
                  const EntryTest& test = nullptr, DWORD timeoutMs = 20000);
  void Check(bool ok, const std::string& what) {
    if (!ok) throw StepFailed(what);
  }
  // Pumps until `done`; throws StepFailed naming `what` on time-out.
  void WaitUntil(const std::function<bool()>& done, DWORD timeoutMs, const std::string& what);

  // Used by the runner.
  void Begin(StepRecord* record);
  std::size_t mark() const { return mark_; }
  const std::wstring& dir() const { return dir_; }

 private:
  static RECT AreaOf(HWND window);
  std::wstring dir_;
  StepRecord* record_ = nullptr;
  std::size_t mark_ = 0;
  int shots_ = 0;
};

struct TourStep {
  std::string title;
  std::string caption;
  std::function<void(Tour&)> run;
};

// A component's steps run in order; when one fails, the rest of that
// component's steps are skipped (they build on it) and the tour goes on.
struct TourGroup {
  std::string component;
  std::function<std::string()> unavailable;  // non-empty: why the steps are skipped
  std::vector<TourStep> steps;
  std::function<void()> cleanup;  // closes what the steps left open
};

// The groups, one per component (tour_steps_*.cpp).
TourGroup RepairToolSteps(const TourOptions& options);
TourGroup PickwellSteps();
TourGroup PictoscopeSteps();
TourGroup FindwellSteps();
TourGroup CaptureSteps();

}  // namespace zqhost
