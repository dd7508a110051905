// Drawing the field's cells: each a square of its fill colour, pen and brush
// alike, on the green ground of the frame.
#pragma once

#include "model/cells.h"
#include "raster/canvas.h"

namespace mp {

void DrawCell(Canvas& canvas, const Cell& cell);

// Every cell in row order over a green ground of width x height from (10, 10).
void DrawCells(Canvas& canvas, const CellGrid& grid, int width, int height);

// The frame DrawCells gives where every cell sits at its place, with every
// pixel written once: each cell shows only the part its right and lower
// neighbours leave, and the green ground only where no cell lies.
void DrawRegularCells(Canvas& canvas, const CellGrid& grid, parallel::Threads threads = parallel::Threads::One);

}  // namespace mp
