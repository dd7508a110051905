// The simulation step: interaction, motion, field, render, presentation.
#include <algorithm>
#include <cmath>

#include "plate.h"

namespace mp {

void Plate::ApplicationEvents1Idle(bool& Done) {
  if (Paused) {
    Done = true;
    return;
  }
  Done = false;
  Step();
}

void Plate::Step() {
  struct StepScope {
    bool& flag;
    explicit StepScope(bool& f) : flag(f) { flag = true; }
    ~StepScope() { flag = false; }
  } scope(inStep_);
  UpdateNeighbours();
  MoveAgents();
  if (CheckB_Zellen) {
    StampKinds();
    ComputeField();
  }
  TCanvas& frame = FrameBitmap.Canvas();
  RenderCells(frame);
  DrawLinks();
  DrawAgents(frame);
  ++ImageVersion;  // marks the image for repainting
  BitBlt(ImagePaintCanvas(), 0, 0, FrameBitmap.Width(), FrameBitmap.Height(), frame, 0, 0);
  ++stats_.Steps;
}

void Plate::UpdateNeighbours() {
  const int n = Agents.Count();
  PosSnapshot.resize(static_cast<std::size_t>(n));
  scanFlags_.assign(static_cast<std::size_t>(n), 0);
  holdFlags_.assign(static_cast<std::size_t>(n), 0);
  kinds_.resize(static_cast<std::size_t>(n));
  attach_.resize(static_cast<std::size_t>(n));
  colors_.resize(static_cast<std::size_t>(n));
  // The gate depends only on last step's published field and on each agent's
  // own kind and position, none of which change in this phase, so it can be
  // decided for everyone before any check runs.
  for (int i = 0; i < n; ++i) {
    const TAgent* a = Agents.Get(i);
    PosSnapshot[static_cast<std::size_t>(i)] = {a->X, a->Y};
    kinds_[static_cast<std::size_t>(i)] = a->Kind;
    attach_[static_cast<std::size_t>(i)] = a->AttachDist;
    colors_[static_cast<std::size_t>(i)] = a->Color;
    const std::int32_t col = CellIndexOf(a->X), row = CellIndexOf(a->Y);
    if (!OnGrid(col, row)) continue;
    const std::int32_t v = Cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)]->State;
    const bool check = a->Kind == kRed || (a->Kind == kBlue && v <= 0) || (a->Kind == kYellow && v >= 0);
    (check ? scanFlags_ : holdFlags_)[static_cast<std::size_t>(i)] = 1;
  }
  const std::int32_t minDist = ScrollBar_MinDist.Position;
  if (UseReference) {
    for (int i = 0; i < n; ++i) {
      TAgent* a = Agents.Get(i);
      if (scanFlags_[static_cast<std::size_t>(i)]) a->NeigborCheck(Agents, i, minDist);
      else if (holdFlags_[static_cast<std::size_t>(i)]) HoldBack(*a);
    }
    return;
  }
  // Arrays left to the index by the last step must be filled before it takes
  // the new positions, unless this step's scan replaces them.
  for (int i = 0; i < n; ++i)
    if (!scanFlags_[static_cast<std::size_t>(i)]) Agents.Get(i)->Neighbours.Materialise();
  index_.ScanAll(Agents, PosSnapshot, scanFlags_, kinds_, plans_);
  for (int i = 0; i < n; ++i) {
    TAgent* a = Agents.Get(i);
    const auto si = static_cast<std::size_t>(i);
    if (scanFlags_[si]) a->BondAndDampPlanned(Agents, minDist, plans_[si].Kicks, plans_[si].Leader);
    else if (holdFlags_[si]) HoldBack(*a);
  }
  SettleRedPartners();
}

void Plate::HoldBack(TAgent& a) {
  a.SetBondState(0);
  a.Jitter(1.5);
}

