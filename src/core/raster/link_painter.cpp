/*
 * Paints lines and dots front to back into a bitmap: inside the edge strips the first op to reach
 * a pixel keeps it, and painted_ records which pixels are taken. Begin prepares a frame, Add
 * queues ops per band, Swap hands the filled queues to PaintBand, and AfterPaint empties them and
 * refreshes the tile summary before the next Swap. The frame is cut into tiles that count their
 * unpainted pixels, so that lines crossing only finished tiles can be dropped early. Bands are
 * whole tile rows, so each can be painted by its own thread without locks. The strips along the
 * frame's edges are drawn apart by PaintEdges.
 */
#include "raster/link_painter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

#include "model/parallel_for.h"
#include "raster/canvas.h"
#include "raster/line_rule.h"

namespace mp {

// Fills both directions of the mapping: tileOf gives the tile of a coordinate, last the final
// coordinate of a tile. A size of 0 leaves both empty.
void LinkPainter::Axis::Cut(int size) {
  tileOf.resize(static_cast<std::size_t>(size));
  last.clear();
  // Edge strip, 16-pixel tiles, edge strip; small frames are one tile.
  int start = 0;
  while (start < size) {
    int end = start == 0 ? kEdge : start + kTile;
    // The last inner tile is cut short so that the far edge strip is a tile of its own. An inner
    // stretch of 40 pixels gives tiles of 16, 16 and 8, then the strip.
    if (end > size - kEdge) end = start < size - kEdge ? size - kEdge : size;
    if (size <= 2 * kEdge) end = size;
    for (int p = start; p < end; ++p) tileOf[static_cast<std::size_t>(p)] = static_cast<std::int32_t>(last.size());
    last.push_back(end - 1);
    start = end;
  }
}

// Sets up all state for one frame and must come before any other call on it. The covered runs are
// only marked as painted: their pixels in the bitmap stay as they are, and queued ops will not
// overwrite them.
void LinkPainter::Begin(Bitmap& frame, std::span<const Apart<RunGroups>> covered) {
  bits_ = frame.Bits();
  width_ = frame.Width();
  height_ = frame.Height();
  cols_.Cut(width_);
  rows_.Cut(height_);
  const int tilesX = cols_.Tiles(), tilesY = rows_.Tiles();
  painted_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
  // The counters start at zero because the stretches add to them row by row. A stretch holds whole
  // tile rows, so no two threads add to the same counter.
  open_.assign(static_cast<std::size_t>(tilesX) * static_cast<std::size_t>(tilesY), 0);
  // Stretches of tile rows side by side, each taking the covered runs in its
  // own rows.
  const int stretches = std::int64_t{width_} * height_ >= parallel::kPixelsPerPass ? parallel::ThreadsFor(tilesY) : 1;
  parallel::ForParts(stretches, true, [&](int part) {
    const int first = parallel::PartBegin(tilesY, part, stretches), end = parallel::PartEnd(tilesY, part, stretches);
    const int rowLo = rows_.First(first), rowHi = rows_.LastBefore(end);
    // The edge strips count as painted: only PaintEdges draws there.
    for (int y = rowLo; y <= rowHi; ++y) {
      const auto row = painted_.begin() + static_cast<std::ptrdiff_t>(y) * width_;
      std::fill_n(row, width_, 1);
      if (y >= kEdge && y < height_ - kEdge) std::fill_n(row + kEdge, std::max(width_ - 2 * kEdge, 0), 0);
    }
    const int yLo = std::max(rowLo, kEdge), yHi = std::min(rowHi, height_ - kEdge - 1);
    for (const Apart<RunGroups>& part : covered) {
      if (yLo > yHi) break;
      // Group g is read as the runs of the kRunRows rows from g * kRunRows on. The first and last
      // group may reach past this stretch, so each run's row is tested again below. The list may
      // also end before the stretch does.
      const int last = std::min(yHi / kRunRows, static_cast<int>(part.value.size()) - 1);
      for (int g = yLo / kRunRows; g <= last; ++g)
        for (const Run& run : part.value[static_cast<std::size_t>(g)]) {
          if (run.y < yLo || run.y > yHi) continue;
          const int lo = std::max(run.lo, kEdge), hi = std::min(run.hi, width_ - kEdge - 1);
          if (lo <= hi) std::fill_n(painted_.begin() + static_cast<std::ptrdiff_t>(run.y) * width_ + lo, hi - lo + 1, 1);
        }
    }
    for (int y = rowLo; y <= rowHi; ++y) {
      const std::uint8_t* row = painted_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
      std::int32_t* open = open_.data() + static_cast<std::size_t>(rows_.tileOf[static_cast<std::size_t>(y)]) * tilesX;
      for (int tx = 0, x = 0; tx < tilesX; ++tx) {
        std::int32_t unpainted = 0;
        for (const int last = cols_.last[static_cast<std::size_t>(tx)]; x <= last; ++x) unpainted += row[x] == 0;
        open[tx] += unpainted;
      }
    }
  });
  // One bit per tile, set while the tile has unpainted pixels, with each tile row starting on a
  // new word. Tile column 70 is bit 6 of word 1 in its row. Since words are not shared between
  // tile rows, bands never write the same word.
  wordsPerRow_ = (tilesX + 63) / 64;
  openBits_.assign(static_cast<std::size_t>(wordsPerRow_) * static_cast<std::size_t>(tilesY), 0);
  for (int ty = 0; ty < tilesY; ++ty)
    for (int tx = 0; tx < tilesX; ++tx)
      if (open_[static_cast<std::size_t>(ty * tilesX + tx)] != 0)
        openBits_[static_cast<std::size_t>(ty * wordsPerRow_ + tx / 64)] |= std::uint64_t{1} << (tx % 64);
  // Every tile counts as changed, so the first pass that keeps boxes works out the box of each
  // open tile. Until then openBox_ holds nothing usable, which boxesFresh_ guards.
  changed_.assign(open_.size(), 1);
  openBox_.resize(open_.size());
  NoteOpenTiles();
  bandOf_.resize(static_cast<std::size_t>(height_));
  // A band for each thread: a line crossing bands is queued in each, so
  // more bands than threads only cost.
  bands_ = std::min(kMostBands, parallel::ThreadsFor(tilesY));
  bandLo_.resize(static_cast<std::size_t>(bands_));
  bandHi_.resize(static_cast<std::size_t>(bands_));
  for (int b = 0; b < bands_; ++b) {
    const auto sb = static_cast<std::size_t>(b);
    bandLo_[sb] = rows_.First(parallel::PartBegin(tilesY, b, bands_));
    bandHi_[sb] = rows_.LastBefore(parallel::PartEnd(tilesY, b, bands_));
    for (int y = bandLo_[sb]; y <= bandHi_[sb]; ++y) bandOf_[static_cast<std::size_t>(y)] = static_cast<std::uint8_t>(b);
  }
  // Both buffers are emptied, so nothing queued for an earlier frame is painted into this one.
  // Clearing keeps the vectors' capacity for reuse.
  for (auto& buffer : queue_)
    for (auto& part : buffer) {
      part.value.resize(static_cast<std::size_t>(bands_));
      for (std::vector<Op>& q : part.value) q.clear();
    }
  fill_ = 0;
}

// The pixel must be unpainted, which callers test first: painting it twice would lower the tile's
// count twice and close the tile while pixels are still open.
void LinkPainter::PaintPixel(std::int64_t offset, std::uint32_t pixel) {
  const auto at = static_cast<std::size_t>(offset);
  const std::int64_t y = offset / width_, x = offset - y * width_;
  painted_[at] = 1;
  bits_[at] = pixel;
  const std::int64_t tx = cols_.tileOf[static_cast<std::size_t>(x)], ty = rows_.tileOf[static_cast<std::size_t>(y)];
  changed_[static_cast<std::size_t>(ty * cols_.Tiles() + tx)] = 1;
  if (--open_[static_cast<std::size_t>(ty * cols_.Tiles() + tx)] == 0) {
    // Only this band writes its rows' words; lines being queued read them.
    std::uint64_t& word = openBits_[static_cast<std::size_t>(ty * wordsPerRow_ + tx / 64)];
    // A plain load and store suffice with a single writer. During painting bits only go from set
    // to clear, so a reader with an old value sees a tile as still open and merely queues a line
    // that paints nothing there.
    __atomic_store_n(&word, __atomic_load_n(&word, __ATOMIC_RELAXED) & ~(std::uint64_t{1} << (tx % 64)), __ATOMIC_RELAXED);
  }
}

// Draws the lines' pixels in the edge strips without consulting painted_. In a frame no larger
// than two strips in either direction, the strips cover everything and the tiles have nothing
// open.
void LinkPainter::PaintEdges(const std::vector<Op>& ops) {
  std::uint32_t* bits = bits_;
  const int innerTop = std::min(kEdge, height_), innerBottom = std::max(height_ - kEdge, innerTop);
  const int innerLeft = std::min(kEdge, width_), innerRight = std::max(width_ - kEdge, innerLeft);
  // Top and bottom take the full width, corners included, and the sides only the rows between. The
  // max in innerBottom and innerRight keeps opposite strips apart when the frame is too small for
  // both.
  const int strips[4][4] = {{0, innerTop - 1, 0, width_ - 1},
                            {innerBottom, height_ - 1, 0, width_ - 1},
                            {innerTop, innerBottom - 1, 0, innerLeft - 1},
                            {innerTop, innerBottom - 1, innerRight, width_ - 1}};
  // The strips do not overlap, nor do the pieces each is cut into along
  // its length: each piece is drawn on its own, its lines in list order.
  constexpr int kPieces = 4;
  parallel::ForDynamic(4 * kPieces, 1, ops.size() >= parallel::kLinesPerPass, [&](int k) {
    const int* strip = strips[k / kPieces];
    const int piece = k % kPieces;
    int rowLo = strip[0], rowHi = strip[1], colLo = strip[2], colHi = strip[3];
    // Top and bottom are cut by columns, the sides by rows.
    int& lo = k / kPieces < 2 ? colLo : rowLo;
    int& hi = k / kPieces < 2 ? colHi : rowHi;
    // Taken before lo is written, because lo and hi are references into the piece's own bounds. A
    // strip shorter than the number of pieces leaves some empty, and those return below.
    const int first = lo, length = hi - lo + 1;
    lo = first + parallel::PartBegin(length, piece, kPieces);
    hi = first + parallel::PartEnd(length, piece, kPieces) - 1;
    if (rowLo > rowHi || colLo > colHi) return;
    // From the last op to the first, so that an earlier op overwrites a later one. This gives the
    // same winner as the interior, where the first op to paint a pixel keeps it.
    for (std::size_t j = ops.size(); j-- > 0;) {
      const Op& op = ops[j];
      if (std::max(op.y0, op.y1) < rowLo || std::min(op.y0, op.y1) > rowHi) continue;
      if (std::max(op.x0, op.x1) < colLo || std::min(op.x0, op.x1) > colHi) continue;
      RasterizeSegment(width_, height_, op.x0, op.y0, op.x1, op.y1, rowLo, rowHi, colLo, colHi,
                       [bits, &op](std::int64_t, std::int64_t, std::int64_t at) { bits[at] = op.pixel; });
    }
  });
}

// Queues an op in every band its rows touch, unless its bounding box holds no open tile. Calls
// with different part values push to different vectors. PaintBand takes the parts in index order,
// so a lower part wins over a higher one.
void LinkPainter::Add(const Op& op, int part) {
  const std::int64_t top = op.dot ? op.y0 : std::max<std::int64_t>(std::min(op.y0, op.y1), 0);
  const std::int64_t bottom = op.dot ? op.y0 : std::min<std::int64_t>(std::max(op.y0, op.y1), height_ - 1);
  const std::int64_t left = op.dot ? op.x0 : std::min(op.x0, op.x1), right = op.dot ? op.x0 : std::max(op.x0, op.x1);
  // Also keeps top and bottom valid as indexes into bandOf_: a line's rows were clamped above, but
  // a dot's were not, so a dot outside the frame is dropped here.
  if (top > bottom || top < 0 || bottom >= height_ || right < 0 || left >= width_) return;
  if (Finished(left, top, right, bottom)) return;
  for (int b = bandOf_[static_cast<std::size_t>(top)]; b <= bandOf_[static_cast<std::size_t>(bottom)]; ++b)
    queue_[fill_][part].value[static_cast<std::size_t>(b)].push_back(op);
}

LinkPainter::Rect LinkPainter::TileRect(int tx, int ty) const {
  return {cols_.First(tx), rows_.First(ty), cols_.last[static_cast<std::size_t>(tx)], rows_.last[static_cast<std::size_t>(ty)]};
}

void LinkPainter::NoteOpenTiles() {
  std::size_t open = 0;
  for (const std::uint64_t word : openBits_) open += static_cast<std::size_t>(std::popcount(word));
  // More than a quarter of all tiles: with 100 tiles, 26 open ones count as mostly open and 25 do
  // not.
  mostlyOpen_ = 4 * open > open_.size();
  // Once few tiles are open, their unpainted pixels' boxes are kept: far
  // fewer lines cross those than the tiles.
  boxesFresh_ = !mostlyOpen_;
  if (!boxesFresh_) return;
  const int tilesX = cols_.Tiles();
  for (std::size_t w = 0; w < openBits_.size(); ++w) {
    for (std::uint64_t bits = openBits_[w]; bits; bits &= bits - 1) {
      const int ty = static_cast<int>(w) / wordsPerRow_, tx = static_cast<int>(w) % wordsPerRow_ * 64 + std::countr_zero(bits);
      const auto t = static_cast<std::size_t>(ty * tilesX + tx);
      // Only tiles painted into since their box was made are scanned again. While most tiles are
      // open the function returns before this, so the flags pile up and no change is lost.
      if (!changed_[t]) continue;
      changed_[t] = 0;
      const Rect tile = TileRect(tx, ty);
      // Starts inside out, so the first unpainted pixel sets all four sides. An open tile has at
      // least one such pixel, so the box ends up proper.
      Rect box{tile.x1, tile.y1, tile.x0, tile.y0};
      for (int y = tile.y0; y <= tile.y1; ++y)
        for (int x = tile.x0; x <= tile.x1; ++x)
          if (!painted_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)]) {
            box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x), std::max(box.y1, y)};
          }
      openBox_[t] = box;
    }
  }
}

