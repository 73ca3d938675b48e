#include "core/mosaic.h"

#include <algorithm>

namespace zc::core {

namespace {

int FloorMod(int v, int c) {
  const int m = v % c;
  return m < 0 ? m + c : m;
}

int ClampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// Whether (x, y) lies in the convex quadrilateral q (either winding); a
// figure without area holds nothing.
bool InQuad(const Point q[4], double x, double y) {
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
    if (sign * Cross(b.x - a.x, b.y - a.y, x - a.x, y - a.y) < 0) return false;
  }
  return true;
}

bool InDisc(const Rect& box, double x, double y) {
  const double r = box.Width() / 2.0;
  const double cx = box.left + r, cy = box.top + r;
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

bool InFigure(const MosaicFigure& f, int px, int py) {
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

Rect Union(const Rect& a, const Rect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

const std::uint8_t* PixelAt(const ConstPixelView& v, int x, int y) {
  return v.pixels + static_cast<std::ptrdiff_t>(y) * v.stride + static_cast<std::ptrdiff_t>(x) * 4;
}

}  // namespace

bool ValidView(const ConstPixelView& v) {
  return v.pixels != nullptr && v.width > 0 && v.height > 0 && v.width <= 65535 && v.height <= 65535 &&
         v.stride >= static_cast<std::ptrdiff_t>(v.width) * 4;
}

int MosaicDiscSize(int size, int scale) { return size == 6 ? 30 * scale : 7 * size * scale; }

int MosaicCellFromSlider(int value) {
  const int k = (ClampInt(value, 0, 100) + 1) / 10;
  return 10 + 5 * (k / 2);
}

void MosaicRegion::AddPoint(Point p, int d) {
  // Far beyond any screen the figures' corners would overflow: such a point is dropped.
  constexpr int kFar = 1 << 24;
  if (d < 1 || d > kFar || p.x < -kFar || p.x > kFar || p.y < -kFar || p.y > kFar) return;
  const int h = d / 2;
  MosaicFigure disc;
  disc.disc = true;
  disc.box = Rect{p.x, p.y, p.x + d, p.y + d};
  figures_.push_back(disc);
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
  for (const MosaicFigure& f : figures_) r = Union(r, FigureBounds(f));
  return r;
}

bool MosaicRegion::Contains(int x, int y) const {
  for (const MosaicFigure& f : figures_)
    if (InFigure(f, x, y)) return true;
  return false;
}

std::vector<std::uint8_t> MosaicRegion::Mask(const Rect& area) const {
  if (area.IsEmpty()) return {};
  const int w = area.Width();
  std::vector<std::uint8_t> mask(static_cast<std::size_t>(w) * area.Height(), 0);
  for (const MosaicFigure& f : figures_) {
    const Rect b = Intersection(FigureBounds(f), area);
    for (int y = b.top; y < b.bottom; ++y) {
      std::uint8_t* row = mask.data() + static_cast<std::size_t>(y - area.top) * w;
      for (int x = b.left; x < b.right; ++x)
        if (!row[x - area.left] && InFigure(f, x, y)) row[x - area.left] = 1;
    }
  }
  return mask;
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
    b += px[0] / 7u;
    g += px[1] / 7u;
    r += px[2] / 7u;
  }
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

bool PaintMosaic(const ConstPixelView& src, const PixelView& dst, const MosaicRegion& region, int c,
                 const Rect& clip) {
  if (!ValidView(src) || !ValidView(dst) || c < 1) return false;
  const Rect area = Intersection(Intersection(region.Bounds(), clip), Rect{0, 0, dst.width, dst.height});
  if (area.IsEmpty()) return true;
  const std::vector<std::uint8_t> mask = region.Mask(area);

  // Every cell colour is read before a pixel is written, so src may be dst.
  const int cx0 = area.left - FloorMod(area.left, c), cy0 = area.top - FloorMod(area.top, c);
  const int cols = (area.right - 1 - cx0) / c + 1, rows = (area.bottom - 1 - cy0) / c + 1;
  std::vector<std::uint32_t> cells(static_cast<std::size_t>(cols) * rows);
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < cols; ++i)
      cells[static_cast<std::size_t>(j) * cols + i] = MosaicCellColor(src, cx0 + i * c, cy0 + j * c, c);

  const int w = area.Width();
  for (int y = area.top; y < area.bottom; ++y) {
    const std::uint8_t* m = mask.data() + static_cast<std::size_t>(y - area.top) * w;
    std::uint8_t* row = dst.pixels + static_cast<std::ptrdiff_t>(y) * dst.stride;
    const std::uint32_t* cellRow = cells.data() + static_cast<std::size_t>((y - cy0) / c) * cols;
    for (int x = area.left; x < area.right; ++x) {
      if (!m[x - area.left]) continue;
      const std::uint32_t col = cellRow[(x - cx0) / c];
      std::uint8_t* px = row + static_cast<std::ptrdiff_t>(x) * 4;
      px[0] = static_cast<std::uint8_t>(VeilChannel(col & 0xFF));
      px[1] = static_cast<std::uint8_t>(VeilChannel(col >> 8 & 0xFF));
      px[2] = static_cast<std::uint8_t>(VeilChannel(col >> 16 & 0xFF));
      px[3] = 0xFF;
    }
  }
  return true;
}

void DimPixels(const PixelView& v) {
  if (!ValidView(v)) return;
  for (int y = 0; y < v.height; ++y) {
    std::uint8_t* px = v.pixels + static_cast<std::ptrdiff_t>(y) * v.stride;
    for (int x = 0; x < v.width; ++x, px += 4)
      for (int ch = 0; ch < 3; ++ch) px[ch] = static_cast<std::uint8_t>((px[ch] * 127u + 127u) / 255u);
  }
}

}  // namespace zc::core