// What the red nodes' bonds did to their partners: every bond takes one from
// the partner's BondsLeft, and the partner ends bonded (2) if a bond reached
// it after its own pass, or if it had no pass of its own.
void Plate::SettleRedPartners() {
  const int n = Agents.Count();
  partnerBonds_.assign(static_cast<std::size_t>(n), 0);
  lastPartner_.assign(static_cast<std::size_t>(n), -1);
  for (int i = 0; i < n; ++i) {
    const auto si = static_cast<std::size_t>(i);
    if (!scanFlags_[si] || kinds_[si] != kRed) continue;
    for (const std::int32_t l : Agents.Get(i)->Links.Unordered()) {
      ++partnerBonds_[static_cast<std::size_t>(l)];
      lastPartner_[static_cast<std::size_t>(l)] = i;
    }
  }
  for (int j = 0; j < n; ++j) {
    const auto sj = static_cast<std::size_t>(j);
    if (partnerBonds_[sj] == 0) continue;
    TAgent* a = Agents.Get(j);
    a->SetBondsLeft(WrapSub(a->BondsLeft, partnerBonds_[sj]));
    const bool ownPass = scanFlags_[sj] && a->AttachDist > a->NearestDist;
    if (lastPartner_[sj] > j || !ownPass) a->SetBondState(2);
  }
}

namespace {

// Whether the rounded distance is below the limit, without the extended root
// where integers are exact.
bool DistanceBelow(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t limit) {
  if (limit <= 0) return false;  // distances are never negative
  const std::int64_t dx = WrapSub(x1, x2), dy = WrapSub(y1, y2);
  constexpr std::int64_t kExact = 1 << 24;  // distances stay below 2^25
  if (dx > -kExact && dx < kExact && dy > -kExact && dy < kExact)
    return dx * dx + dy * dy <= static_cast<std::int64_t>(limit) * (limit - 1);
  return PointDistance(x1, y1, x2, y2) < limit;
}

// The mouse force component: a tenth of the offset, rounded half to even.
double ForceComponent(std::int32_t sign, std::int32_t offset) {
  return static_cast<double>(static_cast<std::int64_t>(sign) * RoundHalfEven(offset / 10.0L));
}

std::int32_t StepOf(double v) { return static_cast<std::int32_t>(RoundHalfEven(v)); }

}  // namespace

void Plate::MoveAgents() {
  const int n = Agents.Count();
  for (int i = 0; i < n; ++i) {
    TAgent& a = *Agents.Get(i);
    if (DistanceBelow(a.X, a.Y, MouseX, MouseY, MouseRadius)) {
      a.SetVX(ForceComponent(ForceSign, WrapSub(a.X, MouseX)));
      a.SetVY(ForceComponent(ForceSign, WrapSub(a.Y, MouseY)));
    }
    if (a.X < BoundLeft) a.SetX(BoundRight);
    if (a.X > BoundRight) a.SetX(BoundLeft);
    if (a.Y < BoundTop) a.SetY(BoundBottom);
    if (a.Y > BoundBottom) a.SetY(BoundTop);
    a.SetX(WrapAdd(a.X, StepOf(a.VX)));
    a.SetY(WrapAdd(a.Y, StepOf(a.VY)));
  }
}

// Whether agent l, later in the list, links back to agent i in the same
// colour. Within a step this follows from the copies: two red nodes that both
// ran their check with the same attach distance have linked each other.
bool Plate::DrawnBack(std::int32_t i, std::int32_t l) const {
  if (inStep_) {
    const auto si = static_cast<std::size_t>(i), sl = static_cast<std::size_t>(l);
    if (kinds_[si] != kRed || kinds_[sl] != kRed || colors_[si] != colors_[sl]) return false;
    if (scanFlags_[si] && scanFlags_[sl] && attach_[si] == attach_[sl]) return true;
  }
  const TAgent& a = *Agents.Get(i);
  const TAgent& other = *Agents.Get(l);
  if (a.Kind != kRed || other.Kind != kRed || a.Color != other.Color) return false;
  const std::vector<std::int32_t>& links = other.Links.Unordered();
  return std::find(links.begin(), links.end(), i) != links.end();
}

