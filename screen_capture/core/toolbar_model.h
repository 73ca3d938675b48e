#pragma once
// The annotation toolbar's model: tools and their settings, the colour
// table, sizes, text sizes, the option rows of each tool, and where the
// toolbar goes beside the selection.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/geometry.h"

namespace zc::core {

// Tool numbers (append only: posted between the windows and stored per tool).
enum Tool : int {
  kToolNone = 0,
  kToolRectangle = 1,
  kToolEllipse = 2,
  kToolArrow = 3,
  kToolBrush = 4,
  kToolText = 5,
  kToolMosaic = 6,
};
// Size choices.
enum ToolSize : int { kSizeSmall = 1, kSizeMiddle = 2, kSizeBig = 6 };
constexpr int kDefaultPenSize = kSizeMiddle;

struct ToolSettings {
  int size = kDefaultPenSize;
  ColorRef color = 0;
  int tool = kToolNone;
  std::string name;  // the name of its button
};

// The six tools' button names in the order of the tool numbers 1..6:
// "rectangle", "circle", "arrow", "brush", "text", "mosaic".
const std::array<const char*, 6>& ToolButtonNames();
// The ten buttons of the first row, left to right.
const std::array<const char*, 10>& FirstRowButtons();
// Tool number of a tool button, or kToolNone.
int ToolFromButton(std::string_view name);

// The tool table made with each capture window: every tool red (0x0000FF)
// at `penSize`.
std::map<std::string, ToolSettings> BuildToolTable(int penSize);
// The pen size InitScreenCapture stores: 0 keeps `current`; 1..6 is taken;
// anything else is refused and keeps `current`.
int AcceptedPenSize(int penSize, int current);
// Pen width of rectangle, ellipse, arrow and brush: size x s.
constexpr int PenWidth(int size, int scale) { return size * scale; }

struct ColorEntry {
  const char* name;
  ColorRef color;
  const char* label;  // the colour a person sees, for screen readers (UTF-8)
};
// The 16 colour buttons. `green` and `darkgreen` carry blue and `blue` and
// `darkblue` carry green: the buttons show those colours, so they stay so.
const std::array<ColorEntry, 16>& ColorTable();
std::optional<ColorRef> ColorForButton(std::string_view name);
// The colour buttons in skin order: two rows of 8.
const std::array<const char*, 16>& ColorButtonsInRows();
// Background text of `selectedcolor`: "#FF%02X%02X%02X" (red, green, blue).
std::string SelectedColorText(ColorRef color);
// Accessible name of `selectedcolor`: "当前颜色：<colour>" (the bare
// "当前颜色" for a colour outside the table).
std::string SelectedColorName(ColorRef color);

// Size option buttons: "smallsize", "middlesize", "bigsize".
const char* SizeOptionName(int size);  // null for other sizes
int SizeFromOption(std::string_view name);  // 0 when not a size option

// Text sizes of the combo `textsize`, in item order; 12 is selected at first.
const std::array<int, 13>& TextSizes();
constexpr int kInitialTextSize = 12;
// The leading number of a combo item's text ("12pt" -> 12); nullopt when it
// has none or it is not in 1..999.
std::optional<int> TextSizeFromItem(std::u16string_view item);
std::optional<int> TextSizeFromItem(std::string_view item);
// Combo index of a text size, or -1 when it is not listed.
int TextSizeIndex(int size);

// Rows of options shown for a tool.
struct OptionRows {
  bool lineSize = false, textSize = false, blur = false, color = false;
};
OptionRows OptionRowsFor(int tool);

// Toolbar size: 452 x 44 collapsed, 452 x 88 with a tool picked (x s).
Size ToolbarSize(int scale, bool expanded);

enum class ToolbarPlace { kBelow, kAbove, kInside };
struct ToolbarPlacement {
  Point pos;  // client coordinates; add the virtual origin for the screen
  ToolbarPlace place;
};
// Right edges aligned (x not below 0); below the selection, else above it,
// else inside its top edge.
ToolbarPlacement PlaceToolbar(const Rect& selection, Size toolbar, int gap, Size screen);

// Tooltip (UTF-8) of a first-row button, or null.
const char* ToolTipFor(std::string_view button);
// Accessible name (UTF-8) of an option-row control that shows no text and
// has no tooltip (pen sizes, colour swatches, the text-size combo, the
// mosaic slider), or null.
const char* AccessibleNameFor(std::string_view control);

}  // namespace zc::core
