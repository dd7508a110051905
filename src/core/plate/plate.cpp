// Plate life cycle, grid operations and drawing of all agents.
#include "plate/plate.h"

#include <algorithm>

#include "model/region_errors.h"

namespace mp {

Plate::Plate() = default;

Plate::~Plate() { FormDestroy(); }

void Plate::FormCreate() {
  Paused = false;
  GridCols = static_cast<std::int32_t>(RoundHalfEven(ImagePaintRect.Width / 10.0L));
  GridRows = static_cast<std::int32_t>(RoundHalfEven(ImagePaintRect.Height / 10.0L));
  Cells.clear();
  Cells.resize(static_cast<std::size_t>(GridRows));
  for (auto& row : Cells) row.resize(static_cast<std::size_t>(GridCols));
  FieldSums.assign(static_cast<std::size_t>(GridRows), std::vector<std::int32_t>(static_cast<std::size_t>(GridCols), 0));
  WindowColor = clBlack;
  BoundLeft = ImagePaintRect.Left - 5;
  BoundTop = ImagePaintRect.Top - 5;
  BoundRight = ImagePaintRect.Width - 5;  // from the size alone, as the layout has it
  BoundBottom = ImagePaintRect.Height - 5;
  MouseRadius = ScrollBar1.Position;
  Label_Radius = std::to_string(MouseRadius);
  MinDist = ScrollBar_MinDist.Position;
  Label_MinDist = std::to_string(MinDist);
  LabelInterakt = std::to_string(ScrollBar_DistGelb.Position);
  Label_Sichtfeld = std::to_string(ScrollBar_DistBlau.Position);
  FrameBitmap.SetWidth(ImagePaintRect.Width);
  FrameBitmap.SetHeight(ImagePaintRect.Height);
  TCanvas& canvas = FrameBitmap.Canvas();
  canvas.BrushColor = clGreen;
  canvas.Rectangle(10, 10, FrameBitmap.Width(), FrameBitmap.Height());
  CreateCells(canvas);
}

void Plate::FormDestroy() {
  Agents.SetCount(0);  // frees from the last position down
  for (auto row = Cells.rbegin(); row != Cells.rend(); ++row) {
    for (auto cell = row->rbegin(); cell != row->rend(); ++cell) cell->reset();
  }
}

void Plate::Reset() {
  const bool paused = Paused;
  const TColor windowColor = WindowColor;
  FormDestroy();
  NewAgent = nullptr;
  // What the steps kept for themselves goes too: after running out of memory
  // it is what should be given back.
  index_ = NeighbourIndex();
  painter_ = LinkPainter();
  PosSnapshot = {};
  scanFlags_ = {};
  holdFlags_ = {};
  kinds_ = {};
  attach_ = {};
  colors_ = {};
  plans_ = {};
  partnerBonds_ = {};
  lastPartner_ = {};
  discs_ = {};
  edgeOps_ = {};
  outer_ = {};
  for (auto& ops : partOps_) ops.value = {};
  for (auto& ops : partEdges_) ops.value = {};
  for (auto& runs : covered_) runs.value = {};
  for (auto& bands : bandDiscs_) bands.value = {};
  FrameBitmap.Canvas() = TCanvas(FrameBitmap);
  FormCreate();
  Paused = paused;
  WindowColor = windowColor;
  Label2 = "0000";
  stats_ = {};
  RandSeed = 0;
  if (imagePaintUsed_) {
    // Same size, same pixels' home: the window keeps pointing at them.
    imagePaint_.SetWidth(imagePaint_.Width());
    imagePaint_.Canvas() = TCanvas(imagePaint_);
  }
  ++ImageVersion;
}

std::int32_t Plate::CellIndexOf(std::int32_t p) {
  // RoundHalfEven((p - 5) / 10) in integers: exact for every 32-bit p.
  const std::int64_t v = static_cast<std::int64_t>(p) - 5;
  std::int64_t q = v / 10, r = v % 10;
  if (r < 0) { r += 10; --q; }
  if (r > 5 || (r == 5 && (q & 1))) ++q;
  return static_cast<std::int32_t>(q);
}

void Plate::CreateCells(TCanvas& canvas) {
  for (int i = 0; i < GridRows; ++i) {
    for (int j = 0; j < GridCols; ++j) {
      auto& cell = Cells[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
      cell = std::make_unique<TCell>();
      cell->SetPositionX(j * 10 + 5);
      cell->SetPositionY(i * 10 + 5);
      cell->SetSize(6);
      cell->Draw(canvas);
    }
  }
}

void Plate::StampKinds() {
  const int n = Agents.Count();
  for (int i = 0; i < n; ++i) {
    const TAgent* a = Agents.Get(i);
    const std::int32_t col = CellIndexOf(a->X), row = CellIndexOf(a->Y);
    if (OnGrid(col, row)) Cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)]->SetState(a->Kind);
  }
}

