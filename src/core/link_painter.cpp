/*
 * Draws lines so that the first write to a pixel wins. Begin fills three records that Plot then
 * keeps in step: a flag per pixel, a count of unpainted pixels per tile and a bit per unfinished
 * tile. Paint drops lines whose box Finished reports as done and sends the rest through
 * RasterizeSegment to Plot. The bitmap is held by pointer, so it must outlive the painting.
 */
#include "link_painter.h"

#include <algorithm>

#include "canvas.h"
#include "segment.h"

namespace mp {

void LinkPainter::Begin(TBitmap& frame) {
  frame_ = &frame;
  width_ = frame.Width();
  height_ = frame.Height();
  tilesX_ = (width_ + (1 << kTileShift) - 1) >> kTileShift;
  tilesY_ = (height_ + (1 << kTileShift) - 1) >> kTileShift;
  painted_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
  open_.resize(static_cast<std::size_t>(tilesX_) * static_cast<std::size_t>(tilesY_));
  wordsPerRow_ = (tilesX_ + 63) / 64;
  openBits_.assign(static_cast<std::size_t>(wordsPerRow_) * static_cast<std::size_t>(tilesY_), 0);
  for (int ty = 0; ty < tilesY_; ++ty) {
    const int rows = std::min(height_ - (ty << kTileShift), 1 << kTileShift);
    for (int tx = 0; tx < tilesX_; ++tx) {
      const int cols = std::min(width_ - (tx << kTileShift), 1 << kTileShift);
      // Edge tiles count only their pixels inside the frame: at width 100 the seventh tile is 4
      // columns wide. A full 256 there would never reach 0.
      open_[static_cast<std::size_t>(ty * tilesX_ + tx)] = rows * cols;
      openBits_[static_cast<std::size_t>(ty * wordsPerRow_ + tx / 64)] |= std::uint64_t{1} << (tx % 64);
    }
  }
}

void LinkPainter::Band(int b, int count, int& rowLo, int& rowHi) const {
  // With 7 tile rows, height 100 and 2 bands, the rows are 0..47 and 48..99. Bands share no tile,
  // and so no counter or bit word.
  rowLo = std::min(height_, (tilesY_ * b / count) << kTileShift);
  rowHi = std::min(height_, (tilesY_ * (b + 1) / count) << kTileShift) - 1;
}

bool LinkPainter::Finished(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) const {
  const std::int64_t tx0 = std::max<std::int64_t>(x0, 0) >> kTileShift;
  const std::int64_t tx1 = std::min<std::int64_t>(x1, width_ - 1) >> kTileShift;
  const std::int64_t ty0 = std::max<std::int64_t>(y0, 0) >> kTileShift;
  const std::int64_t ty1 = std::min<std::int64_t>(y1, height_ - 1) >> kTileShift;
  // A box left of the frame must leave here: tx1 = -10 divides to word 0 and would shift by a
  // negative amount below.
  if (tx0 > tx1) return true;
  for (std::int64_t ty = ty0; ty <= ty1; ++ty) {
    const std::uint64_t* row = openBits_.data() + ty * wordsPerRow_;
    for (std::int64_t w = tx0 / 64; w <= tx1 / 64; ++w) {
      const std::int64_t lo = std::max<std::int64_t>(tx0 - w * 64, 0), hi = std::min<std::int64_t>(tx1 - w * 64, 63);
      // Bits lo..hi: 2..4 gives 31 & ~3 = 28. A shift by 64 is undefined, hence the case for 63.
      const std::uint64_t mask = (hi == 63 ? ~std::uint64_t{0} : (std::uint64_t{1} << (hi + 1)) - 1) & (~std::uint64_t{0} << lo);
      if (row[w] & mask) return false;
    }
  }
  return true;
}

void LinkPainter::Plot(std::int64_t x, std::int64_t y, std::int64_t offset, std::uint32_t pixel) {
  const auto at = static_cast<std::size_t>(offset);
  // Repeats must not reach the tile count, which drops once per pixel.
  if (painted_[at]) return;
  painted_[at] = 1;
  frame_->Bits()[at] = pixel;
  const std::int64_t tx = x >> kTileShift, ty = y >> kTileShift;
  if (--open_[static_cast<std::size_t>(ty * tilesX_ + tx)] == 0)
    openBits_[static_cast<std::size_t>(ty * wordsPerRow_ + tx / 64)] &= ~(std::uint64_t{1} << (tx % 64));
}

void LinkPainter::Paint(const std::vector<Op>& ops, int rowLo, int rowHi) {
  for (const Op& op : ops) {
    if (op.dot) {
      if (op.x0 >= 0 && op.x0 < width_ && op.y0 >= rowLo && op.y0 <= rowHi)
        Plot(op.x0, op.y0, static_cast<std::int64_t>(op.y0) * width_ + op.x0, op.pixel);
      continue;
    }
    const std::int64_t top = std::max<std::int64_t>(std::min(op.y0, op.y1), rowLo);
    const std::int64_t bottom = std::min<std::int64_t>(std::max(op.y0, op.y1), rowHi);
    if (top > bottom) continue;
    if (Finished(std::min(op.x0, op.x1), top, std::max(op.x0, op.x1), bottom)) continue;
    RasterizeSegment(width_, height_, op.x0, op.y0, op.x1, op.y1, rowLo, rowHi,
                     [this, &op](std::int64_t x, std::int64_t y, std::int64_t at) { Plot(x, y, at, op.pixel); });
  }
}

}  // namespace mp
