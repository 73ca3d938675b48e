/*
 * Computes the image control's zoom, paint rectangle, drag and window geometry as functions over
 * an ImageView and a FitContext. Some of them also read and clear one-shot WindowHints. Fit
 * decides the zoom from the control and displayed sizes, and Layout runs before each paint to
 * place view.paint, using centred to keep the picture's centre. The zoom, rotate and resize
 * operations call Fit and report a ZoomChange. A drag runs BeginDrag, DragTo, then EndDrag, moving
 * view.paint relative to the rectangle saved at the press.
 */
#include "core/image_geometry.h"

#include <algorithm>
#include <climits>

namespace pictoscope {
namespace {

int TruncPx(double v) {
  // NaN fails every comparison, so it lands here; values beyond the int range clamp to INT_MIN or
  // INT_MAX.
  if (!(v > INT_MIN)) return INT_MIN;  // also NaN
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  // Truncates toward zero: 2.9 gives 2, -2.9 gives -2.
  return static_cast<int>(v);
}

bool Quarter(int rotation) { return rotation == 1 || rotation == 3; }

void SetZoom(ImageView& view, float v) { view.zoom = v; }

// Applies v with auto-fit a.
void Apply(ImageView& view, float v, bool autoFit) {
  // Auto-fit is always set; the zoom is written only when it differs.
  view.autoFit = autoFit;
  if (view.zoom != v) SetZoom(view, v);
}

bool Contains(const RectF& r, PointI p) {
  // Half-open on the right and bottom, unlike Inside, which accepts a rectangle touching the far
  // edges.
  return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

bool Inside(float x, float y, float w, float h, const RectI& c) {
  return x >= c.left && y >= c.top && x + w <= c.right && y + h <= c.bottom;
}

SizeI Limit(SizeI size, SizeI workArea) {
  // A work-area side of 0 or less leaves that side unlimited.
  if (workArea.width > 0) size.width = std::min(size.width, workArea.width);
  if (workArea.height > 0) size.height = std::min(size.height, workArea.height);
  return size;
}

}  // namespace

int ScaledPx(int v, float s) { return TruncPx(static_cast<double>(v) * s); }

SizeI DisplayedSize(SizeI natural, float zoom, int kitScale) {
  const double k = kitScale / 100.0;
  // Single precision for the zoom product, as the control keeps its zoom.
  const float w = static_cast<float>(natural.width) * zoom;
  const float h = static_cast<float>(natural.height) * zoom;
  // Example: 800 x 600 at zoom 0.5 with kitScale 125 gives 400 * 1.25 = 500 by 300 * 1.25 = 375.
  return SizeI{TruncPx(w * k), TruncPx(h * k)};
}

void ResetForNewImage(ImageView& view) {
  view.rotation = 0;
  view.zoom = 1.0f;
  view.autoFit = true;
  view.centred = false;
  view.moved = false;
}

FitResult Fit(ImageView& view, bool forced, const FitContext& ctx, WindowHints& hints) {
  const float before = view.zoom;
  FitResult result;
  auto done = [&](float value) {
    result.value = value;
    // Reports whether any Apply in this call changed the zoom, whatever value is returned.
    result.changed = view.zoom != before;
    return result;
  };
  if ((!view.autoFit && !forced) || !view.hasImage || ctx.control.Empty()) return done(1.0f);

  const int W = ctx.control.Width();
  const int H = ctx.control.Height();
  const SizeI shown = DisplayedSize(view.natural, view.zoom, ctx.kitScale);
  const float s = ctx.s;
  int w = shown.width;
  int h = shown.height;
  if (Quarter(view.rotation)) {
    // A turned picture is fitted with its sides swapped and some room to spare.
    w = TruncPx(shown.height + 240.0 * s);
    h = TruncPx(shown.width + 240.0 * s);
  }

  // The loading picture in a window of first size: leave everything alone.
  if (W == ScaledPx(320, s) && H == ScaledPx(150, s) && w == ScaledPx(50, s) && h == ScaledPx(50, s))
    return done(1.0f);
  // Cleared only by a call that gets past the checks above; that call leaves a control of height
  // 150*s alone.
  if (hints.firstFitPending) {
    hints.firstFitPending = false;
    if (H == ScaledPx(150, s)) return done(1.0f);
  }

  // max(…, 1) avoids dividing by zero for an empty picture. Example: a control of 1000 x 800 with
  // w 2000 and h 1000 gives min(0.5, 0.8) = 0.5.
  const float r = std::min(static_cast<float>(W) / static_cast<float>(std::max(w, 1)),
                           static_cast<float>(H) / static_cast<float>(std::max(h, 1)));
  const float v = std::min(r, view.zoom);  // fitting reduces, never enlarges

  // The picture fits with room on both sides. A maximised window keeps v with auto-fit off and
  // returns the zoom; otherwise auto-fit stays on (unless forced) and 1.0 is returned.
  if (W > w && H > h) {
    if (hints.maximised) {
      Apply(view, v, false);
      return done(view.zoom);
    }
    if (!forced) Apply(view, v, true);
    return done(1.0f);
  }

  // When maximised, the fit is followed only for a full-size request, a navigation or a running
  // slideshow; otherwise it is followed unless the window was just restored.
  const bool follow = hints.maximised ? (hints.fullSizeRequested || hints.direction != NavDirection::kNone ||
                                         hints.slideshowRunning)
                                      : hints.maxChange != MaxChange::kRestored;
  if (follow) {
    if (!forced) Apply(view, v, true);
    // Returns v even when forced and so not applied; Refit and ToggleActualSize set it themselves.
    return done(v);
  }
  Apply(view, v, false);
  return done(view.zoom);
}

// Absorbs float noise: 0.9999 gives 999 and is not one, while 1.0004 gives 1000 and is.
bool ZoomIsOne(float zoom) { return TruncPx(static_cast<double>(zoom) * 1000.0) == 1000; }

RectF Layout(ImageView& view, const FitContext& ctx, WindowHints& hints) {
  const SizeI shown = DisplayedSize(view.natural, view.zoom, ctx.kitScale);
  int w = shown.width;
  int h = shown.height;
  const int W = ctx.control.Width();
  const int H = ctx.control.Height();
  const float s = ctx.s;
  // At zoom one the picture is cut to the control, and a side reaching the work-area or window
  // size takes the whole control side.
  if (ZoomIsOne(view.zoom)) {
    w = std::min(w, W);
    h = std::min(h, H);
    if (w >= ctx.workArea.width || w >= ctx.window.width) w = W;
    if (h >= ctx.workArea.height || h >= ctx.window.height) h = H;
  }

  const NavDirection direction = hints.direction;
  // Navigation ends once neither side equals the 50*s loading size; the local copy keeps the old
  // direction for the test below.
  if (direction != NavDirection::kNone && w != ScaledPx(50, s) && h != ScaledPx(50, s))
    hints.direction = NavDirection::kNone;

  const bool reset = hints.layoutReset;
  hints.layoutReset = false;
  // A restore, or a maximise not caused by navigation or a reset, re-centres the picture and
  // consumes maxChange.
  if (hints.maxChange == MaxChange::kRestored ||
      (hints.maxChange == MaxChange::kMaximised && direction == NavDirection::kNone && !reset)) {
    view.centred = false;
    hints.maxChange = MaxChange::kNone;
  }

  RectF paint;
  paint.width = static_cast<float>(w);
  paint.height = static_cast<float>(h);
  if (!view.centred) {
    // The first placement centres the picture in the control and marks it centred, so later
    // layouts keep its centre instead.
    paint.x = ctx.control.left + (W - w) * 0.5f;
    paint.y = ctx.control.top + (H - h) * 0.5f;
    view.centred = true;
  } else {
    // Keep the centre where the picture was.
    paint.x = view.paint.x + (view.paint.width - w) * 0.5f;
    // Example: x 100 with width 400 shrinking to 200 gives x 200, keeping the centre at 300.
    paint.y = view.paint.y + (view.paint.height - h) * 0.5f;
  }
  view.paint = paint;
  return paint;
}

bool ZoomIn(ImageView& view, ZoomChange* change) {
  if (view.placeholder) return false;
  const float v = view.zoom + kZoomStep;
  // A step landing on or above kZoomMax is refused, so the zoom stays below 5.
  if (v >= kZoomMax) return false;
  view.autoFit = false;
  const bool changed = v != view.zoom;
  if (changed) SetZoom(view, v);
  if (change) *change = ZoomChange{changed, view.zoom};
  return true;
}

bool ZoomOut(ImageView& view, float s, ZoomChange* change) {
  if (view.placeholder) return false;
  const float v = view.zoom - kZoomStep;
  if (v <= 0.0f) return false;
  const float least = kMinZoomOutSide * s;
  // Tested against the current paint size, before this step shrinks it.
  if (view.paint.width < least || view.paint.height < least) return false;
  const bool changed = v != view.zoom;
  Apply(view, v, false);
  if (change) *change = ZoomChange{changed, view.zoom};
  return true;
}

bool ToggleActualSize(ImageView& view, const FitContext& ctx, WindowHints& hints, ZoomChange* change) {
  if (view.placeholder) return false;
  const float before = view.zoom;
  // Fit(forced) gives the fitted value, and may already apply it with auto-fit off when maximised
  // or not following.
  FitResult f = Fit(view, true, ctx, hints);
  // If the zoom is away from the fitted value, or the picture was dragged, it returns to the
  // fitted zoom with auto-fit on; otherwise it switches to 1.0.
  if (view.zoom != f.value || view.moved) {
    f = Fit(view, true, ctx, hints);
    view.autoFit = true;
    if (view.zoom != f.value) SetZoom(view, f.value);
    view.centred = false;  // centred again on the next layout
  } else {
    view.autoFit = false;
    if (view.zoom != 1.0f) SetZoom(view, 1.0f);
  }
  view.moved = false;
  if (change) *change = ZoomChange{view.zoom != before, view.zoom};
  return true;
}

bool Rotate(ImageView& view, bool clockwise, const FitContext& ctx, WindowHints& hints, ZoomChange* change) {
  if (view.placeholder) return false;
  const float before = view.zoom;
  // Adding 3 turns counter-clockwise without a negative remainder: 0 goes to 3.
  view.rotation = clockwise ? (view.rotation + 1) % 4 : (view.rotation + 3) % 4;
  // Upright or upside down restarts from zoom 1, so the non-forced fit can shrink it again when
  // auto-fit is on.
  if (view.rotation == 0 || view.rotation == 2) view.zoom = 1.0f;
  Fit(view, false, ctx, hints);
  if (change) *change = ZoomChange{view.zoom != before, view.zoom};
  return true;
}

bool SetRotation(ImageView& view, int n) {
  // Normalises any int: -1 gives 3, -5 gives 3, and 6 gives 2.
  const int turns = ((n % 4) + 4) % 4;
  if (view.placeholder || turns == view.rotation) return false;
  view.rotation = turns;
  return true;
}

ZoomChange ControlRectChanged(ImageView& view, const RectI& rect, const FitContext& ctx, WindowHints& hints) {
  const float before = view.zoom;
  // Fits against the new rectangle rather than the one in ctx.
  FitContext here = ctx;
  here.control = rect;
  // The first rectangle is stored before fitting and later ones after; an equal rectangle does
  // nothing.
  if (view.lastRect.Empty()) {
    view.lastRect = rect;
    Fit(view, false, here, hints);
  } else if (!(rect == view.lastRect)) {
    // Fit never goes above the current zoom, so a control that grew both ways resets to 1 to let
    // the picture grow back.
    if (rect.Width() > view.lastRect.Width() && rect.Height() > view.lastRect.Height()) view.zoom = 1.0f;
    Fit(view, false, here, hints);
    view.lastRect = rect;
  }
  return ZoomChange{view.zoom != before, view.zoom};
}

ZoomChange Refit(ImageView& view, const FitContext& ctx, WindowHints& hints) {
  const float before = view.zoom;
  const FitResult f = Fit(view, true, ctx, hints);
  view.autoFit = true;
  if (view.zoom != f.value) SetZoom(view, f.value);
  view.centred = false;
  return ZoomChange{view.zoom != before, view.zoom};
}

bool BeginDrag(ImageView& view, PointI point) {
  // Cleared first, so a press outside the picture cannot leave an old movement flag for EndDrag.
  view.pressMoved = false;
  if (view.placeholder || !Contains(view.paint, point)) return false;
  view.pressPoint = point;
  view.paintAtPress = view.paint;
  view.dragging = true;
  return true;
}

bool DragTo(ImageView& view, PointI point, const RectI& bounds) {
  // Bounds are inclusive on all four sides; a point outside is ignored without ending the drag.
  if (!view.dragging || point.x < bounds.left) return false;
  if (point.y < bounds.top || point.y > bounds.bottom || point.x > bounds.right) return false;
  // Offsets are taken from the rectangle saved at the press, so moves do not accumulate. Example:
  // a press at (100,100) with x 50, moved to (130,90), gives x 80 and y 10 less.
  view.paint.x = view.paintAtPress.x + static_cast<float>(point.x - view.pressPoint.x);
  view.paint.y = view.paintAtPress.y + static_cast<float>(point.y - view.pressPoint.y);
  view.paint.width = view.paintAtPress.width;
  view.paint.height = view.paintAtPress.height;
  view.moved = true;
  view.pressMoved = true;
  return true;
}

bool EndDrag(ImageView& view) {
  // A click is a press that started a drag and never moved.
  const bool click = view.dragging && !view.pressMoved;
  view.dragging = false;
  view.pressMoved = false;
  return click;
}

RectI GetDragBounds(const DragLayout& l) {
  // Half the space left beside the buttons and picture, using integer division. Example: window
  // 1000, buttons 50 each and image 600 give a 150, left 207 and right 793.
  const int a = (l.window.width - l.prevWidth - l.image.width - l.nextWidth) / 2;
  const int b = (l.window.height - l.titleHeight - l.image.height - l.toolHeight) / 2;
  RectI r;
  r.left = l.prevWidth + a + 7;
  r.right = l.window.width - a - l.nextWidth - 7;
  r.top = l.titleHeight + b + 7;
  r.bottom = l.window.height - b - l.toolHeight - 7;
  return r;
}

RectF ThumbnailSource(SizeI picture, SizeI item) {
  const float pw = static_cast<float>(picture.width);
  const float ph = static_cast<float>(picture.height);
  const float iw = static_cast<float>(item.width);
  const float ih = static_cast<float>(item.height);
  RectF whole{0, 0, pw, ph};
  if (item.width <= 0 || item.height <= 0) return whole;
  const bool wider = picture.width > item.width;
  const bool taller = picture.height > item.height;
  if (wider && taller) {
    // Both sides larger: the largest item-shaped region, centred. Example: picture 400 x 300 with
    // item 100 x 100 gives m 3 and a region of 300 x 300 at (50, 0).
    const float m = std::min(ph / ih, pw / iw);
    const float sw = m * iw;
    const float sh = m * ih;
    return RectF{(pw - sw) * 0.5f, (ph - sh) * 0.5f, sw, sh};
  }
  // Only one side larger: that side is cut to the item's size, centred. Example: 400 x 80 into 100
  // x 100 gives (150, 0, 100, 80).
  if (wider) return RectF{(pw - iw) * 0.5f, 0, iw, ph};
  if (taller) return RectF{0, (ph - ih) * 0.5f, pw, ih};
  return whole;
}

SizeI MinimumWindowSize(float s) { return SizeI{ScaledPx(480, s), ScaledPx(260, s)}; }

SizeI FirstWindowSize(SizeI picture, float s, SizeI workArea) {
  const SizeI least = MinimumWindowSize(s);
  // The picture is scaled by s here, unlike in DropWindowSize. Example with s 1.5 and 200 x 100:
  // 540 x 315, raised to the minimum of 720 x 390.
  SizeI size{TruncPx(picture.width * static_cast<double>(s) + 160.0 * s),
             TruncPx(picture.height * static_cast<double>(s) + 110.0 * s)};
  size.width = std::max(size.width, least.width);
  size.height = std::max(size.height, least.height);
  return Limit(size, workArea);
}

SizeI DropWindowSize(SizeI picture, float s, SizeI workArea) {
  const SizeI least = MinimumWindowSize(s);
  SizeI size{TruncPx(picture.width + 180.0 * s), TruncPx(picture.height + 130.0 * s)};
  size.width = std::max(size.width, least.width);
  size.height = std::max(size.height, least.height);
  return Limit(size, workArea);
}

PointI CentreInWorkArea(SizeI size, const RectI& workArea) {
  // Example: 800 x 600 in a work area from 0,0 to 1920,1040 gives (560, 220); the clamps below put
  // a larger window at the left or top edge.
  PointI p{workArea.left + (workArea.Width() - size.width) / 2, workArea.top + (workArea.Height() - size.height) / 2};
  p.x = std::max(workArea.left, std::min(p.x, workArea.right - size.width));
  p.y = std::max(workArea.top, std::min(p.y, workArea.bottom - size.height));
  return p;
}

std::optional<int> LiftedTop(int top, const RectI& workArea, float s) {
  // Example with s 1 and a work-area bottom of 1040: the line is 1000, so top 1010 becomes 1000
  // and top 1000 stays.
  const int line = workArea.bottom - ScaledPx(40, s);
  if (top > line) return line;
  return std::nullopt;
}

bool PaintRectInside(const RectF& paint, int rotation, const RectI& control) {
  if (!Inside(paint.x, paint.y, paint.width, paint.height, control)) return false;
  if (!Quarter(rotation)) return true;
  const float cx = paint.x + paint.width * 0.5f;
  const float cy = paint.y + paint.height * 0.5f;
  // Uses the same centre with width and height swapped, as the picture looks after a quarter turn.
  return Inside(cx - paint.height * 0.5f, cy - paint.width * 0.5f, paint.height, paint.width, control);
}

bool CanWheelZoomOut(const RectI& control, int availableHeight, const RectF& paint, float s) {
  const float cx = static_cast<float>(control.left);
  const float cy = static_cast<float>(control.top);
  const float cw = static_cast<float>(control.Width());
  const float ch = static_cast<float>(availableHeight);
  // Together these tests require the picture's right edge at least 60*s past the control's left
  // edge and its left edge at most cw - 60*s in. They also require its bottom at least 70*s below
  // the top and its top at most ch - 65*s down.
  if (cx + 10 * s > paint.x + paint.width - 50 * s) return false;
  if (paint.x + 50 * s > cx + cw - 10 * s) return false;
  if (cy + 10 * s > paint.y + paint.height - 60 * s) return false;
  if (paint.y + 75 * s > cy + ch + 10 * s) return false;
  return true;
}

bool OverImage(PointI p, const RectI& control, int availableHeight) {
  // Half-open: the right edge and the line at top + availableHeight count as outside.
  return p.x >= control.left && p.x < control.right && p.y >= control.top && p.y < control.top + availableHeight;
}

ImageHit HitOverImage(const RectF& paint, int rotation, const RectI& control) {
  return PaintRectInside(paint, rotation, control) ? ImageHit::kCaption : ImageHit::kClient;
}

int StripScrollPosition(int itemLeft, int stripWidth, int firstItemLeft) {
  // Example: itemLeft 900, stripWidth 600 and firstItemLeft 20 give 900 - 300 - 20 + 45 = 625.
  return itemLeft - stripWidth / 2 - firstItemLeft + 45;
}

}  // namespace pictoscope
