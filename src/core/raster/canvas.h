// A small raster drawing surface: bitmaps of 32-bit pixels and a canvas with a
// pen and a brush. Rectangles and ellipses leave out their right and bottom
// edges, lines leave out their end point, and everything clips to the bitmap.
#pragma once

#include <cstdint>
#include <vector>

#include "model/numerics.h"
#include "model/parallel.h"

namespace mp {

class Bitmap;

class Canvas {
 public:
  explicit Canvas(Bitmap& bitmap) : bitmap_(&bitmap) {}

  ColorRef penColor = kBlack;
  int penWidth = 1;  // every outline and line is drawn one pixel wide
  ColorRef brushColor = kWhite;

  void Rectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
  void Ellipse(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
  void MoveTo(std::int32_t x, std::int32_t y) { penX_ = x; penY_ = y; }
  std::int32_t PenX() const { return penX_; }
  std::int32_t PenY() const { return penY_; }
  void LineTo(std::int32_t x, std::int32_t y);

  ColorRef Pixel(int x, int y) const;
  Bitmap& GetBitmap() const { return *bitmap_; }

 private:
  Bitmap* bitmap_;
  std::int32_t penX_ = 0, penY_ = 0;
};

class Bitmap {
 public:
  Bitmap() : canvas_(*this) {}
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetWidth(int w) { Resize(w, height_); }
  void SetHeight(int h) { Resize(width_, h); }
  Canvas& GetCanvas() { return canvas_; }
  const Canvas& GetCanvas() const { return canvas_; }

  // Pixels as 0xFFRRGGBB, row by row, ready for display.
  const std::uint32_t* Bits() const { return pixels_.data(); }
  std::uint32_t* Bits() { return pixels_.data(); }

 private:
  void Resize(int w, int h);
  int width_ = 0, height_ = 0;
  std::vector<std::uint32_t> pixels_;
  Canvas canvas_;
};

// Pixel value for a colour, and back.
constexpr std::uint32_t PixelOf(ColorRef c) {
  return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
constexpr ColorRef ColorOfPixel(std::uint32_t p) {
  return ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16);
}

// Ellipse with the given pen and brush pixels, drawing only the pixels in
// rows rowLo .. rowHi: bands of one bitmap can be drawn apart.
void FillEllipse(Bitmap& bitmap, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::uint32_t pen,
                 std::uint32_t brush, int rowLo, int rowHi);

// The line rule of LineTo, drawing only the pixels in rows rowLo .. rowHi:
// bands of one bitmap can be drawn apart and give the same pixels.
void DrawSegment(Bitmap& bitmap, std::int32_t fromX, std::int32_t fromY, std::int32_t toX, std::int32_t toY,
                 std::uint32_t pixel, int rowLo, int rowHi);

// The pixels Ellipse paints in a box of w x h (at most kSmallEllipse each
// way), row by row from the box's top: columns lo .. hi from its left, none
// where lo > hi. Worked out once per size.
struct PixelRun {
  std::int32_t lo, hi;
};
constexpr int kSmallEllipse = 16;
const std::vector<PixelRun>& EllipseRuns(int w, int h);

// Raster copy of a w x h block, clipped to both bitmaps.
void BitBlt(Canvas& dst, int x, int y, int w, int h, const Canvas& src, int sx, int sy,
            parallel::Threads threads = parallel::Threads::One);

}  // namespace mp