void Plate::ComputeField() {
  // Each cell's weight once, in a flat grid: every sum reads nine of them.
  const auto cols = static_cast<std::size_t>(GridCols);
  weights_.resize(static_cast<std::size_t>(GridRows) * cols);
  for (int row = 0; row < GridRows; ++row)
    for (int col = 0; col < GridCols; ++col) {
      const std::int32_t s = Cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)]->State;
      weights_[static_cast<std::size_t>(row) * cols + static_cast<std::size_t>(col)] = s == kBlue ? -55 : s == kYellow ? 50 : 0;
    }
  for (int row = 1; row <= GridRows - 2; ++row) {
    const std::int32_t* above = weights_.data() + static_cast<std::size_t>(row - 1) * cols;
    const std::int32_t* here = above + cols;
    const std::int32_t* below = here + cols;
    std::vector<std::int32_t>& sums = FieldSums[static_cast<std::size_t>(row)];
    for (std::size_t col = 1; col + 1 < cols; ++col)
      sums[col] = above[col - 1] + above[col] + above[col + 1] + here[col - 1] + here[col] + here[col + 1] +
                  below[col - 1] + below[col] + below[col + 1];
  }
}

void Plate::FieldAt(int row, int col) {
  std::int32_t sum = 0;
  for (int r = row - 1; r <= row + 1; ++r) {
    for (int c = col - 1; c <= col + 1; ++c) {
      const std::int32_t s = Cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]->State;
      if (s == kBlue) sum -= 55;
      else if (s == kYellow) sum += 50;
    }
  }
  FieldSums[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = sum;
}

void Plate::RenderCells(TCanvas& canvas) {
  bool regular = &canvas.Bitmap() == &FrameBitmap;
  for (int i = 0; i < GridRows; ++i) {
    auto& sums = FieldSums[static_cast<std::size_t>(i)];
    for (int j = 0; j < GridCols; ++j) {
      TCell& c = *Cells[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
      c.SetFillColor(0);
      c.SetState(sums[static_cast<std::size_t>(j)]);
      const std::int32_t v = std::clamp(c.State, -255, 255);
      if (c.State < 0) c.SetFillColor(static_cast<std::int32_t>(RGBColor(0, 0, -v)));
      else if (c.State > 0) c.SetFillColor(static_cast<std::int32_t>(RGBColor(v, v, 0)));
      sums[static_cast<std::size_t>(j)] = 0;
      regular = regular && c.PositionX == j * 10 + 5 && c.PositionY == i * 10 + 5 && c.Size == 6;
    }
  }
  if (regular) {
    DrawCellsOnce(canvas);
    return;
  }
  canvas.BrushColor = clGreen;
  canvas.PenColor = clGreen;
  canvas.Rectangle(10, 10, FrameBitmap.Width(), FrameBitmap.Height());
  for (const auto& row : Cells)
    for (const auto& cell : row) cell->Draw(canvas);
}

// The frame the cells' own drawing gives, with every pixel written once: on
// the regular grid each cell shows only the part its right and lower
// neighbours leave, and the green background shows only where no cell lies.
void Plate::DrawCellsOnce(TCanvas& canvas) {
  TBitmap& bm = canvas.Bitmap();
  const int w = bm.Width(), h = bm.Height();
  if (GridCols * 10 < w - 1 || GridRows * 10 < h - 1) {
    canvas.BrushColor = clGreen;
    canvas.PenColor = clGreen;
    canvas.Rectangle(10, 10, w, h);
  }
  // Every pixel row of one row of cells is the same: build the first, copy it.
  // Rows of cells write apart, so the two halves of the frame go side by side.
#pragma omp parallel for schedule(static) if (static_cast<std::int64_t>(w) * h >= 100000)
  for (int i = 0; i < GridRows; ++i) {
    const int y0 = std::max(10 * i - 1, 0), y1 = std::min(i == GridRows - 1 ? 10 * i + 10 : 10 * i + 8, h - 1);
    if (y0 > y1) continue;
    std::uint32_t* first = bm.Bits() + static_cast<std::size_t>(y0) * static_cast<std::size_t>(w);
    int covered = -1;  // columns up to here come from the cells
    for (int j = 0; j < GridCols; ++j) {
      const int x0 = std::max(10 * j - 1, 0), x1 = std::min(j == GridCols - 1 ? 10 * j + 10 : 10 * j + 8, w - 1);
      if (x0 > x1) continue;
      const std::uint32_t pixel = PixelOf(static_cast<TColor>(Cells[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]->FillColor));
      std::fill(first + x0, first + x1 + 1, pixel);
      covered = std::max(covered, x1);
    }
    for (int y = y0 + 1; y <= y1; ++y)
      std::copy(first, first + covered + 1, bm.Bits() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w));
  }
  // The canvas is left as the last cell's drawing leaves it.
  const auto last = static_cast<TColor>(Cells.back().back()->FillColor);
  canvas.PenWidth = 1;
  canvas.PenColor = last;
  canvas.BrushColor = last;
}

