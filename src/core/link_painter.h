// Paints the bond lines of a frame back to front. The frame shows, at every
// pixel, the colour of the last line drawn over it; taking the lines in
// reverse order and painting only pixels not painted yet gives the same frame
// while a dense web, which covers each pixel many times, is mostly skipped:
// a line whose every 16 x 16 tile is already finished costs nothing.
#pragma once

#include <cstdint>
#include <vector>

namespace mp {

class TBitmap;

class LinkPainter {
 public:
  struct Op {
    std::int32_t x0, y0, x1, y1;
    std::uint32_t pixel;
    bool dot;  // only the start point
  };

  // Opens every pixel of the bitmap.
  void Begin(TBitmap& frame);
  // Paints ops, given latest first, within rows rowLo .. rowHi. Row bands
  // that start on a multiple of kTile may be painted side by side.
  void Paint(const std::vector<Op>& ops, int rowLo, int rowHi);
  // Rows of band b of count bands, on tile boundaries.
  void Band(int b, int count, int& rowLo, int& rowHi) const;

  // Whether every tile of the box (clipped to the frame) is finished.
  bool Finished(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) const;

  static constexpr int kTileShift = 4;

 private:
  void Plot(std::int64_t x, std::int64_t y, std::int64_t offset, std::uint32_t pixel);

  TBitmap* frame_ = nullptr;
  int width_ = 0, height_ = 0, tilesX_ = 0, tilesY_ = 0;
  std::vector<std::uint8_t> painted_;  // per pixel
  std::vector<std::int32_t> open_;     // per tile: pixels not painted yet
  int wordsPerRow_ = 0;
  std::vector<std::uint64_t> openBits_;  // per tile row: a bit for each tile not finished
};

}  // namespace mp
