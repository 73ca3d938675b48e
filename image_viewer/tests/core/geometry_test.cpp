// Geometry of the image control and the window: fit, layout, zoom limits,
// rotation, drag, thumbnail crop, window sizes and the hit-test tests.
#include <gtest/gtest.h>

#include <optional>

#include "core/image_geometry.h"

namespace pictoscope {
namespace {

// Builds a loaded picture that is not a placeholder, with its natural size, zoom, rotation in
// quarter turns and auto-fit state.
ImageView Picture(int w, int h, float zoom = 1.0f, int rotation = 0, bool autoFit = true) {
  ImageView v;
  v.natural = SizeI{w, h};
  v.hasImage = true;
  v.placeholder = false;
  v.zoom = zoom;
  v.rotation = rotation;
  v.autoFit = autoFit;
  return v;
}

FitContext Control(int W, int H, float s = 1.0f, int kit = 100) {
  FitContext c;
  // The control sits at (80, 40), and the window is 160 wider and 100 taller than the control. The
  // work area is fixed at 1920 x 1040 unless a test replaces it.
  c.control = RectI{80, 40, 80 + W, 40 + H};
  c.s = s;
  c.kitScale = kit;
  c.workArea = SizeI{1920, 1040};
  c.window = SizeI{W + 160, H + 100};
  return c;
}

// Default hints have the first fit pending; this helper clears that flag so most rows test an
// ordinary fit.
WindowHints Settled() {
  WindowHints h;
  h.firstFitPending = false;
  return h;
}

TEST(DisplayedSize, ZoomThenKitFactorTruncated) {
  EXPECT_EQ(DisplayedSize({1000, 500}, 1.0f, 100), (SizeI{1000, 500}));
  EXPECT_EQ(DisplayedSize({1000, 500}, 1.0f, 200), (SizeI{2000, 1000}));
  EXPECT_EQ(DisplayedSize({1000, 500}, 0.25f, 100), (SizeI{250, 125}));
  EXPECT_EQ(DisplayedSize({3, 3}, 0.5f, 100), (SizeI{1, 1}));
  EXPECT_EQ(DisplayedSize({3, 3}, 0.5f, 150), (SizeI{2, 2}));
}

// Fit returns the zoom that shows the whole picture, capped at 1, as min(control width / width,
// control height / height); 1600 x 1200 in 800 x 600 gives 0.5. Whether the view takes that zoom,
// and whether auto-fit stays on, depends on each row's flags and hints.
TEST(Fit, Table) {
  struct Row {
    const char* name;
    ImageView view;
    FitContext ctx;
    WindowHints hints;
    bool forced;
    float value;      // what Fit returns
    float zoom;       // zoom afterwards
    bool autoFit;     // auto-fit afterwards
    bool firstPendingAfter;
  };
  // A default view has no image, so Fit returns 1 and changes nothing.
  ImageView none;
  // The maximised variants differ only in the one hint that decides whether a too-large picture
  // keeps auto-fit on.
  WindowHints maximised = Settled();
  maximised.maximised = true;
  WindowHints maxFull = maximised;
  maxFull.fullSizeRequested = true;
  WindowHints maxNext = maximised;
  maxNext.direction = NavDirection::kNext;
  WindowHints maxShow = maximised;
  maxShow.slideshowRunning = true;
  WindowHints restored = Settled();
  restored.maxChange = MaxChange::kRestored;
  // With the flag set, a 50 x 50 picture in a 150-high control (300 at kitScale 200) keeps zoom 1
  // and leaves the flag set. A 1600 x 1200 picture there keeps zoom 1 but clears the flag, and in
  // an 800 x 600 control the fit goes on to 0.5.
  WindowHints first;  // first fit pending

  // At kitScale 200, 500 x 400 counts as 1000 x 800, so min(0.8, 0.75) = 0.75. A quarter turn
  // swaps the sides and adds 240 to each, so 600 x 200 becomes 440 x 840 and gives 600 / 840. A
  // forced fit only reports its value, and a fitting picture returns 1 but keeps a lower zoom.
  // Auto-fit goes off when the window is maximised or just restored, unless full size was asked, a
  // direction is set or a slideshow runs.
  const Row rows[] = {
      {"no image", none, Control(800, 600), Settled(), false, 1.0f, 1.0f, true, false},
      {"auto-fit off, not forced", Picture(1600, 1200, 1.0f, 0, false), Control(800, 600), Settled(), false, 1.0f,
       1.0f, false, false},
      {"empty control", Picture(1600, 1200), Control(0, 600), Settled(), false, 1.0f, 1.0f, true, false},
      {"loading picture in the first-size window", Picture(50, 50), Control(320, 150), first, false, 1.0f, 1.0f,
       true, true},
      {"loading picture at 200 %", Picture(50, 50, 1.0f, 0, true), Control(640, 300, 2.0f, 200), first, false, 1.0f,
       1.0f, true, true},
      {"first fit in a 150 high control waits", Picture(1600, 1200), Control(400, 150), first, false, 1.0f, 1.0f,
       true, false},
      {"first fit elsewhere goes on", Picture(1600, 1200), Control(800, 600), first, false, 0.5f, 0.5f, true, false},
      {"fits, window normal", Picture(400, 300), Control(800, 600), Settled(), false, 1.0f, 1.0f, true, false},
      {"fits at a reduced zoom, never enlarged", Picture(400, 300, 0.5f), Control(800, 600), Settled(), false, 1.0f,
       0.5f, true, false},
      {"fits, window maximised", Picture(400, 300), Control(800, 600), maximised, false, 1.0f, 1.0f, false, false},
      {"too large, follows the space", Picture(1600, 1200), Control(800, 600), Settled(), false, 0.5f, 0.5f, true,
       false},
      {"too large, forced: value only", Picture(1600, 1200), Control(800, 600), Settled(), true, 0.5f, 1.0f, true,
       false},
      {"too large after a restore", Picture(1600, 1200), Control(800, 600), restored, false, 0.5f, 0.5f, false,
       false},
      {"too large, maximised without reason", Picture(1600, 1200), Control(800, 600), maximised, false, 0.5f, 0.5f,
       false, false},
      {"too large, maximised, full size asked", Picture(1600, 1200), Control(800, 600), maxFull, false, 0.5f, 0.5f,
       true, false},
      {"too large, maximised, navigating", Picture(1600, 1200), Control(800, 600), maxNext, false, 0.5f, 0.5f, true,
       false},
      {"too large, maximised, slideshow", Picture(1600, 1200), Control(800, 600), maxShow, false, 0.5f, 0.5f, true,
       false},
      {"limited by the height", Picture(800, 1200), Control(800, 600), Settled(), false, 0.5f, 0.5f, true, false},
      {"kit factor counts", Picture(500, 400, 1.0f, 0, true), Control(800, 600, 2.0f, 200), Settled(), false, 0.75f,
       0.75f, true, false},
      {"unturned wide picture fits", Picture(600, 200), Control(800, 600), Settled(), false, 1.0f, 1.0f, true, false},
      {"quarter turn: sides swapped and 240 longer", Picture(600, 200, 1.0f, 1), Control(800, 600), Settled(), false,
       600.0f / 840.0f, 600.0f / 840.0f, true, false},
      {"three quarters the same", Picture(600, 200, 1.0f, 3), Control(800, 600), Settled(), false, 600.0f / 840.0f,
       600.0f / 840.0f, true, false},
      {"half turn not swapped", Picture(600, 200, 1.0f, 2), Control(800, 600), Settled(), false, 1.0f, 1.0f, true,
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ImageView view = row.view;
    WindowHints hints = row.hints;
    const float before = view.zoom;
    const FitResult r = Fit(view, row.forced, row.ctx, hints);
    EXPECT_FLOAT_EQ(r.value, row.value);
    EXPECT_FLOAT_EQ(view.zoom, row.zoom);
    // changed must match whether the zoom actually moved, so a forced fit or a kept zoom reports
    // no change.
    EXPECT_EQ(r.changed, view.zoom != before);
    EXPECT_EQ(view.autoFit, row.autoFit);
    EXPECT_EQ(hints.firstFitPending, row.firstPendingAfter);
  }
}

TEST(Layout, Table) {
  struct Row {
    const char* name;
    ImageView view;
    FitContext ctx;
    WindowHints hints;
    RectF paint;
    bool centredAfter;
    NavDirection directionAfter;
    MaxChange maxChangeAfter;
  };
  // Already centred at (100, 100) with size 400 x 300, so its centre is (300, 250). Relaid at 500
  // x 400, that centre is kept, giving (50, 50).
  ImageView centred = Picture(1000, 800, 0.5f);
  centred.centred = true;
  centred.paint = RectF{100, 100, 400, 300};
  FitContext smallWork = Control(800, 600);
  smallWork.workArea = SizeI{700, 1000};
  // A restore or maximise change makes Layout centre afresh and clear the hint. While a direction
  // is set, the maximise hint is kept and the direction is cleared instead.
  WindowHints restored = Settled();
  restored.maxChange = MaxChange::kRestored;
  WindowHints maximised = Settled();
  maximised.maxChange = MaxChange::kMaximised;
  WindowHints maxNext = maximised;
  maxNext.direction = NavDirection::kNext;
  WindowHints maxReset = maximised;
  maxReset.layoutReset = true;
  // A loading picture keeps its old rectangle and leaves both hints untouched.
  ImageView loading = Picture(50, 50);
  loading.centred = true;
  loading.paint = RectF{10, 10, 50, 50};

  // Centring gives x = 80 + (800 - 400) / 2 = 280 and y = 40 + (600 - 300) / 2 = 190. At zoom 1, a
  // picture larger than the control is cut to it, and one at least as wide as the work area (750
  // >= 700) takes the control's width. At other zooms the drawn size is kept even when it
  // overhangs: 2000 wide starts at 80 + (800 - 2000) / 2 = -520.
  const Row rows[] = {
      {"centred in the control", Picture(400, 300), Control(800, 600), Settled(), RectF{280, 190, 400, 300}, true,
       NavDirection::kNone, MaxChange::kNone},
      {"zoom 1: cut to the control", Picture(1000, 800), Control(800, 600), Settled(), RectF{80, 40, 800, 600}, true,
       NavDirection::kNone, MaxChange::kNone},
      {"zoom 1: as wide as the work area takes the control", Picture(750, 300), smallWork, Settled(),
       RectF{80, 190, 800, 300}, true, NavDirection::kNone, MaxChange::kNone},
      {"other zoom: drawn size", Picture(1000, 800, 0.5f), Control(800, 600), Settled(), RectF{230, 140, 500, 400},
       true, NavDirection::kNone, MaxChange::kNone},
      {"other zoom: larger than the control", Picture(1000, 800, 2.0f), Control(800, 600), Settled(),
       RectF{-520, -460, 2000, 1600}, true, NavDirection::kNone, MaxChange::kNone},
      {"once centred the centre stays", centred, Control(800, 600), Settled(), RectF{50, 50, 500, 400}, true,
       NavDirection::kNone, MaxChange::kNone},
      {"restore centres again", centred, Control(800, 600), restored, RectF{230, 140, 500, 400}, true,
       NavDirection::kNone, MaxChange::kNone},
      {"maximise centres again", centred, Control(800, 600), maximised, RectF{230, 140, 500, 400}, true,
       NavDirection::kNone, MaxChange::kNone},
      {"maximised while navigating keeps the centre", centred, Control(800, 600), maxNext, RectF{50, 50, 500, 400},
       true, NavDirection::kNone, MaxChange::kMaximised},
      {"loading picture keeps the direction", loading, Control(800, 600), maxNext, RectF{10, 10, 50, 50}, true,
       NavDirection::kNext, MaxChange::kMaximised},
      {"reset hint keeps the centre once", centred, Control(800, 600), maxReset, RectF{50, 50, 500, 400}, true,
       NavDirection::kNone, MaxChange::kMaximised},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ImageView view = row.view;
    WindowHints hints = row.hints;
    const RectF paint = Layout(view, row.ctx, hints);
    EXPECT_EQ(paint, row.paint) << paint.x << "," << paint.y << " " << paint.width << "x" << paint.height;
    EXPECT_EQ(view.paint, row.paint);
    EXPECT_EQ(view.centred, row.centredAfter);
    EXPECT_EQ(hints.direction, row.directionAfter);
    EXPECT_EQ(hints.maxChange, row.maxChangeAfter);
    EXPECT_FALSE(hints.layoutReset) << "the reset hint is one-shot";
  }
}

TEST(Zoom, InStepsInSinglePrecisionAndStopsBelowFive) {
  ImageView view = Picture(400, 300);
  float previous = view.zoom;
  int steps = 0;
  ZoomChange change;
  while (ZoomIn(view, &change)) {
    // Each step is a float addition of 0.05 compared exactly, so the zoom follows the rounding of
    // repeated single-precision sums.
    ASSERT_EQ(view.zoom, previous + 0.05f) << "single-precision step " << steps;
    ASSERT_TRUE(change.changed);
    ASSERT_FALSE(view.autoFit);
    previous = view.zoom;
    // This guards against a loop that never ends; going from 1 to just below 5 takes close to 80
    // steps.
    ASSERT_LT(++steps, 200);
  }
  EXPECT_LT(view.zoom, 5.0f);
  EXPECT_GE(view.zoom + 0.05f, 5.0f) << "refused only when the step would reach 5";
  EXPECT_GT(steps, 70);
}

TEST(Zoom, OutLimits) {
  struct Row {
    const char* name;
    float zoom;
    float paintW, paintH;
    float s;
    bool placeholder;
    bool ok;
  };
  // ZoomOut refuses a step that reaches zero or below: 0.05 and 0.01 are refused, while 0.1 drops
  // to 0.05. It also refuses when the painted width or height is under 70 scaled by s (140 at s
  // 2), with exactly the floor still allowed, and it refuses any placeholder.
  const Row rows[] = {
      {"ordinary step", 1.0f, 400, 300, 1.0f, false, true},
      {"step to zero refused", 0.05f, 400, 300, 1.0f, false, false},
      {"step below zero refused", 0.01f, 400, 300, 1.0f, false, false},
      {"small positive step kept", 0.1f, 400, 300, 1.0f, false, true},
      {"width below 70", 1.0f, 69.5f, 300, 1.0f, false, false},
      {"height below 70", 1.0f, 300, 69, 1.0f, false, false},
      {"exactly 70 still shrinks", 1.0f, 70, 70, 1.0f, false, true},
      {"at 192 dpi 140 is the floor", 1.0f, 139, 300, 2.0f, false, false},
      {"at 192 dpi 140 shrinks", 1.0f, 140, 140, 2.0f, false, true},
      {"placeholder", 1.0f, 400, 300, 1.0f, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ImageView view = Picture(400, 300, row.zoom);
    view.placeholder = row.placeholder;
    view.paint = RectF{0, 0, row.paintW, row.paintH};
    ZoomChange change;
    EXPECT_EQ(ZoomOut(view, row.s, &change), row.ok);
    if (row.ok) {
      EXPECT_EQ(view.zoom, row.zoom - 0.05f);
      EXPECT_FALSE(view.autoFit);
      EXPECT_TRUE(change.changed);
    } else {
      // A refused step leaves zoom and auto-fit as they were.
      EXPECT_EQ(view.zoom, row.zoom);
      EXPECT_TRUE(view.autoFit);
    }
  }
  ImageView placeholder = Picture(400, 300);
  placeholder.placeholder = true;
  // Zooming in is refused for a placeholder too, and its zoom stays 1.
  EXPECT_FALSE(ZoomIn(placeholder));
  EXPECT_EQ(placeholder.zoom, 1.0f);
}

TEST(ToggleActualSize, SwitchesBetweenFittedAndNatural) {
  const FitContext ctx = Control(800, 600);
  WindowHints hints = Settled();
  ImageView view = Picture(1600, 1200);
  // The first fit sets zoom to 800 / 1600 = 0.5 with auto-fit on; this is the state the toggle
  // starts from.
  Fit(view, false, ctx, hints);
  ASSERT_FLOAT_EQ(view.zoom, 0.5f);

  ZoomChange change;
  // From the fitted zoom, the toggle goes to natural size and turns auto-fit off.
  ASSERT_TRUE(ToggleActualSize(view, ctx, hints, &change));
  EXPECT_FLOAT_EQ(view.zoom, 1.0f);
  EXPECT_FALSE(view.autoFit);
  EXPECT_TRUE(change.changed);

  view.centred = true;
  // From natural size, the toggle fits again, turns auto-fit back on and clears centred, so the
  // next Layout centres the picture.
  ASSERT_TRUE(ToggleActualSize(view, ctx, hints, &change));
  EXPECT_FLOAT_EQ(view.zoom, 0.5f);
  EXPECT_TRUE(view.autoFit);
  EXPECT_FALSE(view.centred) << "centred again";

  // A dragged picture at its fitted zoom comes back to the middle.
  view.moved = true;
  view.centred = true;
  ASSERT_TRUE(ToggleActualSize(view, ctx, hints, &change));
  EXPECT_FLOAT_EQ(view.zoom, 0.5f);
  // The zoom is already the fitted one, so the call succeeds without a zoom change and only resets
  // the position flags.
  EXPECT_FALSE(change.changed);
  EXPECT_FALSE(view.centred);
  EXPECT_FALSE(view.moved);

  view.placeholder = true;
  // A placeholder cannot be toggled.
  EXPECT_FALSE(ToggleActualSize(view, ctx, hints));
}

TEST(Rotate, FourRightTurnsComeBackWithZoomResetOnTheEvenOnes) {
  const FitContext ctx = Control(800, 600);
  WindowHints hints = Settled();
  ImageView view = Picture(400, 300);
  struct Step {
    int rotation;
    float zoom;
  };
  // Turned, the picture counts as 540 x 640: 600 / 640 of the height.
  const Step steps[] = {{1, 0.9375f}, {2, 1.0f}, {3, 0.9375f}, {0, 1.0f}};
  // Each turn fits again. Odd turns count the picture as 540 x 640, so min(800 / 540, 600 / 640) =
  // 0.9375. Even turns bring back 400 x 300, which fits at 1.
  for (const Step& s : steps) {
    ASSERT_TRUE(Rotate(view, true, ctx, hints));
    EXPECT_EQ(view.rotation, s.rotation);
    EXPECT_FLOAT_EQ(view.zoom, s.zoom) << "rotation " << s.rotation;
  }
  ASSERT_TRUE(Rotate(view, false, ctx, hints));
  EXPECT_EQ(view.rotation, 3) << "left from 0 wraps to 3";
  ASSERT_TRUE(Rotate(view, false, ctx, hints));
  EXPECT_EQ(view.rotation, 2);

  view.placeholder = true;
  // A placeholder refuses the turn and keeps its rotation.
  EXPECT_FALSE(Rotate(view, true, ctx, hints));
  EXPECT_EQ(view.rotation, 2);
}

TEST(Rotate, SetRotationTakesAnyAngleModuloFour) {
  struct Row {
    int from, n;
    bool changed;
    int rotation;
  } rows[] = {{0, 1, true, 1}, {0, 5, true, 1}, {0, -1, true, 3}, {2, 2, false, 2}, {1, 4, true, 0}, {3, 7, false, 3}};
  // The new rotation is n modulo 4 with negatives wrapped, so -1 and 7 both give 3. changed is
  // false when the result equals the current rotation.
  for (const Row& row : rows) {
    ImageView view = Picture(10, 10, 1.0f, row.from);
    EXPECT_EQ(SetRotation(view, row.n), row.changed) << row.from << " <- " << row.n;
    EXPECT_EQ(view.rotation, row.rotation);
  }
  ImageView placeholder = Picture(10, 10);
  placeholder.placeholder = true;
  // A placeholder refuses any rotation and stays at 0.
  EXPECT_FALSE(SetRotation(placeholder, 1));
  EXPECT_EQ(placeholder.rotation, 0);
}

TEST(ControlRect, GrowingBothWaysStartsTheFitAgainFromNaturalSize) {
  const FitContext ctx = Control(800, 600);
  WindowHints hints = Settled();
  ImageView view = Picture(1600, 1200);
  // The first rectangle is stored in lastRect and fitted, giving 0.5.
  ControlRectChanged(view, RectI{0, 0, 800, 600}, ctx, hints);
  ASSERT_FLOAT_EQ(view.zoom, 0.5f);
  EXPECT_EQ(view.lastRect, (RectI{0, 0, 800, 600}));

  // A rectangle that grows in one direction only keeps the current zoom.
  ControlRectChanged(view, RectI{0, 0, 1000, 600}, ctx, hints);
  EXPECT_FLOAT_EQ(view.zoom, 0.5f) << "wider only: no new start";

  // Growing in both directions fits again from natural size against the new rectangle: min(1200 /
  // 1600, 700 / 1200) = 700 / 1200.
  const ZoomChange c = ControlRectChanged(view, RectI{0, 0, 1200, 700}, ctx, hints);
  EXPECT_FLOAT_EQ(view.zoom, 700.0f / 1200.0f);
  EXPECT_TRUE(c.changed);
  EXPECT_EQ(view.lastRect, (RectI{0, 0, 1200, 700}));

  EXPECT_FALSE(ControlRectChanged(view, RectI{0, 0, 1200, 700}, ctx, hints).changed) << "same rectangle";
}

TEST(Refit, ForcedFitWithAutoFitOnAndCentredAgain) {
  WindowHints hints = Settled();
  ImageView view = Picture(1600, 1200, 1.0f, 0, false);
  view.centred = true;
  // Unlike a forced Fit, which only reports its value, Refit takes the fitted zoom, turns auto-fit
  // on although it was off, and clears centred.
  const ZoomChange c = Refit(view, Control(800, 600), hints);
  EXPECT_TRUE(c.changed);
  EXPECT_FLOAT_EQ(view.zoom, 0.5f);
  EXPECT_TRUE(view.autoFit);
  EXPECT_FALSE(view.centred);
}

TEST(Drag, MovesInsideTheBoundsOnly) {
  const RectI bounds{100, 50, 700, 550};
  struct Row {
    const char* name;
    PointI to;
    bool moves;
    float x, y;
  };
  // The press is at (300, 200) on a picture at (200, 150), so the picture moves by the pointer's
  // offset: (350, 260) gives (250, 210). Both edges of the bounds count as inside, so (100, 50)
  // gives (0, 0) and (700, 550) gives (600, 500). A point outside leaves the picture where it was.
  const Row rows[] = {
      {"inside", {350, 260}, true, 250, 210},
      {"on the top-left bound", {100, 50}, true, 0, 0},
      {"on the bottom-right bound", {700, 550}, true, 600, 500},
      {"left of the bounds", {99, 260}, false, 200, 150},
      {"right of the bounds", {701, 260}, false, 200, 150},
      {"above", {350, 49}, false, 200, 150},
      {"below", {350, 551}, false, 200, 150},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ImageView view = Picture(400, 300);
    view.paint = RectF{200, 150, 400, 300};
    ASSERT_TRUE(BeginDrag(view, PointI{300, 200}));
    EXPECT_EQ(DragTo(view, row.to, bounds), row.moves);
    EXPECT_EQ(view.paint, (RectF{row.x, row.y, 400, 300}));
    EXPECT_EQ(view.moved, row.moves);
    EXPECT_EQ(EndDrag(view), !row.moves) << "a press that moved nothing is a click";
  }
}

TEST(Drag, ClickOnlyWithoutMovement) {
  const RectI bounds{0, 0, 1000, 1000};
  ImageView view = Picture(400, 300);
  view.paint = RectF{200, 150, 400, 300};

  ASSERT_TRUE(BeginDrag(view, PointI{300, 200}));
  EXPECT_TRUE(EndDrag(view)) << "down and up without moving is a click";

  ASSERT_TRUE(BeginDrag(view, PointI{300, 200}));
  ASSERT_TRUE(DragTo(view, PointI{301, 200}, bounds));
  EXPECT_FALSE(EndDrag(view)) << "any movement suppresses the click";

  // The point (100, 100) lies outside the picture, so no drag starts and the later calls have no
  // drag to act on.
  EXPECT_FALSE(BeginDrag(view, PointI{100, 100})) << "outside the picture";
  EXPECT_FALSE(DragTo(view, PointI{150, 150}, bounds));
  EXPECT_FALSE(EndDrag(view));

  view.placeholder = true;
  // A placeholder cannot be dragged.
  EXPECT_FALSE(BeginDrag(view, PointI{300, 200}));
}

TEST(Drag, BoundsFromTheWindowParts) {
  struct Row {
    const char* name;
    DragLayout layout;
    RectI bounds;
  } rows[] = {
      {"even slack", {{960, 700}, 70, 70, {800, 590}, 40, 50}, {87, 57, 873, 633}},
      {"odd slack rounds toward zero", {{961, 701}, 70, 70, {800, 590}, 40, 50}, {87, 57, 874, 634}},
      {"picture larger than the window", {{480, 260}, 70, 70, {800, 590}, 40, 50}, {-153, -163, 633, 413}},
  };
  // Adding one pixel to the first size in the layout moves only the right and bottom bounds, so
  // halving the odd slack truncates. A picture larger than the window gives negative bounds.
  for (const Row& row : rows) EXPECT_EQ(GetDragBounds(row.layout), row.bounds) << row.name;
}

TEST(Thumbnail, SourceIsCroppedToTheItemShape) {
  struct Row {
    const char* name;
    SizeI picture, item;
    RectF source;
  } rows[] = {
      {"larger both ways, wide", {900, 300}, {90, 60}, {225, 0, 450, 300}},
      {"larger both ways, tall", {180, 600}, {90, 60}, {0, 240, 180, 120}},
      {"wider only", {200, 40}, {90, 60}, {55, 0, 90, 40}},
      {"taller only", {50, 100}, {90, 60}, {0, 20, 50, 60}},
      {"smaller", {30, 20}, {90, 60}, {0, 0, 30, 20}},
      {"same size", {90, 60}, {90, 60}, {0, 0, 90, 60}},
      {"empty item", {90, 60}, {0, 60}, {0, 0, 90, 60}},
  };
  // The source keeps the item's shape, centred: for a 90 x 60 item, 900 x 300 uses the full height
  // and 300 x 90 / 60 = 450 of the width, from x = (900 - 450) / 2 = 225. When only one side is
  // larger, just that side is cut to the item's size, so 200 wide becomes 90 from x = 55. A
  // smaller picture, one of the same size, or an empty item uses the whole picture.
  for (const Row& row : rows) EXPECT_EQ(ThumbnailSource(row.picture, row.item), row.source) << row.name;
}

TEST(WindowSize, FirstAndDropSizes) {
  const SizeI work{1920, 1040};
  struct Row {
    const char* name;
    bool drop;
    SizeI picture;
    float s;
    SizeI workArea;
    SizeI size;
  } rows[] = {
      {"small picture gets the minimum", false, {100, 50}, 1.0f, work, {480, 260}},
      {"picture plus frame", false, {800, 600}, 1.0f, work, {960, 710}},
      {"200 %: picture and frame doubled", false, {400, 300}, 2.0f, work, {1120, 820}},
      {"limited to the work area", false, {3000, 2000}, 1.0f, work, {1920, 1040}},
      {"minimum limited too", false, {10, 10}, 2.0f, {800, 400}, {800, 400}},
      {"dropped picture", true, {400, 300}, 1.0f, work, {580, 430}},
      {"dropped at 200 %: frame doubled only", true, {400, 300}, 2.0f, work, {960, 560}},
      {"dropped large at 200 %", true, {1000, 700}, 2.0f, work, {1360, 960}},
      {"dropped small", true, {20, 20}, 1.0f, work, {480, 260}},
      {"dropped huge stays on the screen", true, {8000, 6000}, 1.0f, work, {1920, 1040}},
  };
  // A first window is the picture times s plus a 160 x 110 frame times s, at least 480 x 260 times
  // s and at most the work area. So 400 x 300 at s 2 gives 800 x 600 + 320 x 220 = 1120 x 820. A
  // dropped picture keeps its natural size and adds a 180 x 130 frame times s, so 400 x 300 at s 2
  // gives 760 x 560, raised to the minimum width 960.
  for (const Row& row : rows) {
    const SizeI got = row.drop ? DropWindowSize(row.picture, row.s, row.workArea)
                               : FirstWindowSize(row.picture, row.s, row.workArea);
    EXPECT_EQ(got, row.size) << row.name << ": " << got.width << "x" << got.height;
  }
  EXPECT_EQ(MinimumWindowSize(1.5f), (SizeI{720, 390}));
}

TEST(WindowSize, CentringAndLifting) {
  struct Row {
    const char* name;
    SizeI size;
    RectI work;
    PointI at;
  } rows[] = {
      {"centred", {960, 710}, {0, 0, 1920, 1040}, {480, 165}},
      {"monitor left of the primary", {500, 300}, {-1024, 0, 0, 768}, {-762, 234}},
      {"larger than the work area", {2000, 800}, {0, 0, 1920, 1040}, {0, 120}},
  };
  // The window is placed at x = left + (work width - width) / 2 and likewise for y: (1920 - 960) /
  // 2 = 480, and -1024 + (1024 - 500) / 2 = -762. A window wider than the work area starts at its
  // left edge instead of going further left.
  for (const Row& row : rows) {
    const PointI p = CentreInWorkArea(row.size, row.work);
    EXPECT_EQ(p.x, row.at.x) << row.name;
    EXPECT_EQ(p.y, row.at.y) << row.name;
  }
  // A top edge below the work bottom minus 40 times s is lifted to that line: 1040 - 40 = 1000,
  // 1040 - 80 = 960, and 2120 - 40 = 2080 on the lower monitor. A top at or above the line gives
  // no value.
  EXPECT_EQ(LiftedTop(1001, RectI{0, 0, 1920, 1040}, 1.0f), std::optional<int>(1000));
  EXPECT_EQ(LiftedTop(1000, RectI{0, 0, 1920, 1040}, 1.0f), std::nullopt);
  EXPECT_EQ(LiftedTop(970, RectI{0, 0, 1920, 1040}, 2.0f), std::optional<int>(960));
  EXPECT_EQ(LiftedTop(2100, RectI{0, 1080, 1920, 2120}, 1.0f), std::optional<int>(2080))
      << "a monitor below the primary";
  EXPECT_EQ(LiftedTop(1500, RectI{0, 1080, 1920, 2120}, 1.0f), std::nullopt);
}

TEST(HitTest, PictureInsideTheControlMovesTheWindow) {
  const RectI control{80, 40, 880, 640};
  struct Row {
    const char* name;
    RectF paint;
    int rotation;
    ImageHit hit;
  } rows[] = {
      {"small picture", {100, 100, 400, 300}, 0, ImageHit::kCaption},
      {"small picture turned still fits", {100, 100, 400, 300}, 1, ImageHit::kCaption},
      {"flat picture fits unturned", {100, 60, 700, 200}, 0, ImageHit::kCaption},
      {"flat picture turned does not", {100, 60, 700, 200}, 3, ImageHit::kClient},
      {"half turn tested unturned", {100, 60, 700, 200}, 2, ImageHit::kCaption},
      {"exactly the control", {80, 40, 800, 600}, 0, ImageHit::kCaption},
      {"one pixel out", {79, 40, 800, 600}, 0, ImageHit::kClient},
      {"larger picture pans", {-100, -100, 1200, 900}, 0, ImageHit::kClient},
  };
  // A picture lying fully inside the control gives the caption hit. Odd rotations test the turned
  // extent, so 700 x 200 turned needs 700 of height and fails, while a half turn is tested
  // unturned.
  for (const Row& row : rows) EXPECT_EQ(HitOverImage(row.paint, row.rotation, control), row.hit) << row.name;
  // OverImage counts the control's left and top as inside, but its right edge and the line at top
  // plus available height as outside: 40 + 550 = 590.
  EXPECT_TRUE(OverImage(PointI{80, 40}, control, 550));
  EXPECT_FALSE(OverImage(PointI{80, 590}, control, 550)) << "below the available height";
  EXPECT_FALSE(OverImage(PointI{880, 100}, control, 600));
}

TEST(Wheel, ZoomOutKeepsEnoughOfThePictureInside) {
  const RectI control{80, 40, 880, 640};  // cx 80, cy 40, cw 800
  struct Row {
    const char* name;
    RectF paint;
    int available;
    float s;
    bool allowed;
  } rows[] = {
      {"large centred picture", {0, 0, 1000, 800}, 600, 1.0f, true},
      {"pushed far right", {821, 0, 1000, 800}, 600, 1.0f, false},
      {"right edge exactly", {820, 0, 1000, 800}, 600, 1.0f, true},
      {"pushed far left", {-861, 0, 1000, 800}, 600, 1.0f, false},
      {"left edge exactly", {-860, 0, 1000, 800}, 600, 1.0f, true},
      {"pushed far down", {0, 576, 1000, 800}, 600, 1.0f, false},
      {"down edge exactly", {0, 575, 1000, 800}, 600, 1.0f, true},
      {"down edge with the strip open", {0, 575, 1000, 800}, 520, 1.0f, false},
      {"pushed far up", {0, -711, 1000, 800}, 600, 1.0f, false},
      {"margins doubled at 200 %", {-820, 0, 1000, 800}, 600, 2.0f, false},
  };
  // Horizontally, at least 60 times s of the picture must stay inside the control: x = 820 leaves
  // 880 - 820 = 60, and x = -860 leaves -860 + 1000 - 80 = 60. At s 2, a right edge at 180 is only
  // 100 inside, short of 120. Downwards, the top may sit at most 65 above the available bottom (40
  // + 600 - 65 = 575), so with 520 available the same picture is refused.
  for (const Row& row : rows) EXPECT_EQ(CanWheelZoomOut(control, row.available, row.paint, row.s), row.allowed) << row.name;
}

TEST(Strip, ScrollBringsTheItemToTheMiddle) {
  EXPECT_EQ(StripScrollPosition(500, 600, 20), 225);
  // The result is not clamped and can be negative.
  EXPECT_EQ(StripScrollPosition(0, 601, 0), -255);
}

TEST(ZoomIsOne, ThousandthsCount) {
  EXPECT_TRUE(ZoomIsOne(1.0f));
  // The results match cutting to whole thousandths: 1.0009 gives 1000 and counts as 1, while
  // 0.9999 gives 999 and does not.
  EXPECT_TRUE(ZoomIsOne(1.0009f));
  EXPECT_FALSE(ZoomIsOne(0.9999f));
  EXPECT_FALSE(ZoomIsOne(1.05f));
}

TEST(ResetForNewImage, BackToTheStart) {
  ImageView view = Picture(10, 10, 3.0f, 2, false);
  view.centred = view.moved = true;
  ResetForNewImage(view);
  EXPECT_EQ(view.rotation, 0);
  EXPECT_EQ(view.zoom, 1.0f);
  EXPECT_TRUE(view.autoFit);
  EXPECT_FALSE(view.centred);
  EXPECT_FALSE(view.moved);
}

}  // namespace
}  // namespace pictoscope
