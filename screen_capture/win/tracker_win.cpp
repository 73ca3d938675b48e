/*
 * Connects the core rectangle tracker to Win32. TrackDrag gets a drag plan from the tracker,
 * confines the cursor, and runs RunDragLoop. RunDragLoop pumps the thread's messages while holding
 * mouse capture, feeding each move and the release back through DragTo, which repaints the window
 * or moves an attached window. Screen and capture-client coordinates differ by the virtual screen
 * origin from CurrentScreen(). The file also draws a tracker's frame and handles, and loads a
 * cursor table on first use for WM_SETCURSOR.
 */
#include "win/tracker_win.h"

#include "common/win/scoped.h"
#include "core/cursors.h"
#include "win/capture_globals.h"

namespace zc {

bool SelectionTracker::ToolbarRect(core::Rect* out) const {
  if (!toolbar || !IsWindow(toolbar)) return false;
  RECT r;
  if (!GetWindowRect(toolbar, &r)) return false;
  // With the origin at (-1920, 0), the screen point (100, 50) becomes the client point (2020, 50).
  POINT a = ScreenToCapture(POINT{r.left, r.top});
  POINT b = ScreenToCapture(POINT{r.right, r.bottom});
  *out = core::Rect{a.x, a.y, b.x, b.y};
  return true;
}

POINT ScreenToCapture(POINT screen) {
  return POINT{screen.x - CurrentScreen().originX, screen.y - CurrentScreen().originY};
}

POINT CaptureToScreen(POINT client) {
  return POINT{client.x + CurrentScreen().originX, client.y + CurrentScreen().originY};
}

POINT PointerInCapture() {
  POINT p{};
  GetCursorPos(&p);
  return ScreenToCapture(p);
}

namespace {

// The message's pointer position in capture-window client coordinates,
// whichever window the message was meant for.
POINT MessagePoint(const MSG& msg) {
  // GetMessagePos gives the screen position at the time of the last retrieved message. The casts
  // to short keep coordinates negative on monitors left of or above the primary one.
  DWORD pos = GetMessagePos();
  POINT p{static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos))};
  return ScreenToCapture(p);
}