// Add now fills the other buffer while PaintBand drains the one just filled. That other buffer
// must have been emptied by AfterPaint, or its old ops would be painted again.
void LinkPainter::Swap() { fill_ = 1 - fill_; }

// Runs once all bands are done, since it clears the queues they walk and rewrites the boxes and
// flags that OpenTiles and PaintBand read.
void LinkPainter::AfterPaint() {
  for (auto& part : queue_[1 - fill_])
    for (std::vector<Op>& q : part.value) q.clear();
  NoteOpenTiles();
}

// Calls visit(ty, w, bits) for each word of the open-tile bits that holds open
// tiles of the box (clipped to the frame), bits masked to the box; stops and
// gives false as soon as visit does.
template <typename Visit>
bool LinkPainter::ForOpenWords(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, Visit&& visit) const {
  x0 = std::max<std::int64_t>(x0, 0);
  x1 = std::min<std::int64_t>(x1, width_ - 1);
  y0 = std::max<std::int64_t>(y0, 0);
  y1 = std::min<std::int64_t>(y1, height_ - 1);
  if (x0 > x1 || y0 > y1) return true;
  const int tx0 = cols_.tileOf[static_cast<std::size_t>(x0)], tx1 = cols_.tileOf[static_cast<std::size_t>(x1)];
  const int ty0 = rows_.tileOf[static_cast<std::size_t>(y0)], ty1 = rows_.tileOf[static_cast<std::size_t>(y1)];
  for (int w = tx0 >> 6; w <= tx1 >> 6; ++w) {
    const int lo = std::max(tx0 - w * 64, 0), hi = std::min(tx1 - w * 64, 63);
    // Ones from bit lo to bit hi: for lo 3 and hi 6 the shift by 60 leaves four ones, moved up to
    // bits 3 to 6. Shifting down from all ones keeps a full word, lo 0 and hi 63, from needing a
    // shift by 64, which is undefined.
    const std::uint64_t mask = (~std::uint64_t{0} >> (63 - (hi - lo))) << lo;
    for (int ty = ty0; ty <= ty1; ++ty) {
      const std::uint64_t open = __atomic_load_n(&openBits_[static_cast<std::size_t>(ty * wordsPerRow_ + w)], __ATOMIC_RELAXED) & mask;
      if (open && !visit(ty, w, open)) return false;
    }
  }
  return true;
}

