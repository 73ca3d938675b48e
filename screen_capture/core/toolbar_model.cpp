/*
 * Maps the toolbar skin's control names to tools, pen sizes, colours, text sizes, tooltips and
 * accessible names, and places the toolbar beside the selection. Tool numbers are positions in
 * ToolButtonNames plus one; both ToolFromButton and BuildToolTable rely on this. FirstRowButtons
 * lists the same tool names in a different order (mosaic before text), followed by the command
 * buttons. Every table is a function-local static built on first use and never changed.
 */
#include "core/toolbar_model.h"

#include <algorithm>
#include <cstdio>

#include "core/texts.h"

namespace zc::core {

namespace {

// Parses the digits at the start and stops at the first non-digit. No digits, 0, or a value past
// 999 give nullopt: "12pt" -> 12, "1000" -> nullopt. The 999 check also keeps the int from
// overflowing.
template <typename Char>
std::optional<int> LeadingNumber(const Char* s, std::size_t n) {
  int value = 0;
  std::size_t i = 0;
  for (; i < n && s[i] >= Char('0') && s[i] <= Char('9'); ++i) {
    value = value * 10 + (s[i] - Char('0'));
    if (value > 999) return std::nullopt;
  }
  if (i == 0 || value < 1) return std::nullopt;
  return value;
}

}  // namespace

const std::array<const char*, 6>& ToolButtonNames() {
  // This order defines the tool numbers: rectangle 1, circle 2, arrow 3, brush 4, text 5, mosaic
  // 6.
  static const std::array<const char*, 6> kNames = {texts::kBtnRectangle, texts::kBtnCircle, texts::kBtnArrow,
                                                    texts::kBtnBrush,     texts::kBtnText,   texts::kBtnMosaic};
  return kNames;
}

const std::array<const char*, 10>& FirstRowButtons() {
  static const std::array<const char*, 10> kButtons = {
      texts::kBtnRectangle, texts::kBtnCircle, texts::kBtnArrow, texts::kBtnBrush, texts::kBtnMosaic,
      texts::kBtnText,      texts::kBtnUndo,   texts::kBtnSave,  texts::kBtnExit,  texts::kBtnFinish};
  return kButtons;
}

int ToolFromButton(std::string_view name) {
  const auto& names = ToolButtonNames();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (name == names[i]) return static_cast<int>(i) + 1;
  return kToolNone;
}

// Every tool starts with the same pen size and colour, keyed by its button name.
std::map<std::string, ToolSettings> BuildToolTable(int penSize) {
  std::map<std::string, ToolSettings> table;
  const auto& names = ToolButtonNames();
  for (std::size_t i = 0; i < names.size(); ++i) {
    ToolSettings t;
    t.size = penSize;
    t.color = MakeColorRef(255, 0, 0);
    t.tool = static_cast<int>(i) + 1;
    t.name = names[i];
    table.emplace(t.name, t);
  }
  return table;
}

int AcceptedPenSize(int penSize, int current) {
  // Only 1..6 replace the current size; anything else keeps it.
  if (penSize >= 1 && penSize <= 6) return penSize;
  return current;
}

const std::array<ColorEntry, 16>& ColorTable() {
  // Colours are in COLORREF order (0x00BBGGRR), so 0x0000FF is red. Lookups go by skin name
  // (ColorForButton, AccessibleNameFor) or by value (SelectedColorName).
  static const std::array<ColorEntry, 16> kColors = {{
      {"white", 0xFFFFFF, texts::kColorWhite},
      {"gray", 0xC4C4C4, texts::kColorGray},
      {"red", 0x0000FF, texts::kColorRed},
      {"yellow", 0x00FFFF, texts::kColorYellow},
      {"green", 0xFF0000, texts::kColorBlue},  // shows and draws blue
      {"blue", 0x00FF00, texts::kColorGreen},  // shows and draws green
      {"purple", 0xFF00FF, texts::kColorPurple},
      {"green_blue", 0xFFFF00, texts::kColorCyan},
      {"black", 0x000000, texts::kColorBlack},
      {"darkgray", 0x7D7D7D, texts::kColorDarkGray},
      {"darkred", 0x00007D, texts::kColorDarkRed},
      {"darkyellow", 0x007D7D, texts::kColorDarkYellow},
      {"darkgreen", 0x7D0000, texts::kColorDarkBlue},  // shows and draws dark blue
      {"darkblue", 0x007D00, texts::kColorDarkGreen},  // shows and draws dark green
      {"darkpurple", 0x7D007D, texts::kColorDarkPurple},
      {"darkgreen_blue", 0x7D7D00, texts::kColorDarkCyan},
  }};
  return kColors;
}

std::optional<ColorRef> ColorForButton(std::string_view name) {
  // Linear search by skin name; an unknown name gives nullopt.
  for (const ColorEntry& e : ColorTable())
    if (name == e.name) return e.color;
  return std::nullopt;
}

const std::array<const char*, 16>& ColorButtonsInRows() {
  // The dark row comes first, then the light one; each name appears exactly once in ColorTable.
  static const std::array<const char*, 16> kRows = {
      "black", "darkgray", "darkred", "darkyellow", "darkblue", "darkgreen", "darkpurple", "darkgreen_blue",
      "white", "gray",     "red",     "yellow",     "blue",     "green",     "purple",     "green_blue"};
  return kRows;
}

std::string SelectedColorText(ColorRef color) {
  char buf[16];
  // The output is "#FF" plus six hex digits, 9 characters and the terminator, which fits in 16
  // bytes.
  std::snprintf(buf, sizeof buf, texts::kSelectedColorFormat, RedOf(color), GreenOf(color), BlueOf(color));
  return buf;
}

std::string SelectedColorName(ColorRef color) {
  std::string name = texts::kNameSelectedColor;
  // The first entry with an equal value supplies the label; a colour not in the table gets only
  // the base name.
  for (const ColorEntry& e : ColorTable())
    if (e.color == color) return name + texts::kNameSelectedColorSeparator + e.label;
  return name;
}

const char* SizeOptionName(int size) {
  switch (size) {
    case kSizeSmall: return texts::kOptSmall;
    case kSizeMiddle: return texts::kOptMiddle;
    case kSizeBig: return texts::kOptBig;
    // Sizes other than the three named ones give nullptr.
    default: return nullptr;
  }
}

int SizeFromOption(std::string_view name) {
  if (name == texts::kOptSmall) return kSizeSmall;
  if (name == texts::kOptMiddle) return kSizeMiddle;
  if (name == texts::kOptBig) return kSizeBig;
  // An unknown option name gives 0, which is not a valid size.
  return 0;
}

const std::array<int, 13>& TextSizes() {
  static const std::array<int, 13> kSizes = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28};
  return kSizes;
}

