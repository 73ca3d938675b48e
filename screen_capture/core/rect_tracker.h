#pragma once
// The rectangle tracker shared by the selection, the element trackers and the
// text box: hit testing, handle squares, minimum size and the drag rules, as
// geometry over client coordinates. The glue adds the pens, the pointer
// confinement, the mouse capture and the modal drag loop around it.
#include "core/geometry.h"

namespace zc::core {

// Hit codes returned by hit tests and used for cursors and drags.
enum HitCode : int {
  kHitNothing = -1,
  kHitTopLeft = 0,
  kHitTopRight = 1,
  kHitBottomRight = 2,
  kHitBottomLeft = 3,
  kHitTop = 4,
  kHitRight = 5,
  kHitBottom = 6,
  kHitLeft = 7,
  kHitMiddle = 8,   // inside: move
  kHitToolbar = 9,  // inside the toolbar window
};
// The eight handles are the codes kHitTopLeft .. kHitLeft.
constexpr int kHandleCount = 8;
constexpr bool IsHandle(int code) { return code >= kHitTopLeft && code <= kHitLeft; }

// Which side of a rectangle a handle moves, per axis.
enum class Side { kNone, kLeft, kTop, kRight, kBottom };

// What a drag with one hit code does, fixed when the button goes down.
struct DragPlan {
  bool ok = false;        // false: the drag must not start
  int code = kHitNothing;
  Rect start;             // the rectangle before the drag (normalised for code 8)
  Side xSide = Side::kNone, ySide = Side::kNone;  // sides that follow the pointer
  int dx = 0, dy = 0;     // pointer minus the following sides at the start
  int width = 0, height = 0;  // kept while moving (code 8)
  Rect limit;             // limit in force for this drag (empty: none)
  bool confined = false;  // false: the pointer may go anywhere
  Rect confine;           // where the pointer may go, client coordinates, as for ClipCursor;
                          // a zero width or height pins the pointer on that axis
};

class CRectTracker {
 public:
  // Told after every change of the rectangle during a drag and after nudges.
  class CRectTrackerListener {
   public:
    virtual ~CRectTrackerListener() = default;
    virtual void OnTrackerChanged(CRectTracker& tracker) {}
  };

  enum StyleFlags : int {
    kSolidLine = 0x01,
    kDottedLine = 0x02,
    kResizeOutside = 0x10,    // handles outside the rectangle
    kHandlesCentred = 0x40,   // handles centred on the frame line
  };
  static constexpr int kSelectionStyle = 0x51;
  static constexpr int kElementStyle = 0x52;

  // The process-wide handle size (the user's OLE in-place border width). Values
  // outside 1..32 are refused and keep the default 4.
  static void SetProcessHandleSize(int size);
  static int ProcessHandleSize();

  CRectTracker();  // style 0, empty rectangle, minimum 2 x handle size
  CRectTracker(const Rect& rect, int style);
  CRectTracker(const CRectTracker&) = delete;
  CRectTracker& operator=(const CRectTracker&) = delete;

  // Pushes the moving side(s) of `code` at least the minimum size away from
  // the opposite side (absolute sizes when inverting is allowed). Code 8 and
  // invalid codes leave the rectangle alone.
  virtual void ApplyMinimumSize(int code, Rect& r) const;
  // Calls the listener (the rectangle was `old` before).
  virtual void NotifyChanged(const Rect& old);
  // Bit i set: handle i is offered. 0 when handles are disabled; mid handles
  // drop out when the rectangle is too narrow or too low for them.
  virtual unsigned HandleMask() const;
  virtual ~CRectTracker();
  virtual int HandleSize() const;
  // The toolbar's rectangle in client coordinates, when this tracker has a
  // toolbar (the selection's); a point strictly inside it hits as 9.
  virtual bool ToolbarRect(Rect* out) const;

  // The normalised rectangle grown by the handles (outside) and the frame.
  Rect TrueRect() const;
  // -1 outside TrueRect; with handles shown (style 0x10) HitTestHandles; else 8.
  int HitTest(Point p) const;
  // Handle squares, then the toolbar (9) or the +-3 pixel side bands (4..7,
  // swapped for inverted rectangles), else 8. Never 0..7 or 9 with handles disabled.
  int HitTestHandles(Point p) const;
  // Square of handle `code` (0..7), placed where that side of the rectangle
  // is on screen (inverted rectangles move squares to their swapped places).
  Rect HandleRect(int code) const;
  // The frame line: normalised rectangle inflated by 1.
  Rect FrameRect() const;
  // Moves the rectangle and tells the listener.
  void Offset(int dx, int dy);
  // Cursor table index for a hit code, or -1 when the tracker does not set a
  // cursor (codes -1 and 9; handles while a tool is selected).
  int CursorIndex(int hit, bool toolSelected) const;

  // Drag rules. BeginDrag: `p` is the pointer, `screen` the virtual screen's
  // size (used as the limit when limitToScreen is set); sets allowInvert.
  // Returns a plan with ok == false when the code is -1 or 9 or the pointer
  // confinement would collapse to a point.
  DragPlan BeginDrag(int code, Point p, bool invert, Size screen);
  // Pointer at `p` (mouse move, or button up when `final`): moves the
  // following sides, applies the minimum size and, if the rectangle changed
  // or `final`, notifies. Returns whether it notified (the glue then moves the
  // attached window and repaints).
  bool DragTo(const DragPlan& plan, Point p, bool final);
  // Esc or right button: back to the starting rectangle, notified.
  void CancelDrag(const DragPlan& plan);
  // Whether the drag changed the rectangle.
  bool DragChanged(const DragPlan& plan) const { return rect != plan.start; }

  int style = 0;
  Rect rect;
  Size minSize;
  int handleSize = 4;
  ColorRef color = 0;
  int penWidth = 1;
  bool allowInvert = false;
  int customCursor = 0;        // 0 none; 11, 12 or 13: the mosaic cursors
  Rect limit;                  // empty: no limit
  bool handlesEnabled = true;
  CRectTrackerListener* listener = nullptr;
  bool limitToScreen = true;   // each drag first limits to the virtual screen
};

// The table of handle codes 0..7: which sides a handle sits on, whether it is
// centred along x or y, and the code it turns into when the width or height
// is negative.
struct HandleInfo {
  Side xSide, ySide;
  bool centreX, centreY;
  int swapWidth, swapHeight;
};
// The code for an inverted rectangle (width/height signs); 8, -1, 9 unchanged.
int SwapHitForInversion(int code, int width, int height);
// The sides a drag with `code` moves (code 8: left and top).
void MovingSides(int code, Side* x, Side* y);

// The tracker of an element: a CRectTracker whose handle mask is the owner's
// (0xFF for rectangles and ellipses, 0 for brush, text and mosaic).
class RectElementTracker : public CRectTracker {
 public:
  explicit RectElementTracker(unsigned ownerMask) : ownerMask_(ownerMask) {}
  unsigned HandleMask() const override;
  ~RectElementTracker() override;

 private:
  unsigned ownerMask_;
};

}  // namespace zc::core