// Lists the open tiles that meet the box, as their unpainted boxes when those are kept and as
// whole tiles otherwise. Exactly max tiles still give true; one more gives false, with out holding
// just the first max.
bool LinkPainter::OpenTiles(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, std::size_t max,
                            std::vector<Rect>& out) const {
  out.clear();
  return ForOpenWords(x0, y0, x1, y1, [&](int ty, int w, std::uint64_t open) {
    for (; open; open &= open - 1) {
      if (out.size() == max) return false;
      const int tx = w * 64 + std::countr_zero(open);
      out.push_back(boxesFresh_ ? openBox_[static_cast<std::size_t>(ty * cols_.Tiles() + tx)] : TileRect(tx, ty));
    }
    return true;
  });
}

// True if no tile under the box is open, which includes a box that is empty or wholly outside the
// frame. The visitor refuses the first word it is shown, so the search ends at the first open
// tile.
bool LinkPainter::Finished(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) const {
  return ForOpenWords(x0, y0, x1, y1, [](int, int, std::uint64_t) { return false; });
}


// Paints one band's share of the buffer that Swap handed over. It writes only pixels, counters and
// bit words of the band's own rows, so different bands can run at once.
void LinkPainter::PaintBand(int band) {
  const int rowLo = bandLo_[static_cast<std::size_t>(band)], rowHi = bandHi_[static_cast<std::size_t>(band)];
  for (const auto& part : queue_[1 - fill_]) {
    for (const Op& op : part.value[static_cast<std::size_t>(band)]) {
      if (op.dot) {
        const std::int64_t at = static_cast<std::int64_t>(op.y0) * width_ + op.x0;
        if (op.x0 >= 0 && op.x0 < width_ && op.y0 >= rowLo && op.y0 <= rowHi && !painted_[static_cast<std::size_t>(at)])
          PaintPixel(at, op.pixel);
        continue;
      }
      const std::int64_t top = std::max<std::int64_t>(std::min(op.y0, op.y1), rowLo);
      const std::int64_t bottom = std::min<std::int64_t>(std::max(op.y0, op.y1), rowHi);
      if (top > bottom) continue;
      // The line was already tested in Add, but tiles may have closed since, and here the box is
      // cut to this band's rows.
      if (!mostlyOpen_ && Finished(std::min(op.x0, op.x1), top, std::max(op.x0, op.x1), bottom)) continue;
      PaintLine(op, rowLo, rowHi);
    }
  }
}

