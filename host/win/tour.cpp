/*
 * Runs the scripted tour and supplies each step's Tour helper. RunTour clears old shot*.png files,
 * collects the component groups, and calls Tour::Begin before each step so Shot, AddPicture and
 * Expect have a record and a log mark. A thrown exception marks the step failed, takes a
 * full-screen picture and skips the rest of that group. After each step, the log lines since its
 * mark are stored. Finally RunTour writes index.html and steps.json and returns 0, 1 after a
 * failed step, or 3 when a file could not be written.
 */
#include "win/tour.h"

#include <cstdio>
#include <fstream>

#include "common/testing/win/input.h"
#include "common/testing/win/screen.h"
#include "common/testing/win/wait.h"
#include "common/win/scoped.h"
#include "common/win/screen_png.h"
#include "common/win/text_win.h"
#include "win/components.h"

namespace zqhost {

using namespace zq::test;

namespace {

void Say(const std::string& text) {
  // Progress goes to stderr, keeping stdout for the event log's JSON lines.
  std::fprintf(stderr, "tour: %s\n", text.c_str());
  std::fflush(stderr);
}

std::string Narrow(const std::wstring& w) { return zq::WideToUtf8(w); }

bool WriteText(const std::wstring& path, const std::string& text) {
  const zq::ScopedHandle h(
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(h.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  return ok && written == text.size();
}

}  // namespace

RECT Tour::AreaOf(HWND window) { return AreaAround(window, 12); }

void Tour::Shot(HWND window) {
  // A window of another process that has just appeared may not have painted
  // yet (the screen shows one colour where it is): wait a moment for content.
  zq::test::WaitUntil(
      [&] {
        // Content counts as painted once any pixel differs from the first. WaitUntil's result is
        // ignored, so a window that stays one colour is shot anyway after 3 seconds.
        const Pixels p = GrabWindow(window);
        for (uint32_t c : p.px) {
          if (c != p.px.front()) return true;
        }
        return false;
      },
      3000);
  Shot(AreaOf(window));
}

void Tour::Begin(StepRecord* record) {
  // Must run before each step: Shot and AddPicture write through record_, which is null until
  // then.
  record_ = record;
  mark_ = EventLog::Get().Mark();
}

void Tour::Shot(const RECT& area) {
  PumpFor(150);  // let the windows finish painting
  char name[64];
  // Numbered in the order taken, so the page and the folder read alike.
  std::snprintf(name, sizeof name, "shot%03d.png", ++shots_);
  const std::wstring path = dir_ + L"\\" + zq::Utf8ToWide(name);
  if (zq::SaveScreenAreaPng(area, path)) record_->screenshots.push_back(name);
}

bool Tour::AddPicture(const std::wstring& file) {
  char name[64];
  std::snprintf(name, sizeof name, "shot%03d.png", ++shots_);
  // Shares Shot's numbering. FALSE lets an existing file of that name be overwritten.
  if (!CopyFileW(file.c_str(), (dir_ + L"\\" + zq::Utf8ToWide(name)).c_str(), FALSE)) return false;
  record_->screenshots.push_back(name);
  return true;
}

LogEntry Tour::Expect(const std::string& component, const std::string& name, const std::string& what,
                      const EntryTest& test, DWORD timeoutMs) {
  LogEntry found;
  // Only entries after this step's mark are searched, so matching lines from earlier steps can't
  // satisfy it. A null test matches on component and name alone.
  const bool ok = EventLog::Get().WaitFor(
      mark_,
      [&](const LogEntry& e) { return e.component == component && e.name == name && (!test || test(e)); },
      timeoutMs, &found);
  if (!ok) throw StepFailed("no " + component + " " + name + ": " + what);
  return found;
}

void Tour::WaitUntil(const std::function<bool()>& done, DWORD timeoutMs, const std::string& what) {
  if (!zq::test::WaitUntil(done, timeoutMs)) throw StepFailed(what);
}

namespace {

bool Selected(const std::string& only, const std::string& component) {
  if (only.empty()) return true;
  // Commas around both sides make only whole names match. Example: only "a,bc" and component "b"
  // search ",a,bc," for ",b,", which is absent.
  return ("," + only + ",").find("," + component + ",") != std::string::npos;
}

}  // namespace

int RunTour(const TourOptions& options) {
  // Creates only the last folder level. An existing folder is fine, and a failure is ignored here.
  CreateDirectoryW(options.artifactDir.c_str(), nullptr);
  // Pictures of an earlier run would otherwise sit beside this run's page.
  WIN32_FIND_DATAW fd;
  {
    const zq::ScopedFind find(FindFirstFileW((options.artifactDir + L"\\shot*.png").c_str(), &fd));
    if (find.Valid()) {
      do DeleteFileW((options.artifactDir + L"\\" + fd.cFileName).c_str());
      while (FindNextFileW(find.Get(), &fd));
    }
  }

  Tour tour(options.artifactDir);
  std::vector<TourGroup> groups;
  groups.push_back(RepairToolSteps(options));
  groups.push_back(PictoscopeSteps());
  groups.push_back(FindwellSteps());
  groups.push_back(CaptureSteps());
  groups.push_back(PickwellSteps());

  std::vector<StepRecord> records;
  std::size_t total = 0;
  for (const auto& g : groups) total += g.steps.size();
  // The reserve means push_back never reallocates, so `rec` and the pointer Tour keeps through
  // Begin stay valid.
  records.reserve(total);
  std::string firstFailure;
  std::size_t number = 0;

  for (auto& g : groups) {
    // Not being chosen wins over unavailability. unavailable() is called only for chosen groups
    // that provide it.
    std::string skipWhy = !Selected(options.only, g.component) ? "not chosen for this run (--only " + options.only + ")"
                          : g.unavailable                      ? g.unavailable()
                                                               : std::string();
    for (auto& step : g.steps) {
      ++number;
      // A step counts as passed unless run throws.
      records.push_back({step.title, step.caption, StepOutcome::kPassed, {}, {}, {}});
      StepRecord& rec = records.back();
      if (!skipWhy.empty()) {
        rec.outcome = StepOutcome::kSkipped;
        rec.note = skipWhy;
        Say(StepSummaryLine(number, rec));
        continue;
      }
      Say("[" + std::to_string(number) + "/" + std::to_string(total) + "] " + step.title);
      tour.Begin(&rec);
      try {
        step.run(tour);
      } catch (const std::exception& e) {
        rec.outcome = StepOutcome::kFailed;
        rec.note = e.what();
      }
      if (rec.outcome == StepOutcome::kFailed) {
        // What the screen showed when the step gave up.
        tour.Shot(VirtualScreen());
        if (firstFailure.empty()) firstFailure = "step " + std::to_string(number) + " (" + rec.title + "): " + rec.note;
        // From here on the rest of this group is skipped. skipWhy is recomputed for the next
        // group.
        skipWhy = "an earlier " + g.component + " step failed";
      }
      // Lets late log lines arrive before the step's lines are collected.
      PumpFor(100);
      rec.lines = EventLog::Get().LinesSince(tour.mark());
      Say(StepSummaryLine(number, rec));
    }
    if (g.cleanup) {
      // Cleanup runs even when every step was skipped. Its exceptions are swallowed so one group
      // cannot stop the tour.
      try {
        g.cleanup();
      } catch (...) {
      }
    }
  }

  const std::wstring page = options.artifactDir + L"\\index.html";
  SYSTEMTIME st;
  GetLocalTime(&st);
  char heading[128];
  std::snprintf(heading, sizeof heading, "Zenqo components: the tour (%04d-%02d-%02d %02d:%02d)", st.wYear, st.wMonth,
                st.wDay, st.wHour, st.wMinute);
  // The page is written first; if it fails, steps.json is not attempted.
  if (!WriteText(page, RenderTourPage(heading, records))) {
    Say("could not write " + Narrow(page));
    return 3;
  }
  // The same steps for tools that check the page in a browser.
  if (!WriteText(options.artifactDir + L"\\steps.json", RenderTourRecord(records))) {
    Say("could not write steps.json");
    return 3;
  }
  Say("page: " + Narrow(page));
  if (!firstFailure.empty()) {
    Say("FAILED at " + firstFailure);
    return 1;
  }
  Say("all steps passed or were skipped");
  return 0;
}

}  // namespace zqhost
