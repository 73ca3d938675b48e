/*
 * Places a new text box inside the selection, resizes it from the measured lines, tests the edge
 * grip and cuts committed text at a character boundary; none of these functions keeps state.
 */
#include "core/text_box.h"

#include <algorithm>

namespace zc::core {

Rect TextBoxOpenRect(Point p, Size minimum, const Rect& selection) {
  // min comes before max: when the selection is narrower than the minimum, left wins, so the box
  // starts at selection.left and reaches past the right side.
  const int x = std::max(std::min(p.x, selection.right - minimum.cx), selection.left);
  const int y = std::max(std::min(p.y, selection.bottom - minimum.cy), selection.top);
  return Rect{x, y, x + minimum.cx, y + minimum.cy};
}

std::optional<Rect> GrowTextBox(const Rect& box, Size minimum, int boundRight, int boundBottom,
                                const std::vector<MeasuredLine>& lines) {
  // Sums in long long so that many tall lines cannot overflow int. A break-only line adds half its
  // height by integer division (15 -> 7).
  long long widest = 0, height = 0;
  for (const MeasuredLine& l : lines) {
    widest = std::max<long long>(widest, l.size.cx);
    height += l.onlyBreak ? l.size.cy / 2 : l.size.cy;
  }
  const long long neededW = widest + minimum.cx, neededH = height + minimum.cy;
  // With no lines at all, both needs equal the minimum, so the box stays.
  if (neededW <= minimum.cx && neededH <= minimum.cy) return std::nullopt;
  const long long w = std::max<long long>(minimum.cx, neededW), h = std::max<long long>(minimum.cy, neededH);
  Rect r = box;
  r.right = static_cast<int>(std::min<long long>(box.left + w, boundRight));
  r.bottom = static_cast<int>(std::min<long long>(box.top + h, boundBottom));
  // If a bound lies left of or above the box's corner, the box collapses to zero width or height
  // instead of inverting.
  r.right = std::max(r.right, r.left);
  r.bottom = std::max(r.bottom, r.top);
  return r;
}

bool OnTextBoxEdge(Point p, Size size) {
  return p.x < kTextBoxEdgeGrip || p.y < kTextBoxEdgeGrip || p.x >= size.cx - kTextBoxEdgeGrip ||
         p.y >= size.cy - kTextBoxEdgeGrip;
}

std::string TruncateUtf8(std::string_view utf8, std::size_t maxBytes) {
  if (utf8.size() <= maxBytes) return std::string(utf8);
  std::size_t n = maxBytes;
  // Back up to the lead byte of a character the cut would split.
  while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
  return std::string(utf8.substr(0, n));
}

}  // namespace zc::core
