#pragma once
// The shape being drawn, one object per tool: the window hands it the press,
// the moves and the release, draws what it has made so far as a preview, and
// gets back the element it makes. The window holds one of them while the
// button is down and never asks which tool it is.
#include <memory>
#include <optional>

#include "core/elements.h"
#include "core/toolbar_model.h"

namespace zc::core {

class DrawingTool {
 public:
  virtual ~DrawingTool();
  // The button went down at `p` (inside the selection).
  virtual void Press(Point p) = 0;
  // The pointer moved to `p` with the button down.
  virtual void Move(Point p) = 0;
  // The button came up: appends the element made to `list` and returns it,
  // or returns null and adds nothing (a click, a stroke of one point).
  virtual Element* Release(ElementList& list) = 0;
  // What has been drawn so far, as the element it would make; null while
  // there is nothing to show.
  virtual const Element* Shape() const = 0;
  // Where a text box opens once the button is up; only the text tool has one.
  virtual std::optional<Point> TextBoxAt() const { return std::nullopt; }
  // The pixels the preview covers (empty when it shows nothing).
  Rect Extent() const;
};

// The drawing object of `tool`'s tool at scale `scale` inside `selection`;
// null for kToolNone and unknown numbers. `pressClosedTextBox`: the press
// that starts the drawing committed an open text box, so the text tool opens
// no new one.
std::unique_ptr<DrawingTool> MakeDrawingTool(const ToolSettings& tool, int scale, const Rect& selection,
                                             bool pressClosedTextBox = false);

}  // namespace zc::core
