#pragma once
// The Windows side of the rectangle tracker: the modal drag loop with pointer
// confinement and mouse capture, drawing the frame and handles, and cursors.
#include <windows.h>

#include <functional>

#include "core/rect_tracker.h"

namespace zc {

inline RECT ToRECT(const core::Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }
inline core::Rect FromRECT(const RECT& r) { return core::Rect{r.left, r.top, r.right, r.bottom}; }

// The selection's tracker: knows the toolbar window, whose rectangle hits as 9.
class SelectionTracker : public core::CRectTracker {
 public:
  HWND toolbar = nullptr;
  bool ToolbarRect(core::Rect* out) const override;
};

// The modal drag loop every tracker shares: confines the pointer to `clip`
// (screen coordinates; null: anywhere), holds the mouse for `wnd` and pumps
// messages, handing each move and the release to `pointer` (client point of
// the capture window, whether it was the release) until the button comes
// up, or calling `cancel` on Esc or a right click.
struct DragHandlers {
  std::function<void(POINT, bool up)> pointer;
  std::function<void()> cancel;
};
void RunDragLoop(HWND wnd, const RECT* clip, const DragHandlers& handlers);
// A tracker's pointer confinement (client coordinates) on the screen.
RECT ConfineToScreen(const core::Rect& confine);

// Told of each change of the rectangle during a drag (before, after), to
// repaint what changed; without one the whole window is repainted.
using TrackerChanged = std::function<void(const core::Rect& before, const core::Rect& after)>;

// Runs the drag of hit code `code` at client point `p` of `wnd` (the capture
// window). `second` is updated before the drag starts; `attached` follows the
// rectangle (in screen coordinates) and gets the focus. Returns whether the
// rectangle changed; false at once when another window holds the mouse or
// the drag cannot start.
bool TrackDrag(core::CRectTracker& tracker, HWND wnd, int code, POINT p, bool allowInvert,
               HWND second = nullptr, HWND attached = nullptr, const TrackerChanged& changed = nullptr);
// Hit-tests `p` and drags with that code; false for -1.
bool Track(core::CRectTracker& tracker, HWND wnd, POINT p, bool allowInvert, HWND second = nullptr,
           HWND attached = nullptr, const TrackerChanged& changed = nullptr);

// Frame (solid or dotted, as the style says) and the offered handle squares.
void DrawTracker(HDC dc, const core::CRectTracker& tracker);

// Loads the cursor table (once per process).
void LoadCursorTable();
HCURSOR CursorAt(int index);
// WM_SETCURSOR for a tracker: sets the cursor of the hit under the pointer
// and returns true, or returns false when the tracker sets none.
bool TrackerSetCursor(const core::CRectTracker& tracker, HWND wnd, UINT hitArea, bool toolSelected);

// The capture window's client point of a screen point (the window sits at the
// virtual screen's origin).
POINT ScreenToCapture(POINT screen);
POINT CaptureToScreen(POINT client);
// The pointer now, in client coordinates of the capture window.
POINT PointerInCapture();

}  // namespace zc
