#include "raster/cell_drawing.h"

#include <algorithm>

#include "model/parallel_for.h"

namespace mp {

void DrawCell(Canvas& canvas, const Cell& cell) {
  canvas.penWidth = 1;
  canvas.penColor = static_cast<ColorRef>(cell.fillColor);
  canvas.brushColor = static_cast<ColorRef>(cell.fillColor);
  canvas.Rectangle(cell.positionX - cell.size, cell.positionY - cell.size, cell.positionX + cell.size,
                   cell.positionY + cell.size);
}

void DrawCells(Canvas& canvas, const CellGrid& grid, int width, int height) {
  canvas.brushColor = kGreen;
  canvas.penColor = kGreen;
  canvas.Rectangle(10, 10, width, height);
  for (int i = 0; i < grid.Rows(); ++i)
    for (int j = 0; j < grid.Cols(); ++j) DrawCell(canvas, grid.At(i, j));
}

void DrawRegularCells(Canvas& canvas, const CellGrid& grid, parallel::Threads threads) {
  Bitmap& bm = canvas.GetBitmap();
  const int w = bm.Width(), h = bm.Height();
  const int cols = grid.Cols(), rows = grid.Rows();
  if (cols * 10 < w - 1 || rows * 10 < h - 1) {
    canvas.brushColor = kGreen;
    canvas.penColor = kGreen;
    canvas.Rectangle(10, 10, w, h);
  }
  // Every pixel row of one row of cells is the same: build the first, copy it.
  // Rows of cells write apart, so the two halves of the frame go side by side.
  parallel::For(rows, threads == parallel::Threads::Shared && std::int64_t{w} * h >= parallel::kPixelsPerPass, [&](int i) {
    const int y0 = std::max(10 * i - 1, 0), y1 = std::min(i == rows - 1 ? 10 * i + 10 : 10 * i + 8, h - 1);
    if (y0 > y1) return;
    std::uint32_t* first = bm.Bits() + static_cast<std::size_t>(y0) * static_cast<std::size_t>(w);
    int covered = -1;  // columns up to here come from the cells
    for (int j = 0; j < cols; ++j) {
      const int x0 = std::max(10 * j - 1, 0), x1 = std::min(j == cols - 1 ? 10 * j + 10 : 10 * j + 8, w - 1);
      if (x0 > x1) continue;
      std::fill(first + x0, first + x1 + 1, PixelOf(static_cast<ColorRef>(grid.At(i, j).fillColor)));
      covered = std::max(covered, x1);
    }
    for (int y = y0 + 1; y <= y1; ++y)
      std::copy(first, first + covered + 1, bm.Bits() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w));
  });
  // The canvas is left as the last cell's drawing leaves it.
  if (rows > 0 && cols > 0) {
    const auto last = static_cast<ColorRef>(grid.At(rows - 1, cols - 1).fillColor);
    canvas.penWidth = 1;
    canvas.penColor = last;
    canvas.brushColor = last;
  }
}

}  // namespace mp
