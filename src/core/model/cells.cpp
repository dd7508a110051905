#include "model/cells.h"

#include "raster/canvas.h"

namespace mp {

void TBaseCell::Draw(TCanvas& canvas) { canvas.PenWidth = 1; }

void TCell::Draw(TCanvas& canvas) {
  TBaseCell::Draw(canvas);
  canvas.PenColor = static_cast<TColor>(FillColor);
  canvas.BrushColor = static_cast<TColor>(FillColor);
  canvas.Rectangle(PositionX - Size, PositionY - Size, PositionX + Size, PositionY + Size);
}

}  // namespace mp
