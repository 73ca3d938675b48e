/*
 * Pure capture logic with no window calls, so the Win32 code stays thin. Advance is a small state
 * machine that the Win32 code feeds events to. It returns the next status and the action the
 * caller must perform. The other functions are stand-alone rules: scale sizes, the access
 * comparison, start decisions, key routing, arrow-key nudges clamped to the screen, the dimmed
 * frame areas and output file names.
 */
#include "core/capture_state.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/hover_tree.h"
#include "core/texts.h"

namespace zc::core {

ScaleSettings ScaleFor(bool highDpi) {
  // Every size is a base size times s. For high DPI this gives gap 10, magnifier 236 by 296 and a
  // minimum text box of 70 by 70.
  const int s = highDpi ? 2 : 1;
  ScaleSettings r;
  r.scale = s;
  r.gap = 5 * s;
  r.magnifier = Size{118 * s, 148 * s};
  r.textBoxMin = Size{35 * s, 35 * s};
  return r;
}

bool AccessMatches(const char* given, std::string_view expected) {
  if (!given) return false;
  const std::size_t n = std::strlen(given);
  // A length difference alone already makes the result false. The loop still walks all of
  // expected, so the time spent depends only on its length.
  unsigned diff = n == expected.size() ? 0u : 1u;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Bytes past the end of given are read as 0, so the loop never reads beyond given's
    // terminator.
    const unsigned char g = i < n ? static_cast<unsigned char>(given[i]) : 0;
    diff |= g ^ static_cast<unsigned char>(expected[i]);
  }
  return diff == 0;
}

StartAction DecideStart(bool accessOk, bool windowVisible, bool running) {
  // The checks run in a fixed order: a failed access check wins, then a window already on screen,
  // then a hidden running capture.
  if (!accessOk) return StartAction::kRefuse;
  if (windowVisible) return StartAction::kAlreadyOnScreen;
  if (running) return StartAction::kReshow;
  return StartAction::kFresh;
}

CaptureStep Advance(const CaptureStatus& now, CaptureEvent event) {
  CaptureStep step{now, CaptureAction::kNone};
  CaptureStatus& next = step.next;
  // Idle and Ended are inactive, so step back, cancel and finish do nothing in those states.
  const bool active = now.phase == CapturePhase::kStarting || now.phase == CapturePhase::kChoosing ||
                      now.phase == CapturePhase::kRubberBand || now.phase == CapturePhase::kSelected;
  const auto end = [&](CaptureAction action) {
    // Ending always clears running, the selection and the rubber band together.
    next = CaptureStatus{CapturePhase::kEnded, false, false, false};
    step.action = action;
  };
  switch (event) {
    case CaptureEvent::kStart:
      if (now.phase == CapturePhase::kIdle || now.phase == CapturePhase::kEnded)
        next = CaptureStatus{CapturePhase::kStarting, true, false, false};
      break;
    case CaptureEvent::kWindowShown:
      if (now.phase == CapturePhase::kStarting) next.phase = CapturePhase::kChoosing;
      break;
    case CaptureEvent::kWindowFailed:
      // Without a window nothing could ever show it again: the capture is
      // over and the next start begins afresh.
      if (now.phase == CapturePhase::kStarting) next = CaptureStatus{CapturePhase::kIdle, false, false, false};
      break;
    case CaptureEvent::kRubberBandDown:
      if (now.phase == CapturePhase::kChoosing) {
        next.phase = CapturePhase::kRubberBand;
        next.hasSelection = next.rubberBand = true;
      }
      break;
    case CaptureEvent::kRubberBandUp:
      if (now.phase == CapturePhase::kRubberBand) {
        next.phase = CapturePhase::kSelected;
        next.rubberBand = false;
      }
      break;
    case CaptureEvent::kStepBack:
      if (!active) break;
      if (now.hasSelection) {
        // With a selection, stepping back only drops it and returns to choosing. Without one,
        // stepping back ends the capture.
        next = CaptureStatus{CapturePhase::kChoosing, now.running, false, false};
        step.action = CaptureAction::kDropSelection;
      } else {
        end(CaptureAction::kEnd);
      }
      break;
    case CaptureEvent::kCancel:
      if (active) end(CaptureAction::kEnd);
      break;
    case CaptureEvent::kFinish:
      if (active && now.hasSelection) end(CaptureAction::kFinishAndNotify);
      break;
  }
  return step;
}