// Draws the pieces of a line that cross a tile not finished yet. The line is
// cut along its major axis at tile edges; each piece's extent across is
// bounded from the slope, with a pixel to spare for the rounding.
void LinkPainter::PaintLine(const Op& op, int rowLo, int rowHi) {
  // The flags and the colour in locals: the loop keeps them in registers.
  const std::uint8_t* const painted = painted_.data();
  const std::uint32_t pixel = op.pixel;
  auto draw = [&](int colLo, int colHi, int rLo, int rHi) {
    PlotSegmentOffsets(width_, height_, op.x0, op.y0, op.x1, op.y1, rLo, rHi, colLo, colHi,
                       [this, painted, pixel](std::int64_t at) {
                         if (!painted[at]) PaintPixel(at, pixel);
                       });
  };
  constexpr std::int32_t kFine = 1 << 20;  // where the slope in doubles is far more exact than a pixel
  if (std::max({std::abs(op.x0), std::abs(op.y0), std::abs(op.x1), std::abs(op.y1)}) >= kFine) {
    // Far end points skip the cutting, since the slope estimate below would be too coarse. The
    // walk itself clips exactly, so the pixels are still right.
    draw(0, width_ - 1, rowLo, rowHi);
    return;
  }
  const std::int64_t dx = std::int64_t{op.x1} - op.x0, dy = std::int64_t{op.y1} - op.y0;
  if (dx == 0 && dy == 0) return;
  // While most tiles are open, cutting the line costs more than it saves.
  if (mostlyOpen_) {
    draw(0, width_ - 1, rowLo, rowHi);
    return;
  }
  const bool xMajor = std::abs(dx) >= std::abs(dy);
  const std::int64_t major0 = xMajor ? op.x0 : op.y0, minor0 = xMajor ? op.y0 : op.x0;
  const std::int64_t major1 = xMajor ? op.x1 : op.y1;
  const std::int64_t mLo = std::max<std::int64_t>(std::min(major0, major1), xMajor ? 0 : rowLo);
  const std::int64_t mHi = std::min<std::int64_t>(std::max(major0, major1), xMajor ? width_ - 1 : rowHi);
  const double slope = xMajor ? static_cast<double>(dy) / static_cast<double>(dx)
                              : static_cast<double>(dx) / static_cast<double>(dy);
  // Neighbouring unfinished pieces are joined into one run, so the segment is set up once per run
  // instead of once per tile. With tiles open, open, finished, open, two runs are drawn. The empty
  // start makes the first flush do nothing.
  std::int64_t runLo = 0, runHi = -1;
  auto flush = [&] {
    if (runLo > runHi) return;
    if (xMajor) draw(static_cast<int>(runLo), static_cast<int>(runHi), rowLo, rowHi);
    else draw(0, width_ - 1, static_cast<int>(runLo), static_cast<int>(runHi));
  };
  const Axis& along = xMajor ? cols_ : rows_;
  for (std::int64_t c0 = mLo, c1; c0 <= mHi; c0 = c1 + 1) {
    c1 = std::min<std::int64_t>(along.last[static_cast<std::size_t>(along.tileOf[static_cast<std::size_t>(c0)])], mHi);
    // A straight line is extreme at the ends of the piece, so two samples bound it. From (0, 0) to
    // (100, 50), columns 20 to 35 give 10 and 17.5, widened to rows 9 to 19. Too tight a bound
    // could skip a piece that still has pixels to paint.
    const double a = static_cast<double>(minor0) + static_cast<double>(c0 - major0) * slope;
    const double b = static_cast<double>(minor0) + static_cast<double>(c1 - major0) * slope;
    const auto nLo = static_cast<std::int64_t>(std::floor(std::min(a, b))) - 1;
    const auto nHi = static_cast<std::int64_t>(std::ceil(std::max(a, b))) + 1;
    // For a mostly horizontal line the rows are held to the band, so open tiles of other bands do
    // not count. If the piece misses the band, the range is empty and Finished gives true.
    const bool done = xMajor ? Finished(c0, std::max<std::int64_t>(nLo, rowLo), c1, std::min<std::int64_t>(nHi, rowHi))
                             : Finished(nLo, c0, nHi, c1);
    if (done) continue;
    if (runHi < c0 - 1) {
      flush();
      runLo = c0;
    }
    runHi = c1;
  }
  // The last run has no later gap to trigger its drawing.
  flush();
}

}  // namespace mp
