/*
 * Decides what the viewer window should do from plain values it passes in: navigation and
 * slideshow indexes, the action for a key, which side button shows, what maximising does, and
 * checks on dropped file names. Nothing keeps state between calls; only the two maximise handlers
 * write anything, and only into the WindowHints handed to them. Tip texts come from texts.h.
 */
#include "core/viewer_rules.h"

#include <algorithm>

#include "core/texts.h"

namespace pictoscope {

const char* TipIcon(TipKind kind) {
  switch (kind) {
    case TipKind::kOk:
      return "tip_ok.png";
    case TipKind::kWarn:
      return "tip_warn.png";
    case TipKind::kError:
      return "tip_error.png";
  }
  // Reached only for a value outside the three enumerators, such as one cast from the int kind the
  // window passes.
  return "tip_ok.png";
}

NavStep PreviousStep(int current, int count) {
  NavStep step;
  if (count <= 0) return step;
  if (current == 0) {
    step.tip = Tip{kTipFirst, TipKind::kWarn};
    return step;
  }
  // A current index outside the list gives neither move nor tip: count 3 with current 5 tries 4,
  // out of range; current -1 tries -2, so unlike NextStep nothing shown does not start anywhere.
  if (current - 1 < 0 || current - 1 >= count) return step;
  step.moves = true;
  step.index = current - 1;
  step.direction = NavDirection::kPrevious;
  return step;
}

NavStep NextStep(int current, int count) {
  NavStep step;
  if (count <= 0) return step;
  // Checked before the nothing-shown case, so one picture with current 0 yields the last-picture
  // tip.
  if (current == count - 1) {
    step.tip = Tip{kTipLast, TipKind::kWarn};
    return step;
  }
  // Nothing shown yet (a first index outside the list): next shows the first.
  const int next = current < 0 ? 0 : current + 1;
  if (next >= count) return step;
  step.moves = true;
  step.index = next;
  step.direction = NavDirection::kNext;
  return step;
}

std::string ThumbnailName(int index) { return "第" + std::to_string(index + 1) + "张"; }

int SlideshowNext(int current, int count) {
  if (count <= 0) return -1;
  if (current < 0) return 0;
  // Wraps to the start: count 3, current 2 gives 0; an index past the list still wraps, current 7
  // gives 2.
  return (current + 1) % count;
}

KeyAction ActionForKey(unsigned vk, const KeyState& k) {
  // Only C and the zoom keys need Ctrl without Shift or Alt; kKey1 accepts Ctrl with other
  // modifiers, and Escape and the arrows ignore modifiers.
  const bool ctrlOnly = k.ctrl && !k.shift && !k.alt;
  switch (vk) {
    case kKeyEscape:
      return k.slideshowRunning ? KeyAction::kStopSlideshow : KeyAction::kClose;
    case kKeyLeft:
      return !k.slideshowRunning && k.prevEnabled ? KeyAction::kPrevious : KeyAction::kNone;
    case kKeyRight:
      return !k.slideshowRunning && k.nextEnabled ? KeyAction::kNext : KeyAction::kNone;
    case kKey1:
      return !k.slideshowRunning && k.ctrl ? KeyAction::kToggleActualSize : KeyAction::kNone;
    case kKeyC:
      return ctrlOnly ? KeyAction::kCopy : KeyAction::kNone;
    case kKeyOemPlus:
      return ctrlOnly ? KeyAction::kZoomIn : KeyAction::kNone;
    case kKeyOemMinus:
      return ctrlOnly ? KeyAction::kZoomOut : KeyAction::kNone;
    default:
      return KeyAction::kNone;
  }
}

SideButtons SideButtonsFor(PointI cursor, int windowWidth, int bandTop, int bandBottom) {
  if (cursor.y < bandTop || cursor.y >= bandBottom) return SideButtons::kNone;
  // Thirds by integer division: width 1000 gives t 333, so x below 333 is prev, below 666 none,
  // below 999 next, and 999 or more kUnchanged; a negative x counts as prev.
  const int t = windowWidth / 3;
  if (cursor.x < t) return SideButtons::kPrev;
  if (cursor.x < 2 * t) return SideButtons::kNone;
  if (cursor.x < 3 * t) return SideButtons::kNext;
  return SideButtons::kUnchanged;
}

bool InBottomBand(int cursorY, int windowHeight, float s, bool stripVisible) {
  return cursorY >= windowHeight - ScaledPx(stripVisible ? 130 : 50, s);
}

MaximiseAction OnMaximiseButton(WindowHints& hints, bool fullSizePending) {
  if (hints.slideshowRunning) hints.layoutReset = true;
  if (hints.maximised) {
    hints.maxChange = MaxChange::kRestored;
    return MaximiseAction::kRestore;
  }
  if (fullSizePending) return MaximiseAction::kDefer;
  hints.maxChange = MaxChange::kMaximised;
  return MaximiseAction::kMaximise;
}

MaximiseAction OnCaptionDoubleClick(WindowHints& hints) {
  if (hints.maximised) {
    hints.maxChange = MaxChange::kRestored;
    return MaximiseAction::kRestore;
  }
  hints.maxChange = MaxChange::kMaximised;
  return MaximiseAction::kMaximise;
}

std::wstring SlashPath(std::wstring_view path) {
  std::wstring out(path);
  for (wchar_t& c : out)
    if (c == L'\\') c = L'/';
  return out;
}

bool IsPictureFileName(std::wstring_view name) {
  // Only the last dot counts and matching is case-sensitive: "a.tar.gif" passes, "A.PNG" does not,
  // and "x.y/noext" fails because its extension would be "y/noext".
  const std::size_t dot = name.rfind(L'.');
  if (dot == std::wstring_view::npos) return false;
  const std::wstring_view ext = name.substr(dot + 1);
  return ext == L"png" || ext == L"jpg" || ext == L"jpeg" || ext == L"gif" || ext == L"bmp";
}

std::wstring FolderOf(std::wstring_view slashedPath) {
  const std::size_t slash = slashedPath.rfind(L'/');
  if (slash == std::wstring_view::npos) return std::wstring();
  return std::wstring(slashedPath.substr(0, slash + 1));
}

int IndexOfFile(const std::vector<std::wstring>& files, std::wstring_view path) {
  for (std::size_t i = 0; i < files.size(); ++i)
    if (files[i] == path) return static_cast<int>(i);
  const auto fold = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; };
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::wstring& f = files[i];
    if (f.size() == path.size() &&
        std::equal(f.begin(), f.end(), path.begin(), [&](wchar_t a, wchar_t b) { return fold(a) == fold(b); }))
      return static_cast<int>(i);
  }
  return -1;
}

Tip ZoomLimitTip(bool zoomIn) { return Tip{zoomIn ? kTipZoomMax : kTipZoomMin, TipKind::kWarn}; }

Tip SendResultTip(int result) {
  if (result == 1) return Tip{kTipSent, TipKind::kOk};
  // Every result, failure and cancellation included, gets TipKind::kOk; any value but 1 or 0, such
  // as -1, reads as cancelled.
  if (result == 0) return Tip{kTipSendFailed, TipKind::kOk};
  return Tip{kTipCancelled, TipKind::kOk};
}

}  // namespace pictoscope