void Plate::DrawLinks() {
  // A link beyond the list makes the drawing in list order fail part way,
  // which only that drawing reproduces.
  bool stale = false;
  const std::int64_t links = CountLinks(&stale);
  // A thin web is drawn in list order, a dense one back to front.
  if (UseReference || stale) DrawLinksInOrder();
  else if (links < kDenseWeb) DrawLinksInBands();
  else DrawLinksBackToFront();
  stats_.Bonds = links;
}

// Sets the pen as drawing every line in list order would leave it.
void Plate::LeavePen(TCanvas& canvas) {
  const int n = Agents.Count();
  if (n > 0) canvas.PenWidth = 1;
  for (int i = n - 1; i >= 0; --i) {
    const TAgent& a = *Agents.Get(i);
    if (a.Links.empty()) continue;
    const Pos& to = PosSnapshot[static_cast<std::size_t>(a.Links.back())];
    canvas.PenColor = a.Color;
    canvas.MoveTo(to.X, to.Y);
    return;
  }
}

// Queues agent i's lines for the painter (part: which of the side-by-side
// queues), and its lines that reach the edge strips into edges.
void Plate::QueueLines(std::int32_t i, int part, std::vector<LinkPainter::Op>& edges) {
  const TAgent& a = *Agents.Get(i);
  // One agent's lines share a colour: their order does not show.
  const std::vector<std::int32_t>& links = a.Links.Unordered();
  if (links.empty()) return;
  const auto si = static_cast<std::size_t>(i);
  const Pos& from = PosSnapshot[si];
  const std::uint32_t pixel = PixelOf(a.Color);
  // Only lines with an end point outside the painter's inner rectangle reach
  // the strips; a scanned agent's box tells whether it has any.
  const bool allEdge = !painter_.Inner(from.X, from.Y);
  const bool boxed = inStep_ && scanFlags_[si];
  if (allEdge || !boxed || !painter_.Inner(plans_[si].Low.X, plans_[si].Low.Y) ||
      !painter_.Inner(plans_[si].High.X, plans_[si].High.Y)) {
    for (const std::int32_t l : links) {
      const Pos& to = PosSnapshot[static_cast<std::size_t>(l)];
      if (allEdge || !painter_.Inner(to.X, to.Y)) edges.push_back({from.X, from.Y, to.X, to.Y, pixel, false});
    }
  }
  // Where a few tiles of the agent's box are still open, a line that misses
  // all of them has nothing left to paint.
  thread_local std::vector<LinkPainter::Rect> open;
  const bool few = boxed && painter_.OpenTiles(plans_[si].Low.X, plans_[si].Low.Y, plans_[si].High.X,
                                               plans_[si].High.Y, 8, open);
  if (few && open.empty()) return;
  bool dotted = false;
  for (const std::int32_t l : links) {
    const Pos& to = PosSnapshot[static_cast<std::size_t>(l)];
    if (from.X == to.X && from.Y == to.Y) continue;  // an empty line
    if (few && std::none_of(open.begin(), open.end(), [&](const LinkPainter::Rect& r) {
          return std::max(from.X, to.X) >= r.x0 && std::min(from.X, to.X) <= r.x1 && std::max(from.Y, to.Y) >= r.y0 &&
                 std::min(from.Y, to.Y) <= r.y1;
        }))
      continue;
    // A partner that draws this segment back later in the same colour
    // covers every pixel of this line but its start point, which all the
    // agent's lines share: one dot stands for all such lines.
    const bool dot = l > i && DrawnBack(i, l);
    if (dot && dotted) continue;
    dotted = dotted || dot;
    painter_.Add({from.X, from.Y, to.X, to.Y, pixel, dot}, part);
  }
}

