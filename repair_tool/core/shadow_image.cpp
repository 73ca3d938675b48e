#include "shadow_image.h"

#include <algorithm>
#include <cmath>

namespace fixbrowser {

namespace {

// Square kernel of side 2R+1 whose cells fall off with the distance from the
// centre. Every row and column is non-increasing away from the centre, which
// is what lets a run of stamps be drawn as one stroke below.
class Kernel {
 public:
  Kernel(const ShadowSettings& s) {
    const int z = s.size, sharp = s.sharpness;
    r_ = std::max(z, sharp);
    const int core = std::max(z - sharp, 0);
    side_ = 2 * r_ + 1;
    cells_.assign(static_cast<std::size_t>(side_) * side_, 0);
    for (int dy = -r_; dy <= r_; ++dy) {
      for (int dx = -r_; dx <= r_; ++dx) {
        const double d = std::sqrt(static_cast<double>(dx * dx + dy * dy));
        unsigned alpha = 0;
        if (d < core) {
          alpha = s.darkness;
        } else if (d <= r_) {
          alpha = static_cast<unsigned>((1.0 - (d - core) / (sharp + 1)) * s.darkness);
        }
        cells_[static_cast<std::size_t>(dy + r_) * side_ + (dx + r_)] =
            PremultipliedPixel(s.color, alpha);
      }
    }
  }
  int radius() const { return r_; }
  // Row dy of the kernel, indexed by dx + R.
  const std::uint32_t* row(int dy) const { return &cells_[static_cast<std::size_t>(dy + r_) * side_]; }

 private:
  int r_ = 0, side_ = 1;
  std::vector<std::uint32_t> cells_;
};

class Canvas {
 public:
  Canvas(int w, int h, std::uint32_t* px) : w_(w), h_(h), px_(px) {}
  int width() const { return w_; }
  int height() const { return h_; }
  std::uint32_t* row(int y) { return px_ + static_cast<std::size_t>(y) * w_; }

  // Per pixel max of the current value and the kernel stamped at every x in
  // [x0, x1) of row y. Because each kernel row falls off from its middle,
  // the best stamp for a pixel is the one nearest to it.
  void StampRow(const Kernel& k, int y, int x0, int x1) {
    const int r = k.radius();
    for (int dy = -r; dy <= r; ++dy) {
      const int yy = y + dy;
      if (yy < 0 || yy >= h_) continue;
      const std::uint32_t* kr = k.row(dy) + r;  // kr[dx], dx in [-r, r]
      std::uint32_t* dst = row(yy);
      const int from = std::max(x0 - r, 0), to = std::min(x1 - 1 + r, w_ - 1);
      for (int x = from; x <= to; ++x) {
        const int dx = x < x0 ? x - x0 : (x > x1 - 1 ? x - (x1 - 1) : 0);
        dst[x] = std::max(dst[x], kr[dx]);
      }
    }
  }

  // The same for the stamps at column x of every row in [y0, y1).
  void StampColumn(const Kernel& k, int x, int y0, int y1) {
    const int r = k.radius();
    const int from = std::max(y0 - r, 0), to = std::min(y1 - 1 + r, h_ - 1);
    const int cx0 = std::max(x - r, 0), cx1 = std::min(x + r, w_ - 1);
    for (int y = from; y <= to; ++y) {
      const int dy = y < y0 ? y - y0 : (y > y1 - 1 ? y - (y1 - 1) : 0);
      const std::uint32_t* kr = k.row(dy) + r;  // kr[dx], dx in [-r, r]
      std::uint32_t* dst = row(y);
      for (int xx = cx0; xx <= cx1; ++xx) dst[xx] = std::max(dst[xx], kr[xx - x]);
    }
  }

  void Fill(int y, int x0, int x1, std::uint32_t v) {
    if (y < 0 || y >= h_) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, w_);
    if (x0 < x1) std::fill(row(y) + x0, row(y) + x1, v);
  }

 private:
  int w_, h_;
  std::uint32_t* px_;
};

struct Centre {
  int x, y;
};

}  // namespace

std::uint32_t PremultipliedPixel(std::uint32_t color, unsigned alpha) {
  const std::uint32_t r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
  return (static_cast<std::uint32_t>(alpha) << 24) | ((r * alpha / 255) << 16) |
         ((g * alpha / 255) << 8) | (b * alpha / 255);
}

std::vector<Span> FullSpans(int w, int h) {
  return std::vector<Span>(static_cast<std::size_t>(std::max(h, 0)), Span{0, w});
}

std::vector<Span> SpansFromRects(int w, int h, const std::vector<IntRect>& rects) {
  std::vector<Span> spans(static_cast<std::size_t>(std::max(h, 0)), Span{w, 0});
  for (const IntRect& rc : rects) {
    const int l = std::max(rc.left, 0), r = std::min(rc.right, w);
    if (l >= r) continue;
    for (int y = std::max(rc.top, 0); y < std::min(rc.bottom, h); ++y) {
      Span& s = spans[static_cast<std::size_t>(y)];
      s.start = std::min(s.start, l);
      s.end = std::max(s.end, r);
    }
  }
  return spans;
}

