#pragma once
// The text box of the text tool (CResizeEdit): where it opens, how it grows
// with its text, and the text helpers around committing it.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/geometry.h"

namespace zc::core {

// The box opened at `p`: the minimum size, x = p.x but at most
// selection.right - width and at least selection.left; y likewise.
Rect TextBoxOpenRect(Point p, Size minimum, const Rect& selection);

// One line of the box as measured with its font.
struct MeasuredLine {
  Size size;                 // DrawText with DT_CALCRECT
  bool onlyBreak = false;    // the line is only a line break: counts half its height
};

// The box after its text changed: needed width = widest line + minimum
// width, needed height = sum of the line heights + minimum height. Nullopt
// when neither exceeds the minimum (the box stays); else each side is
// max(minimum, needed), but the right and bottom never pass `boundRight` and
// `boundBottom` (the selection's).
std::optional<Rect> GrowTextBox(const Rect& box, Size minimum, int boundRight, int boundBottom,
                                const std::vector<MeasuredLine>& lines);

// The text box's tracker: style 0 (nothing drawn), handles disabled, the
// size-all cursor within this many pixels of the edge.
constexpr int kTextBoxEdgeGrip = 2;
// Whether `p` (box coordinates, box of `size`) is within the grip of the edge.
bool OnTextBoxEdge(Point p, Size size);

// The longest prefix of `utf8` of at most `maxBytes` bytes that does not cut
// a character (the committed text keeps at most 1023 bytes).
std::string TruncateUtf8(std::string_view utf8, std::size_t maxBytes);
constexpr std::size_t kMaxTextBytes = 1023;
// Buffer of EM_GETLINE, in bytes.
constexpr std::size_t kLineBufferBytes = 4096;

}  // namespace zc::core
