/*
 * Turns a brush stroke into a pixelated mosaic. MosaicRegion keeps the stroke as a disc at each
 * point and two quadrilaterals joining consecutive points. Its cached mask marks the pixels whose
 * centres fall in any figure; later calls extend the mask with only the newer figures. PaintMosaic
 * colours each c-by-c cell from seven source samples and passes each channel through VeilChannel.
 * It then copies that colour onto every masked pixel of the cell. Cells are aligned to multiples
 * of c, so separate repaints draw the same grid.
 */
#include "core/mosaic.h"

#include <algorithm>
#include <cmath>

namespace zc::core {

namespace {

// Remainder in 0..c-1 even for a negative v when c > 0: FloorMod(-3, 10) is 7, so the cell start
// is -3 - 7 = -10 where plain % would give 0.
int FloorMod(int v, int c) {
  const int m = v % c;
  return m < 0 ? m + c : m;
}

int ClampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// Whether (x, y) lies in the convex quadrilateral q (either winding); a
// figure without area holds nothing.
bool InQuad(const Point q[4], double x, double y) {
  // The shoelace sum's sign gives the winding. A zero area means a degenerate figure with nothing
  // inside.
  double area = 0;
  for (int i = 0; i < 4; ++i) {
    const Point& a = q[i];
    const Point& b = q[(i + 1) % 4];
    area += Cross(a.x, a.y, b.x, b.y);
  }
  if (area == 0) return false;
  const double sign = area > 0 ? 1 : -1;
  for (int i = 0; i < 4; ++i) {
    const Point& a = q[i];
    const Point& b = q[(i + 1) % 4];
    // A point on the wrong side of any edge is outside; a point exactly on an edge counts as
    // inside.
    if (sign * Cross(b.x - a.x, b.y - a.y, x - a.x, y - a.y) < 0) return false;
  }
  return true;
}

bool InDisc(const Rect& box, double x, double y) {
  // The radius comes from the width alone and the centre lies r right of and r below the top-left
  // corner; the box's height is not consulted.
  const double r = box.Width() / 2.0;
  const double cx = box.left + r, cy = box.top + r;
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

bool InFigure(const MosaicFigure& f, int px, int py) {
  // A pixel counts as inside when its centre does.
  const double x = px + 0.5, y = py + 0.5;
  return f.disc ? InDisc(f.box, x, y) : InQuad(f.quad, x, y);
}

Rect FigureBounds(const MosaicFigure& f) {
  if (f.disc) return f.box;
  Rect r{f.quad[0].x, f.quad[0].y, f.quad[0].x, f.quad[0].y};
  for (const Point& p : f.quad) {
    r.left = std::min(r.left, p.x);
    r.top = std::min(r.top, p.y);
    r.right = std::max(r.right, p.x);
    r.bottom = std::max(r.bottom, p.y);
  }
  return r;
}

const std::uint8_t* PixelAt(const ConstPixelView& v, int x, int y) {
  // Four bytes per pixel, ordered B, G, R, A as the readers below use them. The offset is computed
  // in ptrdiff_t rather than int.
  return v.pixels + static_cast<std::ptrdiff_t>(y) * v.stride + static_cast<std::ptrdiff_t>(x) * 4;
}

}  // namespace

bool ValidView(const ConstPixelView& v) {
  // The stride is in bytes and must cover four bytes for each pixel of a row; a larger stride
  // leaves padding.
  return v.pixels != nullptr && v.width > 0 && v.height > 0 && v.width <= 65535 && v.height <= 65535 &&
         v.stride >= static_cast<std::ptrdiff_t>(v.width) * 4;
}

// Example: size 3 at scale 2 gives 7 * 3 * 2 = 42, while size 6 gives 30 per scale unit.
int MosaicDiscSize(int size, int scale) { return size == 6 ? 30 * scale : 7 * size * scale; }

int MosaicCellFromSlider(int value) {
  // The value is clamped to 0..100. 0 gives 10, 19 gives k 2 and 15, 39 gives 20, and 100 gives k
  // 10 and 35.
  const int k = (ClampInt(value, 0, 100) + 1) / 10;
  return 10 + 5 * (k / 2);
}

void MosaicRegion::AddPoint(Point p, int d) {
  // Far beyond any screen the figures' corners would overflow: such a point is dropped.
  constexpr int kFar = 1 << 24;
  // A diameter outside 1..kFar is dropped too. The previous point then stays the one the next
  // point joins.
  if (d < 1 || d > kFar || p.x < -kFar || p.x > kFar || p.y < -kFar || p.y > kFar) return;
  const int h = d / 2;
  MosaicFigure disc;
  disc.disc = true;
  // The disc's box has its top-left corner, not its centre, at p, and a side of d.
  disc.box = Rect{p.x, p.y, p.x + d, p.y + d};
  figures_.push_back(disc);
  // From the second point on, two quadrilaterals join this disc to the previous one so a fast
  // stroke leaves no gap. Both use the new diameter d at both ends. Example: with d = 20 and h =
  // 10, the first joins x = q.x + 10 over q.y..q.y + 20 to x = p.x + 10 over p.y..p.y + 20.
  if (lastD_ > 0) {
    const Point q = last_;
    MosaicFigure a;  // joins the vertical diameters
    a.quad[0] = Point{q.x + h, q.y};
    a.quad[1] = Point{p.x + h, p.y};
    a.quad[2] = Point{p.x + h, p.y + d};
    a.quad[3] = Point{q.x + h, q.y + d};
    MosaicFigure b;  // joins the horizontal diameters
    b.quad[0] = Point{q.x, q.y + h};
    b.quad[1] = Point{p.x, p.y + h};
    b.quad[2] = Point{p.x + d, p.y + h};
    b.quad[3] = Point{q.x + d, q.y + h};
    figures_.push_back(a);
    figures_.push_back(b);
  }
  last_ = p;
  lastD_ = d;
}

Rect MosaicRegion::Bounds() const {
  Rect r;
  // Union skips empty boxes, so a region without figures gives all zero.
  for (const MosaicFigure& f : figures_) r = Union(r, FigureBounds(f));
  return r;
}

namespace {

// Columns [*from, *to] of row y whose pixel centres lie in the figure,
// within [lo, hi]; false when none. The interval comes from the figure's
// equations and its ends are then settled with the exact pixel test, so
// the result is the same as testing every pixel.
bool RowSpan(const MosaicFigure& f, int y, int lo, int hi, int* from, int* to) {
  const double cy = y + 0.5;
  double a, b;  // x + 0.5 in [a, b]
  if (f.disc) {
    const double r = f.box.Width() / 2.0;
    const double dy = cy - (f.box.top + r);
    if (dy * dy > r * r) return false;
    const double half = std::sqrt(r * r - dy * dy);
    a = f.box.left + r - half;
    b = f.box.left + r + half;
  } else {
    double area = 0;
    for (int i = 0; i < 4; ++i) area += Cross(f.quad[i].x, f.quad[i].y, f.quad[(i + 1) % 4].x, f.quad[(i + 1) % 4].y);
    if (area == 0) return false;
    const double sign = area > 0 ? 1 : -1;
    a = -1e18;
    b = 1e18;
    for (int i = 0; i < 4; ++i) {
      const Point& p = f.quad[i];
      const Point& q = f.quad[(i + 1) % 4];
      // sign * ((q.x - p.x) * (cy - p.y) - (q.y - p.y) * (x - p.x)) >= 0
      const double k = -sign * (q.y - p.y);
      // Each edge's test is linear in the centre x, as k * x + c >= 0. If k > 0, it gives the
      // lower bound -c / k; if k < 0, an upper bound. A horizontal edge (k == 0) holds for the
      // whole row or for none of it.
      const double c = sign * ((q.x - p.x) * (cy - p.y) + double(q.y - p.y) * p.x);
      if (k == 0) {
        if (c < 0) return false;
      } else if (k > 0) {
        a = std::max(a, -c / k);
      } else {
        b = std::min(b, -c / k);
      }
    }
    // An interval empty by more than one unit is dropped outright; a nearly empty one still goes
    // to the exact tests.
    if (a > b + 1) return false;
  }
  // Centres at x + 0.5 turn the bounds into columns, each held within lo - 1 and hi + 1. This
  // keeps the open bounds of plus or minus 1e18 from reaching the int cast.
  const double first = std::ceil(std::max(a - 0.5, double(lo) - 1));
  const double last = std::floor(std::min(b - 0.5, double(hi) + 1));
  // The loops below widen each end while the next column outward is inside, then narrow it while
  // the end is outside. Each step uses the exact pixel test.
  int x0 = static_cast<int>(std::max(first, double(lo)));
  int x1 = static_cast<int>(std::min(last, double(hi)));
  while (x0 > lo && InFigure(f, x0 - 1, y)) --x0;
  while (x0 <= x1 && !InFigure(f, x0, y)) ++x0;
  while (x1 < hi && InFigure(f, x1 + 1, y)) ++x1;
  while (x1 >= x0 && !InFigure(f, x1, y)) --x1;
  if (x0 > x1) return false;
  *from = x0;
  *to = x1;
  return true;
}

}  // namespace

void MosaicRegion::AddToMask(std::vector<std::uint8_t>& mask, const Rect& area, std::size_t firstFigure) const {
  const int w = area.Width();
  for (std::size_t i = firstFigure; i < figures_.size(); ++i) {
    const MosaicFigure& f = figures_[i];
    const Rect b = Intersection(FigureBounds(f), area);
    if (b.IsEmpty()) continue;
    for (int y = b.top; y < b.bottom; ++y) {
      int from, to;
      if (!RowSpan(f, y, b.left, b.right - 1, &from, &to)) continue;
      // The mask is stored row by row with the area's width as stride. The span's ends are
      // inclusive, hence the + 1.
      std::uint8_t* row = mask.data() + static_cast<std::size_t>(y - area.top) * w;
      std::fill(row + (from - area.left), row + (to - area.left) + 1, std::uint8_t{1});
    }
  }
}

const std::vector<std::uint8_t>& MosaicRegion::CachedMask(const Rect& area) const {
  if (area.IsEmpty()) {
    cacheMask_.clear();
    cacheArea_ = Rect{};
    cacheFigures_ = 0;
    return cacheMask_;
  }
  // The mask is rebuilt from zero when the area changes or the region has fewer figures than were
  // already drawn into it. Otherwise only the figures from cacheFigures_ onward are added, since
  // mask bits are only ever set.
  if (area != cacheArea_ || cacheFigures_ > figures_.size()) {
    cacheMask_.assign(static_cast<std::size_t>(area.Width()) * area.Height(), 0);
    cacheArea_ = area;
    cacheFigures_ = 0;
  }
  // The returned reference is the cache itself and stays as it is until the next call.
  AddToMask(cacheMask_, area, cacheFigures_);
  cacheFigures_ = figures_.size();
  return cacheMask_;
}

std::uint32_t MosaicCellColor(const ConstPixelView& src, int X, int Y, int c) {
  if (!ValidView(src) || c < 1) return 0xFF000000u;
  const int x0 = X - FloorMod(X, c), y0 = Y - FloorMod(Y, c);
  const Point samples[7] = {{x0, y0},         {x0 + c, y0},     {x0, y0 + c},    {x0 + c, y0 + c},
                            {x0 + c / 2, y0 + c / 2}, {x0 + c / 2, y0}, {x0, y0 + c / 2}};
  unsigned r = 0, g = 0, b = 0;
  for (const Point& s : samples) {
    // A cell at the screen's edge samples past it: the nearest pixel stands in.
    const std::uint8_t* px = PixelAt(src, ClampInt(s.x, 0, src.width - 1), ClampInt(s.y, 0, src.height - 1));
    // Each sample is divided by 7 before adding, so a channel sum stays at or below 7 * 36 = 252
    // and fits its byte. Seven white samples give 252.
    b += px[0] / 7u;
    g += px[1] / 7u;
    r += px[2] / 7u;
  }
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

bool PaintMosaic(const ConstPixelView& src, const PixelView& dst, const MosaicRegion& region, int c,
                 const Rect& clip) {
  if (!ValidView(src) || !ValidView(dst) || c < 1) return false;
  // Only pixels inside the stroke's bounds, the clip and the destination are touched. An empty
  // overlap returns true with nothing drawn.
  const Rect area = Intersection(Intersection(region.Bounds(), clip), Rect{0, 0, dst.width, dst.height});
  if (area.IsEmpty()) return true;
  const std::vector<std::uint8_t>& mask = region.CachedMask(area);

  // Every cell colour is read before a pixel is written, so src may be dst.
  const int cx0 = area.left - FloorMod(area.left, c), cy0 = area.top - FloorMod(area.top, c);
  // Example: area.left 13, area.right 35 and c 10 give cx0 10 and cols (34 - 10) / 10 + 1 = 3,
  // with cells starting at 10, 20 and 30.
  const int cols = (area.right - 1 - cx0) / c + 1, rows = (area.bottom - 1 - cy0) / c + 1;
  // Cell colours, already veiled, as the four bytes B, G, R, A.
  std::vector<std::uint8_t> cells(static_cast<std::size_t>(cols) * rows * 4);
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < cols; ++i) {
      const std::uint32_t col = MosaicCellColor(src, cx0 + i * c, cy0 + j * c, c);
      std::uint8_t* cell = cells.data() + (static_cast<std::size_t>(j) * cols + i) * 4;
      cell[0] = static_cast<std::uint8_t>(VeilChannel(col & 0xFF));
      cell[1] = static_cast<std::uint8_t>(VeilChannel(col >> 8 & 0xFF));
      cell[2] = static_cast<std::uint8_t>(VeilChannel(col >> 16 & 0xFF));
      cell[3] = 0xFF;
    }

  const int w = area.Width();
  for (int y = area.top; y < area.bottom; ++y) {
    const std::uint8_t* m = mask.data() + static_cast<std::size_t>(y - area.top) * w;
    std::uint8_t* row = dst.pixels + static_cast<std::ptrdiff_t>(y) * dst.stride;
    // y is never above cy0, so (y - cy0) / c is a non-negative cell row.
    const std::uint8_t* cellRow = cells.data() + static_cast<std::size_t>((y - cy0) / c) * cols * 4;
    // One run of columns per cell: its colour is the same all along.
    for (int x = area.left, i = (area.left - cx0) / c; x < area.right; ++i) {
      // A run ends at the cell's right side or the area's right edge, whichever comes first, so
      // the first and last cells of a row may be partial.
      const int runEnd = std::min(area.right, cx0 + (i + 1) * c);
      const std::uint8_t* cell = cellRow + static_cast<std::size_t>(i) * 4;
      for (; x < runEnd; ++x)
        if (m[x - area.left]) std::copy(cell, cell + 4, row + static_cast<std::ptrdiff_t>(x) * 4);
    }
  }
  return true;
}

}  // namespace zc::core