bool MakeShadowImageInto(int w, int h, const std::vector<Span>& spans,
                         const ShadowSettings& s, std::uint32_t* out) {
  const int z = s.size;
  const int sw = w + 2 * z, sh = h + 2 * z;
  if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0 || spans.size() < static_cast<std::size_t>(h))
    return false;
  std::fill(out, out + static_cast<std::size_t>(sw) * sh, 0u);
  Canvas canvas(sw, sh, out);

  // Anchor rows: one empty sentinel above and below, the window rows moved
  // into shadow coordinates. A shadow smaller than the window (negative
  // size) starts -size rows below the window's top, so shadow row i is
  // anchors[i + 1 + up].
  const int n = std::max(h, h + 2 * z) + 2;
  const Span emptySpan{w, 0};
  std::vector<Span> anchors(static_cast<std::size_t>(n), emptySpan);
  const int down = z > 0 ? z : 0;
  for (int y = 0; y < h; ++y) {
    const Span& ws = spans[static_cast<std::size_t>(y)];
    anchors[static_cast<std::size_t>(y + down + 1)] = Span{ws.start + z, ws.end + z};
  }

  // Erode so the soft edge ends where the window's own edge (plus size) is.
  std::vector<Span> next(anchors.size());
  for (int pass = 0; pass < s.sharpness - z; ++pass) {
    next.front() = anchors.front();
    next.back() = anchors.back();
    for (int i = 1; i < n - 1; ++i) {
      const Span &a = anchors[i - 1], &b = anchors[i], &c = anchors[i + 1];
      next[i] = Span{std::max({a.start, b.start, c.start}) + 1,
                     std::min({a.end, b.end, c.end}) - 1};
    }
    anchors.swap(next);
  }
  const int up = z < 0 ? -z : 0;
  auto eroded = [&](int shadowRow) -> const Span& {
    return anchors[static_cast<std::size_t>(shadowRow + 1 + up)];
  };

  // Soft edge: the kernel stamped along the outline of the eroded shape.
  // Runs of two or more stamps on a row are drawn as one stroke; single
  // stamps are gathered into vertical strokes by column.
  const Kernel kernel(s);
  const int rad = kernel.radius();
  std::vector<Centre> singles;
  auto addRun = [&](int y, int x0, int x1) {
    if (x1 - x0 >= 2) {
      canvas.StampRow(kernel, y, x0, x1);
    } else if (x1 - x0 == 1) {
      singles.push_back(Centre{x0, y});
    }
  };
  for (int i = rad; i <= sh - rad - 1; ++i) {
    const Span& cur = eroded(i);
    if (cur.empty()) continue;
    const Span &above = eroded(i - 1), &below = eroded(i + 1);
    const int leftStop = std::min(std::max(above.start, below.start) + 1, cur.end);
    const int rightFrom = std::max(leftStop, std::min(above.end, below.end) - 1);
    if (rightFrom == leftStop) {
      addRun(i, cur.start, cur.end);
    } else {
      addRun(i, cur.start, leftStop);
      addRun(i, rightFrom, cur.end);
    }
  }
  std::sort(singles.begin(), singles.end(),
            [](const Centre& a, const Centre& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  for (std::size_t i = 0; i < singles.size();) {
    std::size_t j = i + 1;
    while (j < singles.size() && singles[j].x == singles[i].x && singles[j].y == singles[j - 1].y + 1) ++j;
    canvas.StampColumn(kernel, singles[i].x, singles[i].y, singles[j - 1].y + 1);
    i = j;
  }

  // Core and hole: full darkness inside the eroded shape, nothing under the window.
  const std::uint32_t core = PremultipliedPixel(s.color, s.darkness);
  const int ox = s.xOffset, oy = s.yOffset;
  const int rowFrom = std::min(rad, std::max(z - oy, 0));
  const int rowTo = std::max(sh - rad, std::min(h + z - oy, sh));
  for (int i = std::max(rowFrom, 0); i < std::min(rowTo, sh); ++i) {
    const Span& cur = eroded(i);
    const int py = i - z + oy;
    if (py < 0 || py >= h) {
      canvas.Fill(i, cur.start, cur.end, core);
      continue;
    }
    const Span& ws = spans[static_cast<std::size_t>(py)];
    canvas.Fill(i, cur.start, std::min(ws.start + z - ox, cur.end), core);
    canvas.Fill(i, std::max(ws.end + z - ox, cur.start), cur.end, core);
    canvas.Fill(i, std::max(ws.start + z - ox, 0), std::min(ws.end + z - ox, sw), 0u);
  }
  return true;
}

}  // namespace fixbrowser
