// A small raster drawing surface: bitmaps of 32-bit pixels and a canvas with a
// pen and a brush. Rectangles and ellipses leave out their right and bottom
// edges, lines leave out their end point, and everything clips to the bitmap.
#pragma once

#include <cstdint>
#include <vector>

#include "model/numerics.h"

namespace mp {

class TBitmap;

class TCanvas {
 public:
  explicit TCanvas(TBitmap& bitmap) : bitmap_(&bitmap) {}

  TColor PenColor = clBlack;
  int PenWidth = 1;  // every outline and line is drawn one pixel wide
  TColor BrushColor = clWhite;

  void Rectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
  void Ellipse(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
  void MoveTo(std::int32_t x, std::int32_t y) { penX_ = x; penY_ = y; }
  void LineTo(std::int32_t x, std::int32_t y);
  void SetPixel(std::int32_t x, std::int32_t y, TColor colour);

  TColor Pixel(int x, int y) const;
  TBitmap& Bitmap() const { return *bitmap_; }

 private:
  TBitmap* bitmap_;
  std::int32_t penX_ = 0, penY_ = 0;
};

class TBitmap {
 public:
  TBitmap() : canvas_(*this) {}
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetWidth(int w) { Resize(w, height_); }
  void SetHeight(int h) { Resize(width_, h); }
  TCanvas& Canvas() { return canvas_; }
  const TCanvas& Canvas() const { return canvas_; }

  // Pixels as 0xFFRRGGBB, row by row, ready for display.
  const std::uint32_t* Bits() const { return pixels_.data(); }
  std::uint32_t* Bits() { return pixels_.data(); }

 private:
  void Resize(int w, int h);
  int width_ = 0, height_ = 0;
  std::vector<std::uint32_t> pixels_;
  TCanvas canvas_;
};

// Pixel value for a colour, and back.
constexpr std::uint32_t PixelOf(TColor c) {
  return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
constexpr TColor ColorOfPixel(std::uint32_t p) {
  return ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16);
}

// Ellipse with the given pen and brush pixels, drawing only the pixels in
// rows rowLo .. rowHi: bands of one bitmap can be drawn apart.
void FillEllipse(TBitmap& bitmap, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::uint32_t pen,
                 std::uint32_t brush, int rowLo, int rowHi);

// The line rule of LineTo, drawing only the pixels in rows rowLo .. rowHi:
// bands of one bitmap can be drawn apart and give the same pixels.
void DrawSegment(TBitmap& bitmap, std::int32_t fromX, std::int32_t fromY, std::int32_t toX, std::int32_t toY,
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
void BitBlt(TCanvas& dst, int x, int y, int w, int h, const TCanvas& src, int sx, int sy);

}  // namespace mp