void MoveAttached(HWND attached, const core::Rect& r) {
  if (!attached) return;
  // The rectangle is normalized, so an inverted rectangle still gives a positive width and height.
  core::Rect n = core::Normalized(r);
  POINT tl = CaptureToScreen(POINT{n.left, n.top});
  SetWindowPos(attached, nullptr, tl.x, tl.y, n.Width(), n.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void RunDragLoop(HWND wnd, const RECT* clip, const DragHandlers& handlers) {
  // Clipping and capture are undone after the loop on every exit path: release, cancel, quit or
  // error.
  if (clip) ClipCursor(clip);
  SetCapture(wnd);
  MSG msg;
  bool done = false;
  while (!done) {
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    // GetMessageW returns 0 for WM_QUIT and -1 on error. A quit is posted again, so the outer
    // message loop still ends.
    if (got <= 0) {
      // Quit during a drag: leave it for the outer loop.
      if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    // Each message is dispatched first, so its window handles it as usual; then the loop reacts.
    // Esc falls through to the right-click cancel, and other keys are ignored.
    DispatchMessageW(&msg);
    switch (msg.message) {
      case WM_KEYDOWN:
        if (msg.wParam != VK_ESCAPE) break;
        [[fallthrough]];
      case WM_RBUTTONDOWN:
        handlers.cancel();
        done = true;
        break;
      case WM_MOUSEMOVE:
      case WM_LBUTTONUP: {
        // A move reports up = false and continues. The release reports up = true and ends the
        // loop.
        done = msg.message == WM_LBUTTONUP;
        handlers.pointer(MessagePoint(msg), done);
        break;
      }
      default:
        break;
    }
    // Activation changes around the drag (a window hidden or shown) may take
    // the mouse away; the drag goes on until the button comes up.
    if (!done && GetCapture() != wnd && IsWindow(wnd)) SetCapture(wnd);
  }
  if (GetCapture() == wnd) ReleaseCapture();
  ClipCursor(nullptr);
}

RECT ConfineToScreen(const core::Rect& confine) {
  POINT a = CaptureToScreen(POINT{confine.left, confine.top});
  POINT b = CaptureToScreen(POINT{confine.right, confine.bottom});
  return RECT{a.x, a.y, b.x, b.y};
}

bool TrackDrag(core::CRectTracker& tracker, HWND wnd, int code, POINT p, bool allowInvert, HWND second,
               HWND attached, const TrackerChanged& changed) {
  HWND holder = GetCapture();
  // The drag is refused when another window holds the mouse.
  if (holder && holder != wnd) return false;
  core::DragPlan plan =
      tracker.BeginDrag(code, core::Point{p.x, p.y}, allowInvert, core::Size{CurrentScreen().width, CurrentScreen().height});
  if (!plan.ok) return false;
  // Pending paints are flushed before the modal loop starts.
  UpdateWindow(wnd);
  if (second) UpdateWindow(second);
  RECT clip = ConfineToScreen(plan.confine);
  DragHandlers handlers;
  // The handlers capture by reference. This is valid because RunDragLoop returns before
  // TrackDrag's locals go away.
  handlers.cancel = [&] {
    tracker.CancelDrag(plan);
    MoveAttached(attached, tracker.rect);
  };
  handlers.pointer = [&](POINT q, bool up) {
    if (code == core::kHitMiddle && !up) SetCursor(LoadCursorW(nullptr, IDC_SIZEALL));
    const core::Rect before = tracker.rect;
    // When DragTo reports no change, nothing is moved, focused or repainted.
    if (!tracker.DragTo(plan, core::Point{q.x, q.y}, up)) return;
    if (attached) {
      MoveAttached(attached, tracker.rect);
      SetFocus(attached);
    }
    if (changed) {
      changed(before, tracker.rect);
    } else {
      InvalidateRect(wnd, nullptr, FALSE);
    }
  };
  // An empty confine means no clipping.
  RunDragLoop(wnd, plan.confine.IsEmpty() ? nullptr : &clip, handlers);
  return tracker.DragChanged(plan);
}

bool Track(core::CRectTracker& tracker, HWND wnd, POINT p, bool allowInvert, HWND second, HWND attached,
           const TrackerChanged& changed) {
  // A negative hit code means the point missed the tracker.
  int code = tracker.HitTest(core::Point{p.x, p.y});
  if (code < 0) return false;
  return TrackDrag(tracker, wnd, code, p, allowInvert, second, attached, changed);
}

void DrawTracker(HDC dc, const core::CRectTracker& t) {
  bool solid = (t.style & core::CRectTracker::kSolidLine) != 0;
  bool dotted = (t.style & core::CRectTracker::kDottedLine) != 0;
  COLORREF colour = static_cast<COLORREF>(t.color);
  if (solid || dotted) {
    // GDI draws PS_DOT only at width 1, so a dotted frame ignores penWidth. A null brush leaves
    // the inside unfilled, and a transparent background leaves the gaps of a dotted line
    // unpainted.
    zq::ScopedPen pen(CreatePen(dotted ? PS_DOT : PS_SOLID, dotted ? 1 : t.penWidth, colour));
    zq::ScopedSelect usePen(dc, pen);
    zq::ScopedSelect noFill(dc, GetStockObject(NULL_BRUSH));
    int oldBk = SetBkMode(dc, TRANSPARENT);
    core::Rect f = t.FrameRect();
    Rectangle(dc, f.left, f.top, f.right, f.bottom);
    SetBkMode(dc, oldBk);
  }
  unsigned mask = t.HandleMask();
  if (mask == 0) return;
  zq::ScopedBrush brush(CreateSolidBrush(colour));
  // Bit i of the mask offers handle i.
  for (int i = core::kHitTopLeft; i < core::kHandleCount; ++i) {
    if (!(mask & (1u << i))) continue;
    RECT r = ToRECT(t.HandleRect(i));
    FillRect(dc, &r, brush);
  }
}

namespace {
// Filled once by LoadCursorTable. g_cursorsLoaded guards against loading it again.
HCURSOR g_cursors[core::kCursorTableSize] = {};
bool g_cursorsLoaded = false;
}  // namespace

void LoadCursorTable() {
  if (g_cursorsLoaded) return;
  for (int i = 0; i < core::kCursorTableSize; ++i) {
    int res = core::CursorResource(i);
    // Resource 0 stands for the system arrow, and a resource that fails to load also falls back to
    // the arrow.
    g_cursors[i] = res ? LoadCursorW(g_module, MAKEINTRESOURCEW(res)) : LoadCursorW(nullptr, IDC_ARROW);
    if (!g_cursors[i]) g_cursors[i] = LoadCursorW(nullptr, IDC_ARROW);
  }
  g_cursorsLoaded = true;
}

HCURSOR CursorAt(int index) {
  LoadCursorTable();
  // An out-of-range index gets the system arrow.
  if (index < 0 || index >= core::kCursorTableSize) return LoadCursorW(nullptr, IDC_ARROW);
  return g_cursors[index];
}

bool TrackerSetCursor(const core::CRectTracker& tracker, HWND wnd, UINT hitArea, bool toolSelected) {
  // Outside the client area it returns false, so the caller's default handling sets the cursor.
  if (hitArea != HTCLIENT) return false;
  POINT p = PointerInCapture();
  int hit = tracker.HitTest(core::Point{p.x, p.y});
  int index = tracker.CursorIndex(hit, toolSelected);
  if (index < 0) return false;
  SetCursor(CursorAt(index));
  return true;
}

}  // namespace zc