// Both overloads share LeadingNumber, so UTF-16 combo items and UTF-8 strings parse alike.
std::optional<int> TextSizeFromItem(std::u16string_view item) { return LeadingNumber(item.data(), item.size()); }

std::optional<int> TextSizeFromItem(std::string_view item) { return LeadingNumber(item.data(), item.size()); }

int TextSizeIndex(int size) {
  const auto& sizes = TextSizes();
  const auto it = std::find(sizes.begin(), sizes.end(), size);
  // -1 when the size is not in the list, e.g. 13.
  return it == sizes.end() ? -1 : static_cast<int>(it - sizes.begin());
}

OptionRows OptionRowsFor(int tool) {
  OptionRows rows;
  switch (tool) {
    case kToolRectangle:
    case kToolEllipse:
    case kToolArrow:
    case kToolBrush:
      rows.lineSize = rows.color = true;
      break;
    case kToolText:
      rows.textSize = rows.color = true;
      break;
    case kToolMosaic:
      // The mosaic shows the line-size and blur rows but no colour row; unknown tools show no
      // rows.
      rows.lineSize = rows.blur = true;
      break;
    default:
      break;
  }
  return rows;
}

// Example: scale 2, collapsed: 904 x 88.
Size ToolbarSize(int scale, bool expanded) { return Size{452 * scale, (expanded ? 88 : 44) * scale}; }

// The right edge is aligned with the selection's and clipped at x = 0. The toolbar goes below if
// it fits on screen, else above, else inside the top of the selection. Example: screen height
// 1080, selection bottom 1050, toolbar 44, gap 4: 1098 > 1080, so it goes above at top - 48.
ToolbarPlacement PlaceToolbar(const Rect& selection, Size toolbar, int gap, Size screen) {
  ToolbarPlacement p;
  p.pos.x = std::max(selection.right - toolbar.cx, 0);
  p.pos.y = selection.bottom + gap;
  p.place = ToolbarPlace::kBelow;
  if (selection.bottom + gap + toolbar.cy > screen.cy) {
    p.pos.y = selection.top - gap - toolbar.cy;
    p.place = ToolbarPlace::kAbove;
    if (p.pos.y < 0) {
      p.pos.y = selection.top + gap;
      p.place = ToolbarPlace::kInside;
    }
  }
  return p;
}

const char* ToolTipFor(std::string_view button) {
  static const struct {
    const char* button;
    const char* tip;
  } kTips[] = {
      {texts::kBtnRectangle, texts::kTipRectangle}, {texts::kBtnCircle, texts::kTipCircle},
      {texts::kBtnArrow, texts::kTipArrow},         {texts::kBtnBrush, texts::kTipBrush},
      {texts::kBtnMosaic, texts::kTipMosaic},       {texts::kBtnText, texts::kTipText},
      {texts::kBtnUndo, texts::kTipUndo},           {texts::kBtnSave, texts::kTipSave},
      {texts::kBtnExit, texts::kTipExit},           {texts::kBtnFinish, texts::kTipFinish},
  };
  for (const auto& t : kTips)
    if (button == t.button) return t.tip;
  // Controls without a tooltip give nullptr.
  return nullptr;
}

const char* AccessibleNameFor(std::string_view control) {
  static const struct {
    const char* control;
    const char* name;
  } kNames[] = {
      {texts::kOptSmall, texts::kNamePenSmall},        {texts::kOptMiddle, texts::kNamePenMiddle},
      {texts::kOptBig, texts::kNamePenBig},            {texts::kTextSizeCombo, texts::kNameTextSize},
      {texts::kSlider, texts::kNameMosaicSize},
  };
  for (const auto& n : kNames)
    if (control == n.control) return n.name;
  // Fixed controls are tried first, then colour swatches by skin name; nullptr when neither
  // matches.
  for (const ColorEntry& e : ColorTable())
    if (control == e.name) return e.label;
  return nullptr;
}

}  // namespace zc::core
