// Paints the bond lines of a frame back to front. The frame shows, at every
// pixel, the colour of the last line drawn over it; taking the lines in
// reverse order and painting only pixels not painted yet gives the same frame
// while a dense web, which covers each pixel many times, is mostly skipped:
// a line whose every tile is already finished costs nothing. Pixels that
// something drawn after the lines covers (the agents' discs) count as painted
// from the start.
//
// Tiles are 16 x 16. A 4-pixel strip along each edge of the frame is left to
// the caller: agents wrap a few pixels inside the edges, so pixels there often
// stay unpainted and their tiles would never finish. Only lines with an end
// point outside the inner rectangle reach the strips, and they are few.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "model/apart.h"

namespace mp {

class Bitmap;

class LinkPainter {
 public:
  struct Op {
    std::int32_t x0, y0, x1, y1;
    std::uint32_t pixel;
    bool dot;  // only the start point
  };

  // Pixels y, lo .. hi that something drawn after the lines covers anyway.
  struct Run {
    std::int32_t y, lo, hi;
  };
  // Runs come per part of the list, each part's grouped by y / kRunRows: a
  // stretch of rows then reads only the groups that reach it.
  static constexpr int kRunRows = 16;
  using RunGroups = std::vector<std::vector<Run>>;
  // Opens every pixel of the bitmap but the covered ones.
  void Begin(Bitmap& frame, std::span<const Apart<RunGroups>> covered);
  // Queues a line or dot unless every pixel it could reach is painted
  // already. Lines come latest first: in each part, and the parts in turn;
  // parts may be filled side by side. Queued lines are sorted into row bands.
  static constexpr int kParts = 16;
  void Add(const Op& op, int part);
  // Painting what is queued, in steps, so that the next batch is queued
  // while this one is painted: Swap makes what is queued the batch to paint (and takes new
  // lines beside it), PaintBand paints one band of it, AfterPaint ends it.
  // Lines queued meanwhile see the tiles as far as they are finished: a
  // tile finished early only spares them more.
  void Swap();
  int Bands() const { return bands_; }
  void PaintBand(int band);
  void AfterPaint();

  // Whether a point lies in the inner rectangle, off the edge strips.
  bool Inner(std::int64_t x, std::int64_t y) const {
    return x >= kEdge && x < width_ - kEdge && y >= kEdge && y < height_ - kEdge;
  }
  // Draws the pixels of lines, given latest first, that lie in the edge
  // strips, over what is there, as drawing them in list order would.
  void PaintEdges(const std::vector<Op>& ops);

  struct Rect {
    std::int32_t x0, y0, x1, y1;
  };
  // The tiles of the box (clipped to the frame) not finished yet, as pixel
  // rectangles (once few are open, only around their unpainted pixels); false
  // if there are more than max of them.
  bool OpenTiles(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, std::size_t max,
                 std::vector<Rect>& out) const;

  // Whether every tile of the box (clipped to the frame) is finished.
  bool Finished(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) const;

  static constexpr int kTile = 16, kEdge = 4;

 private:
  // One axis cut into tiles: the tile of each coordinate and where tiles end.
  struct Axis {
    std::vector<std::int32_t> tileOf, last;
    void Cut(int size);
    int Tiles() const { return static_cast<int>(last.size()); }
    // The first coordinate of tile t, and the last of the tiles before end.
    int First(int t) const { return t ? last[static_cast<std::size_t>(t) - 1] + 1 : 0; }
    int LastBefore(int end) const { return end ? last[static_cast<std::size_t>(end) - 1] : -1; }
  };

  template <typename Visit>
  bool ForOpenWords(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, Visit&& visit) const;
  static constexpr int kMostBands = 64;
  int bands_ = 1;
  void PaintLine(const Op& op, int rowLo, int rowHi);
  // Paints a pixel not painted yet; kept out of the line loops, which only
  // test the painted flags and track only the offset.
  void PaintPixel(std::int64_t offset, std::uint32_t pixel);

  std::uint32_t* bits_ = nullptr;
  int width_ = 0, height_ = 0;
  Axis cols_, rows_;
  std::vector<std::uint8_t> painted_;  // per pixel
  std::vector<std::int32_t> open_;     // per tile: pixels not painted yet
  int wordsPerRow_ = 0;
  std::vector<std::uint64_t> openBits_;  // per tile row: a bit for each tile not finished
  // More than a quarter of the tiles were open when the batch began.
  bool mostlyOpen_ = true;
  // Otherwise, per tile: the box of its unpainted pixels, and whether a pixel
  // was painted since that was worked out.
  bool boxesFresh_ = false;
  std::vector<Rect> openBox_;
  std::vector<std::uint8_t> changed_;
  void NoteOpenTiles();
  Rect TileRect(int tx, int ty) const;
  std::vector<int> bandLo_, bandHi_;  // rows, on tile boundaries
  std::vector<std::uint8_t> bandOf_;                // per row
  // Per part, per band: the lines being queued (fill_) and those being painted.
  Apart<std::vector<std::vector<Op>>> queue_[2][kParts];
  int fill_ = 0;
};

}  // namespace mp