// Every line that would be drawn, latest first, through the painter: batches
// of agents are queued by two threads side by side (the later agents in the
// first queue), then painted; lines that reach the edge strips are drawn
// last, in list order.
void Plate::DrawLinksBackToFront() {
  TCanvas& canvas = FrameBitmap.Canvas();
  const int n = Agents.Count();
  LeavePen(canvas);
  painter_.Begin(FrameBitmap);
  edgeOps_.clear();
  for (int hi = n; hi > 0;) {
    int lo = hi, mid = hi;
    std::size_t lines = 0;
    while (lo > 0 && lines < kLineBatch) {
      lines += Agents.Get(--lo)->Links.size();
      if (lines <= kLineBatch / 2) mid = lo;
    }
#pragma omp parallel for schedule(static, 1) num_threads(LinkPainter::kParts) if (lines >= kLineBatch / 4)
    for (int part = 0; part < LinkPainter::kParts; ++part) {
      std::vector<LinkPainter::Op>& edges = partEdges_[static_cast<std::size_t>(part)];
      edges.clear();
      for (int i = part == 0 ? hi - 1 : mid - 1; i >= (part == 0 ? mid : lo); --i) QueueLines(i, part, edges);
    }
    for (const std::vector<LinkPainter::Op>& edges : partEdges_) edgeOps_.insert(edgeOps_.end(), edges.begin(), edges.end());
    painter_.Flush();
    hi = lo;
  }
  for (std::size_t k = edgeOps_.size(); k-- > 0;) painter_.PaintEdges(edgeOps_[k]);
}

// Each line drawn in list order, as the canvas draws it.
void Plate::DrawLinksInOrder() {
  TCanvas& canvas = FrameBitmap.Canvas();
  const int n = Agents.Count();
  for (int i = 0; i < n; ++i) {
    const TAgent& a = *Agents.Get(i);
    canvas.PenWidth = 1;
    const Pos& from = PosSnapshot[static_cast<std::size_t>(i)];
    for (std::size_t j = 0; j < a.Links.size(); ++j) {
      const std::int32_t l = a.Links[j];
      Agents.Get(l);  // a link beyond the list fails here
      canvas.PenColor = a.Color;
      const Pos& to = PosSnapshot[static_cast<std::size_t>(l)];
      canvas.MoveTo(from.X, from.Y);
      canvas.LineTo(to.X, to.Y);
    }
  }
}

// Every line in list order, row bands of the frame side by side: within a
// band the order is kept, so each pixel ends as the last line over it.
void Plate::DrawLinksInBands() {
  TCanvas& canvas = FrameBitmap.Canvas();
  const int n = Agents.Count();
  LeavePen(canvas);
  lineOps_.clear();
  for (int i = 0; i < n; ++i) {
    const TAgent& a = *Agents.Get(i);
    if (a.Links.empty()) continue;
    const Pos& from = PosSnapshot[static_cast<std::size_t>(i)];
    const std::uint32_t pixel = PixelOf(a.Color);
    // A line that a partner draws back later in the same colour leaves only
    // its start point, which every line of the agent paints: one dot, if no
    // other line does.
    bool drawn = false, dot = false;
    for (const std::int32_t l : a.Links.Unordered()) {  // one colour: the order does not show
      const Pos& to = PosSnapshot[static_cast<std::size_t>(l)];
      if (from.X == to.X && from.Y == to.Y) continue;  // an empty line
      if (l > i && DrawnBack(i, l)) {
        dot = true;
        continue;
      }
      lineOps_.push_back({from.X, from.Y, to.X, to.Y, pixel, false});
      drawn = true;
    }
    if (dot && !drawn) lineOps_.push_back({from.X, from.Y, from.X, from.Y, pixel, true});
  }
  const int bands = lineOps_.size() >= 256 ? 2 : 1;
  const int w = FrameBitmap.Width(), h = FrameBitmap.Height();
#pragma omp parallel for schedule(static, 1) if (bands > 1)
  for (int b = 0; b < bands; ++b) {
    const int rowLo = h * b / bands, rowHi = h * (b + 1) / bands - 1;
    for (const LinkPainter::Op& op : lineOps_) {
      if (!op.dot) DrawSegment(FrameBitmap, op.x0, op.y0, op.x1, op.y1, op.pixel, rowLo, rowHi);
      else if (op.x0 >= 0 && op.x0 < w && op.y0 >= rowLo && op.y0 <= rowHi)
        FrameBitmap.Bits()[static_cast<std::size_t>(op.y0) * static_cast<std::size_t>(w) + static_cast<std::size_t>(op.x0)] = op.pixel;
    }
  }
  lineOps_.clear();
}

}  // namespace mp
