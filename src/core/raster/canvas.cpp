#include "raster/canvas.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "model/extended.h"
#include "model/parallel_for.h"
#include "model/thread_own.h"
#include "raster/line_rule.h"

namespace mp {

// A change of size wipes the picture and may move the storage, so pointers taken from Bits()
// earlier must not be used afterwards. Negative sizes count as 0.
void Bitmap::Resize(int w, int h) {
  width_ = std::max(w, 0);
  height_ = std::max(h, 0);
  // A new bitmap is white.
  pixels_.assign(static_cast<std::size_t>(width_) * height_, PixelOf(kWhite));
}

ColorRef Canvas::Pixel(int x, int y) const {
  const Bitmap& b = *bitmap_;
  // A point off the bitmap reads as black, which the caller cannot tell from a black pixel.
  if (x < 0 || y < 0 || x >= b.Width() || y >= b.Height()) return kBlack;
  return ColorOfPixel(b.Bits()[static_cast<std::size_t>(y) * b.Width() + x]);
}

namespace {

struct Span {
  std::int64_t lo, hi;  // inclusive; lo > hi means empty
};

// Clips [lo, hi] to [0, limit).
Span Clip(std::int64_t lo, std::int64_t hi, int limit) {
  // A range wholly outside comes back empty: Clip(-5, -2, 100) gives {0, -2}.
  return {std::max<std::int64_t>(lo, 0), std::min<std::int64_t>(hi, limit - 1)};
}

// Box with its corners sorted; the right and bottom edges are excluded.
struct Box {
  // Held in 64 bits so that the width of a box spanning the whole 32-bit range does not overflow.
  std::int64_t x1, y1, x2, y2;
  Box(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by)
      : x1(std::min(ax, bx)), y1(std::min(ay, by)), x2(std::max(ax, bx)), y2(std::max(ay, by)) {}
  std::int64_t w() const { return x2 - x1; }
  std::int64_t h() const { return y2 - y1; }
};

// Horizontal run of pixels inside the ellipse inscribed in the box, on row py:
// a pixel is inside when its centre lies in the ellipse (boundary included).
class EllipseRows {
 public:
  explicit EllipseRows(const Box& b) : b_(b), small_(b.w() <= (1 << 20) && b.h() <= (1 << 20)) {}

  // A binary search over the left half finds the first inside column, and symmetry gives the last.
  // In a 4 x 4 box at the origin, row 0 has column 0 outside and column 1 inside, so the run is 1
  // .. 2.
  Span Row(std::int64_t py) const {
    if (py < b_.y1 || py >= b_.y2) return {1, 0};
    // Rounded up so that an odd width includes its middle column. A row can still have no inside
    // pixel: a box 2 wide and 16 high has an empty top row.
    const std::int64_t half = (b_.w() + 1) / 2;
    // Inside-ness grows towards the centre: find the first inside column.
    std::int64_t lo = 0, hi = half;  // answer in [0, half]; half means none
    while (lo < hi) {
      const std::int64_t mid = (lo + hi) / 2;
      if (Inside(b_.x1 + mid, py)) hi = mid; else lo = mid + 1;
    }
    if (lo == half) return {1, 0};
    return {b_.x1 + lo, b_.x2 - 1 - lo};
  }

 private:
  bool Inside(std::int64_t px, std::int64_t py) const {
    const std::int64_t w = b_.w(), h = b_.h();
    // Doubling keeps pixel centres in whole numbers: a width of 4 gives -3, -1, 1, 3.
    const std::int64_t dx = 2 * (px - b_.x1) + 1 - w;  // twice the offset from the centre
    const std::int64_t dy = 2 * (py - b_.y1) + 1 - h;
    if (small_) return dx * dx * h * h + dy * dy * w * w <= w * w * h * h;
    return extended::WithinEllipse(dx, w, dy, h);
  }