LoopKey ClassifyLoopKey(int vk, bool ctrlDown, bool forCaptureOrToolbar, bool hasSelection) {
  switch (vk) {
    case 0x1B: return LoopKey::kPostClose;  // VK_ESCAPE
    // Return outside the capture window and toolbar goes to the arrow-key handler like any
    // ordinary key.
    case 0x0D: return forCaptureOrToolbar ? LoopKey::kCommitAndFinish : LoopKey::kArrowHandler;  // VK_RETURN
    case 'Z': return ctrlDown ? LoopKey::kClickUndo : LoopKey::kNothing;
    case 'S': return ctrlDown && hasSelection ? LoopKey::kClickSave : LoopKey::kNothing;
    default: return LoopKey::kArrowHandler;
  }
}

Point NudgeOffset(const Rect& box, ArrowKey key, int step, const Rect& bounds, bool limited) {
  step = std::max(step, 0);
  // The remaining room is clamped to between 0 and step; unlimited moves always use the full step.
  // The subtraction is done in long long so extreme coordinates cannot overflow. For example,
  // box.left 3, bounds.left 0 and step 10 give dx -3.
  const auto room = [&](long long left) { return limited ? static_cast<int>(std::clamp<long long>(left, 0, step)) : step; };
  switch (key) {
    case ArrowKey::kLeft: return Point{-room(static_cast<long long>(box.left) - bounds.left), 0};
    case ArrowKey::kUp: return Point{0, -room(static_cast<long long>(box.top) - bounds.top)};
    case ArrowKey::kRight: return Point{room(static_cast<long long>(bounds.right) - box.right), 0};
    case ArrowKey::kDown: return Point{0, room(static_cast<long long>(bounds.bottom) - box.bottom)};
  }
  return Point{};
}

Rect NudgeSelection(const Rect& selection, ArrowKey key, int step, Size screen) {
  // Normalised first, so a rubber band dragged up or left is clamped by its true edges.
  const Rect n = Normalized(selection);
  const Point d = NudgeOffset(n, key, step, Rect{0, 0, screen.cx, screen.cy});
  return Offsetted(n, d.x, d.y);
}

Rect SelectionRect(bool hasSelection, const Rect& hovered, const Rect& tracker) {
  // HoveredRectSet decides whether the hovered rectangle counts. Once a selection exists, the
  // tracker always wins.
  if (!hasSelection && HoveredRectSet(hovered)) return hovered;
  return Normalized(tracker);
}

// Right is one less than left and bottom one less than top, so the first rectangle has width and
// height of -1.
Rect RubberBandStart(Point p) { return Rect{p.x + 1, p.y + 1, p.x, p.y}; }

std::array<Rect, 4> DimAreasAround(const Rect& selection, Size screen) {
  const Rect n = Normalized(selection);
  const Rect all{0, 0, screen.cx, screen.cy};
  // Each part is clipped to the screen, so a selection that touches or crosses an edge leaves that
  // part empty.
  return {Intersection(Rect{0, 0, n.left, screen.cy}, all),
          Intersection(Rect{n.left, 0, screen.cx, n.top}, all),
          Intersection(Rect{n.right, 0, screen.cx, screen.cy}, all),
          Intersection(Rect{n.left, n.bottom, screen.cx, screen.cy}, all)};
}

std::string CaptureFileName(const LocalTime& t) {
  char buf[128];
  // The result is cut at 127 bytes if the format and values produce more.
  std::snprintf(buf, sizeof buf, texts::kFileNameFormat, t.year, t.month, t.day, t.hour, t.minute, t.second);
  return buf;
}

std::string AutoSavePath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  path += '\\';
  path += name;
  return path;
}

std::u16string FolderOfPath(std::u16string_view path) {
  // Only the last backslash splits the path. For example, "C:\a\b.png" gives "C:\a", and a name
  // with no backslash gives an empty string.
  const std::size_t pos = path.rfind(u'\\');
  return pos == std::u16string_view::npos ? std::u16string() : std::u16string(path.substr(0, pos));
}

}  // namespace zc::core
