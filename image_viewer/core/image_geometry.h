#pragma once
// Geometry of the image control and the viewer window as plain values: fit,
// layout, zoom steps, rotation, drag, thumbnail crop, window sizes and the
// hit-test tests. Pixels are client pixels of the window; s is the screen's
// horizontal DPI / 96.
#include <optional>

namespace pictoscope {

struct PointI {
  int x = 0, y = 0;
};
struct SizeI {
  int width = 0, height = 0;
  bool operator==(const SizeI& o) const { return width == o.width && height == o.height; }
};
struct RectI {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Empty() const { return right <= left || bottom <= top; }
  bool operator==(const RectI& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};
struct RectF {
  float x = 0, y = 0, width = 0, height = 0;
  bool operator==(const RectF& o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height;
  }
};

// Stored as ints by the window: -1 none, 0 maximised, 1 restored.
enum class MaxChange { kNone = -1, kMaximised = 0, kRestored = 1 };
// -1 none, 0 previous, 1 next.
enum class NavDirection { kNone = -1, kPrevious = 0, kNext = 1 };

// Window state that fitting and layout read (and partly clear).
struct WindowHints {
  bool maximised = false;
  MaxChange maxChange = MaxChange::kNone;
  NavDirection direction = NavDirection::kNone;
  bool layoutReset = false;        // one-shot: read and cleared by Layout
  bool fullSizeRequested = false;  // never cleared
  bool firstFitPending = true;     // cleared by the first Fit that gets that far
  bool slideshowRunning = false;
};

// What the image control keeps about the shown picture.
struct ImageView {
  SizeI natural;             // the picture's natural size; 0 x 0 without an image
  bool hasImage = false;     // a decoded image exists (placeholders included)
  bool placeholder = true;   // "loader.gif" / "error404.png" shown
  float zoom = 1.0f;
  int rotation = 0;          // quarter turns clockwise, 0..3
  bool autoFit = true;
  RectF paint;               // where the picture is drawn
  RectF paintAtPress;
  PointI pressPoint;
  bool dragging = false;
  bool centred = false;
  bool moved = false;
  bool pressMoved = false;
  RectI lastRect;            // control rectangle at the previous size event
};

// The surroundings a fit or layout needs.
struct FitContext {
  RectI control;       // the control's rectangle (client pixels)
  float s = 1.0f;      // screen DPI / 96
  int kitScale = 100;  // the skin kit's DPI factor in percent
  SizeI workArea;      // of the monitor the window is on
  SizeI window;        // the window's size
};

// Zoom limits and step.
constexpr float kZoomStep = 0.05f;
constexpr float kZoomMax = 5.0f;
constexpr int kMinZoomOutSide = 70;  // times s: no zoom-out below this paint size

// v * s truncated, the way scaled constants are compared with pixels.
int ScaledPx(int v, float s);

// The picture's drawn size at `zoom`: natural size * zoom * kit factor, truncated.
SizeI DisplayedSize(SizeI natural, float zoom, int kitScale);

// Resets after a new image: rotation 0, zoom 1, auto-fit on, not centred,
// not moved. (The caller then corrects the orientation and fits.)
void ResetForNewImage(ImageView& view);

// Result of an operation that may change the zoom.
struct ZoomChange {
  bool changed = false;  // zoom changed: tell the listener and repaint
  float zoom = 1.0f;     // the zoom afterwards
};

// Fit(forced): the fitted zoom value; applies it to `view` as the rules say.
// `changed` reports whether view.zoom changed. Clears hints.firstFitPending
// when it gets that far.
struct FitResult {
  float value = 1.0f;
  bool changed = false;
};
FitResult Fit(ImageView& view, bool forced, const FitContext& ctx, WindowHints& hints);

// Layout before each paint: places the paint rectangle (view.paint), updates
// centred and the one-shot hints. Returns the new paint rectangle.
RectF Layout(ImageView& view, const FitContext& ctx, WindowHints& hints);
// Zoom is exactly 1 in the sense of Layout: int(zoom * 1000) == 1000.
bool ZoomIsOne(float zoom);

// One zoom step in (single precision); false when a placeholder is shown or
// zoom + 0.05 reaches 5.0. Turns auto-fit off.
bool ZoomIn(ImageView& view, ZoomChange* change = nullptr);
// One zoom step out; false for a placeholder, when zoom - 0.05 <= 0, or when
// the paint width or height is already below 70 * s.
bool ZoomOut(ImageView& view, float s, ZoomChange* change = nullptr);

// Ctrl+1: toggles between the fitted zoom (re-centred) and 1.0.
// Nothing for a placeholder. Returns whether anything was done (repaint).
bool ToggleActualSize(ImageView& view, const FitContext& ctx, WindowHints& hints, ZoomChange* change = nullptr);

// A quarter turn; rotation 0 or 2 afterwards resets zoom to 1.0, then fits.
// Nothing (false) for a placeholder.
bool Rotate(ImageView& view, bool clockwise, const FitContext& ctx, WindowHints& hints,
            ZoomChange* change = nullptr);
// Sets the rotation to n quarter turns (taken modulo 4, so any int is safe).
// False (nothing to do) for a placeholder or an unchanged rotation.
bool SetRotation(ImageView& view, int n);

// The control's rectangle changed: the first time it is stored and the
// picture fitted; later, a rectangle that grew in both directions resets the
// zoom to 1 first. Returns the fit's zoom change.
ZoomChange ControlRectChanged(ImageView& view, const RectI& rect, const FitContext& ctx, WindowHints& hints);

// Refit on window size or DPI change: Fit(forced), auto-fit on, zoom set to
// the result, re-centred.
ZoomChange Refit(ImageView& view, const FitContext& ctx, WindowHints& hints);

// Drag: press inside the paint rectangle (and no placeholder) starts a drag.
bool BeginDrag(ImageView& view, PointI point);
// A move while dragging inside `bounds` moves the paint rectangle; true when
// it moved (tell the listener, repaint).
bool DragTo(ImageView& view, PointI point, const RectI& bounds);
// Release: true when the press should count as a click (no movement).
bool EndDrag(ImageView& view);

// The area in which a drag may move (client pixels).
struct DragLayout {
  SizeI window;             // Ww, Wh
  int prevWidth = 0;        // btn_prev
  int nextWidth = 0;        // btn_next
  SizeI image;              // gif_image
  int titleHeight = 0;      // hor_title
  int toolHeight = 0;       // hor_tool
};
RectI GetDragBounds(const DragLayout& l);

// Source region of a picture pw x ph drawn into a thumbnail item iw x ih:
// centred, cropped to the item's shape.
RectF ThumbnailSource(SizeI picture, SizeI item);

// The window's size for a first picture of natural size `picture`: at least
// 480*s x 260*s, at most the work area.
SizeI FirstWindowSize(SizeI picture, float s, SizeI workArea);
// The window's size for a dropped picture: (w + 180*s) x (h + 130*s), at
// least 480*s x 260*s, at most the work area.
SizeI DropWindowSize(SizeI picture, float s, SizeI workArea);
// The minimum tracking size 480*s x 260*s.
SizeI MinimumWindowSize(float s);
// Top-left corner that centres `size` on `workArea`, kept inside it (a window
// larger than the work area starts at its left/top edge).
PointI CentreInWorkArea(SizeI size, const RectI& workArea);
// A moved window whose top lies below workArea.bottom - 40*s goes up to that
// line; nullopt when it may stay.
std::optional<int> LiftedTop(int top, const RectI& workArea, float s);

// Whether the paint rectangle lies wholly inside the control; for rotation 1
// or 3 the rectangle turned about its centre must fit too.
bool PaintRectInside(const RectF& paint, int rotation, const RectI& control);
// The wheel's zoom-out test: false when the picture would leave too little of
// itself inside the control (control at cx,cy of width cw and available
// height ch).
bool CanWheelZoomOut(const RectI& control, int availableHeight, const RectF& paint, float s);
// A point over the control within its width and the available height.
bool OverImage(PointI p, const RectI& control, int availableHeight);

// Hit test of a point over the picture: caption (drag moves the window) when
// the picture lies inside the control, else client (the control pans).
enum class ImageHit { kCaption, kClient };
ImageHit HitOverImage(const RectF& paint, int rotation, const RectI& control);

// Horizontal scroll position that brings the current thumbnail to the middle.
int StripScrollPosition(int itemLeft, int stripWidth, int firstItemLeft);

}  // namespace pictoscope