  Box b_;
  bool small_;
};

}  // namespace

void Canvas::Rectangle(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by) {
  const Box b(ax, ay, bx, by);
  Bitmap& bm = *bitmap_;
  if (b.w() <= 0 || b.h() <= 0) return;
  const Span xs = Clip(b.x1, b.x2 - 1, bm.Width()), ys = Clip(b.y1, b.y2 - 1, bm.Height());
  if (xs.lo > xs.hi || ys.lo > ys.hi) return;
  const std::uint32_t pen = PixelOf(penColor), brush = PixelOf(brushColor);
  for (std::int64_t y = ys.lo; y <= ys.hi; ++y) {
    std::uint32_t* row = bm.Bits() + y * bm.Width();
    const bool edgeRow = y == b.y1 || y == b.y2 - 1;
    std::fill(row + xs.lo, row + xs.hi + 1, edgeRow ? pen : brush);
    if (!edgeRow) {
      if (xs.lo == b.x1) row[xs.lo] = pen;
      if (xs.hi == b.x2 - 1) row[xs.hi] = pen;
    }
  }
}

namespace {

constexpr int kSmallBox = kSmallEllipse;

// The pixels of an ellipse in a small box, by role: 0 outside, 1 fill,
// 2 outline. They depend only on the box's size, so each size is worked out
// once (agents all draw the same disc).
const std::vector<std::uint8_t>& SmallEllipse(int w, int h) {
  struct Masks {
    std::vector<std::uint8_t> of[kSmallBox + 1][kSmallBox + 1];
  };
  std::vector<std::uint8_t>& mask = ThreadOwn<Masks>().of[w][h];
  if (mask.empty()) {
    mask.assign(static_cast<std::size_t>(w * h), 0);  // whole or, when memory runs out, not at all
    const EllipseRows rows(Box(0, 0, w, h));
    for (int y = 0; y < h; ++y) {
      const Span above = rows.Row(y - 1), cur = rows.Row(y), below = rows.Row(y + 1);
      for (std::int64_t x = std::max<std::int64_t>(cur.lo, 0); x <= cur.hi; ++x) {
        const bool edge = x == cur.lo || x == cur.hi || x < above.lo || x > above.hi || x < below.lo || x > below.hi;
        mask[static_cast<std::size_t>(y * w + x)] = edge ? 2 : 1;
      }
    }
  }
  return mask;
}

}  // namespace

const std::vector<PixelRun>& EllipseRuns(int w, int h) {
  struct Runs {
    std::vector<PixelRun> of[kSmallEllipse + 1][kSmallEllipse + 1];
  };
  std::vector<PixelRun>& out = ThreadOwn<Runs>().of[w][h];
  if (out.empty() && h > 0) {
    // Kept only whole: memory running out half way must leave no short list.
    std::vector<PixelRun> made;
    made.reserve(static_cast<std::size_t>(h));
    const EllipseRows rows(Box(0, 0, w, h));
    for (int y = 0; y < h; ++y) {
      const Span row = rows.Row(y);
      made.push_back({static_cast<std::int32_t>(row.lo), static_cast<std::int32_t>(row.hi)});
    }
    out = std::move(made);
  }
  return out;
}

void Canvas::Ellipse(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by) {
  FillEllipse(*bitmap_, ax, ay, bx, by, PixelOf(penColor), PixelOf(brushColor), 0, bitmap_->Height() - 1);
}

void FillEllipse(Bitmap& bm, std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by, std::uint32_t pen,
                 std::uint32_t brush, int rowLo, int rowHi) {
  const Box b(ax, ay, bx, by);
  if (b.w() <= 0 || b.h() <= 0) return;
  Span ys = Clip(b.y1, b.y2 - 1, bm.Height());
  // A band reaching past the bitmap adds no rows, as ys is already clipped.
  ys = {std::max<std::int64_t>(ys.lo, rowLo), std::min<std::int64_t>(ys.hi, rowHi)};
  if (ys.lo > ys.hi || b.x2 <= 0 || b.x1 >= bm.Width()) return;
  if (b.w() <= kSmallBox && b.h() <= kSmallBox) {
    const int w = static_cast<int>(b.w());
    const std::vector<std::uint8_t>& mask = SmallEllipse(w, static_cast<int>(b.h()));
    const Span xs = Clip(b.x1, b.x2 - 1, bm.Width());
    for (std::int64_t y = ys.lo; y <= ys.hi; ++y) {
      std::uint32_t* row = bm.Bits() + y * bm.Width();
      // Roles are looked up from the box's own corner, so a disc cut at the left or top keeps its
      // shape.
      const std::uint8_t* roles = mask.data() + (y - b.y1) * w;
      for (std::int64_t x = xs.lo; x <= xs.hi; ++x)
        if (const std::uint8_t role = roles[x - b.x1]) row[x] = role == 2 ? pen : brush;
    }
    return;
  }
  const EllipseRows rows(b);
  // The row above the first is worked out though it is not drawn: without it, a band starting
  // inside the ellipse would paint its first row as outline.
  Span above = rows.Row(ys.lo - 1), cur = rows.Row(ys.lo);
  for (std::int64_t y = ys.lo; y <= ys.hi; ++y) {
    const Span below = rows.Row(y + 1);
    if (cur.lo <= cur.hi) {
      std::uint32_t* row = bm.Bits() + y * bm.Width();
      const Span xs = Clip(cur.lo, cur.hi, bm.Width());
      for (std::int64_t x = xs.lo; x <= xs.hi; ++x) {
        // Outline: an inside pixel with a 4-neighbour outside the ellipse.
        const bool edge = x == cur.lo || x == cur.hi || x < above.lo || x > above.hi ||
                          x < below.lo || x > below.hi;
        row[x] = edge ? pen : brush;
      }
    }
    // The neighbours slide down one row, so each row is searched only once.
    above = cur;
    cur = below;
  }
}

void DrawSegment(Bitmap& bm, std::int32_t fromX, std::int32_t fromY, std::int32_t toX, std::int32_t toY,
                 std::uint32_t pixel, int rowLo, int rowHi) {
  std::uint32_t* bits = bm.Bits();
  RasterizeSegment(bm.Width(), bm.Height(), fromX, fromY, toX, toY, rowLo, rowHi, 0, bm.Width() - 1,
                   [bits, pixel](std::int64_t, std::int64_t, std::int64_t at) { bits[at] = pixel; });
}

void Canvas::LineTo(std::int32_t x, std::int32_t y) {
  DrawSegment(*bitmap_, penX_, penY_, x, y, PixelOf(penColor), 0, bitmap_->Height() - 1);
  penX_ = x;
  penY_ = y;
}

void BitBlt(Canvas& dst, int x, int y, int w, int h, const Canvas& src, int sx, int sy, parallel::Threads threads) {
  Bitmap& d = dst.GetBitmap();
  const Bitmap& s = src.GetBitmap();
  // Clip against the source and the destination together.
  int x0 = 0, y0 = 0;
  // The first block column that is inside both bitmaps: with x = -3 and sx = 2 it is 3, so source
  // column 5 lands in destination column 0.
  x0 = std::max({x0, -x, -sx});
  y0 = std::max({y0, -y, -sy});
  const int x1 = std::min({w, d.Width() - x, s.Width() - sx});
  const int y1 = std::min({h, d.Height() - y, s.Height() - sy});
  if (x0 >= x1 || y0 >= y1) return;
  const bool shared = threads == parallel::Threads::Shared && std::int64_t{x1 - x0} * (y1 - y0) >= parallel::kPixelsPerPass;
  // Each pass writes one destination row of its own, so with two separate bitmaps the order of the
  // passes does not matter.
  parallel::For(y1 - y0, shared, [&](int k) {
    const int r = y0 + k;
    const std::uint32_t* from = s.Bits() + static_cast<std::size_t>(sy + r) * s.Width() + sx + x0;
    std::copy(from, from + (x1 - x0), d.Bits() + static_cast<std::size_t>(y + r) * d.Width() + x + x0);
  });
}

}  // namespace mp