void Plate::DrawAgents(TCanvas& canvas) {
  const int n = Agents.Count();
  if (n < 500) {
    for (int i = 0; i < n; ++i) Agents.Get(i)->Draw(canvas);
    return;
  }
  // Each agent's pen, brush and colour as its Draw leaves them: agents are
  // independent, so the two halves of the list are prepared side by side,
  // each on a canvas of its own, and sorted into the row bands their discs
  // reach. Then the two bands are drawn side by side, each in list order.
  discs_.resize(static_cast<std::size_t>(n));
  TBitmap& bitmap = canvas.Bitmap();
  const int h = bitmap.Height();
  const int bandLo[2] = {0, h / 2}, bandHi[2] = {h / 2 - 1, h - 1};
  RegionErrors errors;
#pragma omp parallel num_threads(2)
  {
#pragma omp for schedule(static, 1)
    for (int part = 0; part < 2; ++part) errors.Guard([&] {
      TBitmap none;
      TCanvas& own = none.Canvas();
      auto& bands = bandDiscs_[part].value;
      for (std::vector<std::int32_t>& band : bands) band.clear();
      for (int i = n * part / 2; i < n * (part + 1) / 2; ++i) {
        TAgent& a = *Agents.Get(i);
        a.PrepareDraw(own);
        const TAgent::Disc box = a.DiscBox();
        discs_[static_cast<std::size_t>(i)] = {box, own.PenColor, own.BrushColor, own.PenWidth};
        const std::int64_t top = std::min(box.y1, box.y2), bottom = std::max<std::int64_t>(box.y1, box.y2) - 1;
        for (int b = 0; b < 2; ++b)
          if (top <= bandHi[b] && bottom >= bandLo[b]) bands[static_cast<std::size_t>(b)].push_back(i);
      }
    });
#pragma omp for schedule(static, 1)
    for (int b = 0; b < 2; ++b)
      for (const std::vector<std::int32_t>* part : {&bandDiscs_[0].value[b], &bandDiscs_[1].value[b]})
        for (const std::int32_t i : *part) {
          const DiscDraw& d = discs_[static_cast<std::size_t>(i)];
          FillEllipse(bitmap, d.box.x1, d.box.y1, d.box.x2, d.box.y2, PixelOf(d.pen), PixelOf(d.brush), bandLo[b],
                      bandHi[b]);
        }
  }
  errors.Rethrow();
  const DiscDraw& last = discs_.back();
  canvas.PenColor = last.pen;
  canvas.BrushColor = last.brush;
  canvas.PenWidth = last.penWidth;
}

TCanvas& Plate::ImagePaintCanvas() {
  if (!imagePaintUsed_) {
    imagePaintUsed_ = true;
    imagePaint_.SetWidth(ImagePaintRect.Width);
    imagePaint_.SetHeight(ImagePaintRect.Height);
  }
  return imagePaint_.Canvas();
}

}  // namespace mp
