#pragma once
// The capture as a whole: scale-dependent sizes, how StartScreenCapture
// decides, the capture's states and the one function that changes them, the
// message loop's key rules, selection nudges, the frame's dimmed areas, the
// access check and the output file names.
#include <array>
#include <string>
#include <string_view>

#include "core/geometry.h"

namespace zc::core {

// Sizes that follow the scale factor s.
struct ScaleSettings {
  int scale = 1;
  int gap = 5;
  Size magnifier{118, 148};
  Size textBoxMin{35, 35};
};
// Sizes for s = 1 or s = 2 (high DPI). Derived from s alone, so asking for
// high DPI twice gives the same sizes as once.
ScaleSettings ScaleFor(bool highDpi);

// Whether `given` equals `expected` byte for byte (null never does). Takes
// the same time whatever the position of a difference.
bool AccessMatches(const char* given, std::string_view expected);

// What StartScreenCapture does after the access check.
enum class StartAction {
  kRefuse = -1,        // wrong access string: nothing stored
  kFresh = 0,          // grab, start the capture thread
  kReshow = 1,         // grab again and show the hidden window
  kAlreadyOnScreen = 2 // a capture is on screen: nothing else happens
};
StartAction DecideStart(bool accessOk, bool windowVisible, bool running);

// The capture's states.
enum class CapturePhase {
  kIdle,        // no thread
  kStarting,    // thread running, window not yet shown
  kChoosing,    // choosing a region (hovered window outlined)
  kRubberBand,  // a region is being dragged out
  kSelected,    // a region is selected (with or without a tool)
  kEnded,       // window destroyed
};
enum class CaptureEvent {
  kStart,           // StartScreenCapture started the thread (or re-showed the window)
  kWindowShown,     // the capture window is up
  kWindowFailed,    // the capture window could not be made: back to idle, the next start is fresh
  kRubberBandDown,  // button down outside the selection with none yet
  kRubberBandUp,    // button up: the region is selected
  kStepBack,        // right button up, or undo with nothing to undo
  kCancel,          // Esc, exit, a close request: selection dropped, then step back
  kFinish,          // finish with a path
};
// What the glue must do for a transition.
enum class CaptureAction {
  kNone,
  kDropSelection,      // forget the selection and repaint; the capture goes on
  kEnd,                // destroy the window, clear the running flag; no callback
  kFinishAndNotify,    // output, destroy the window, clear running, then notify the host
};
struct CaptureStatus {
  CapturePhase phase = CapturePhase::kIdle;
  bool running = false;       // the capture-running flag
  bool hasSelection = false;
  bool rubberBand = false;
};
struct CaptureStep {
  CaptureStatus next;
  CaptureAction action = CaptureAction::kNone;
};
// The one place where a capture's state changes. Events that do not apply
// to the current state change nothing (kNone), e.g. finishing without a
// selection.
CaptureStep Advance(const CaptureStatus& now, CaptureEvent event);

// The capture thread's rule for a key-down, before translation and dispatch.
enum class LoopKey {
  kPostClose,        // Esc: post 1140 whatever has the focus
  kCommitAndFinish,  // Enter for the capture window or the toolbar: 1141 (wParam 1), then 1139
  kClickUndo,        // Ctrl+Z
  kClickSave,        // Ctrl+S with a selection
  kNothing,          // Z or S without their conditions
  kArrowHandler,     // any other key: the arrow-key handler
};
LoopKey ClassifyLoopKey(int vk, bool ctrlDown, bool forCaptureOrToolbar, bool hasSelection);

// The selection nudged by `step` towards `key`, never past 0 on the left and
// top nor past the screen's width and height (the step shrinks to what is
// left). Unchanged when already there.
Rect NudgeSelection(const Rect& selection, ArrowKey key, int step, Size screen);
// Offset (dx, dy) moving `box` by `step` towards `key` without its side
// passing the same side of `bounds` (when `limited`); 0 when already at or
// past that side.
Point NudgeOffset(const Rect& box, ArrowKey key, int step, const Rect& bounds, bool limited = true);

// The selection the rest of the capture uses: the hovered rectangle while no
// selection exists and one is set, else the tracker's rectangle normalised.
Rect SelectionRect(bool hasSelection, const Rect& hovered, const Rect& tracker);
// The rubber band's first rectangle for a button down at p: (x+1, y+1, x, y).
Rect RubberBandStart(Point p);
// The "no selection" rectangle (-10, -10, -10, -10).
constexpr Rect kNoSelection{-10, -10, -10, -10};

// The dimmed copy drawn around a selection: left of it at full height; above
// it from its left edge to the screen's right; right of it at full height;
// below it from its left edge. Empty parts are all zero.
std::array<Rect, 4> DimAreasAround(const Rect& selection, Size screen);

// Local time, as the file names use it.
struct LocalTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
// "Zenqo截图%4d%02d%02d%02d%02d%02d.png" (UTF-8) for auto-save and the save dialog.
std::string CaptureFileName(const LocalTime& t);
// folder + "\" + name.
std::string AutoSavePath(std::string_view folder, std::string_view name);
// The text before the last backslash of a chosen file (UTF-16, so no
// double-byte character is mistaken for a backslash); empty when there is none.
std::u16string FolderOfPath(std::u16string_view path);

// Clipboard attempts at finish, and the slider value set the first time.
constexpr int kClipboardAttempts = 3;
constexpr int kSliderFirstValue = 50;
// Milliseconds waited after a rubber band's button up before a click takes the hovered window.
constexpr int kClickSettleMs = 500;

}  // namespace zc::core
