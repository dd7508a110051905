// The simulation step: interaction, motion, field, render, presentation.
#include <algorithm>
#include <cmath>

#include "plate/plate.h"
#include "model/region_errors.h"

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
  // decided for everyone before any check runs, side by side.
#pragma omp parallel for schedule(static) if (n >= 2000)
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
  RegionErrors errors;
#pragma omp parallel for schedule(dynamic, 64) if (n >= 2000)
  for (int i = 0; i < n; ++i)
    if (!scanFlags_[static_cast<std::size_t>(i)]) errors.Guard([&] { Agents.Get(i)->Neighbours.Materialise(); });
  errors.Rethrow();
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
  // Two halves of the list tally side by side, each into counters of its own.
  const int parts = n >= 2000 ? 2 : 1;
  const auto size = static_cast<std::size_t>(n);
  partnerBonds_.assign(size * static_cast<std::size_t>(parts), 0);
  lastPartner_.assign(size * static_cast<std::size_t>(parts), -1);
#pragma omp parallel for schedule(static, 1) num_threads(parts) if (parts > 1)
  for (int p = 0; p < parts; ++p) {
    std::int32_t* bonds = partnerBonds_.data() + size * static_cast<std::size_t>(p);
    std::int32_t* last = lastPartner_.data() + size * static_cast<std::size_t>(p);
    for (int i = n * p / parts; i < n * (p + 1) / parts; ++i) {
      const auto si = static_cast<std::size_t>(i);
      if (!scanFlags_[si] || kinds_[si] != kRed) continue;
      for (const std::int32_t l : Agents.Get(i)->Links.Unordered()) {
        ++bonds[static_cast<std::size_t>(l)];
        last[static_cast<std::size_t>(l)] = i;
      }
    }
  }
  for (int j = 0; j < n; ++j) {
    const auto sj = static_cast<std::size_t>(j);
    std::int32_t bonds = 0, last = -1;
    for (int p = 0; p < parts; ++p) {
      bonds += partnerBonds_[sj + size * static_cast<std::size_t>(p)];
      last = std::max(last, lastPartner_[sj + size * static_cast<std::size_t>(p)]);
    }
    if (bonds == 0) continue;
    TAgent* a = Agents.Get(j);
    a->SetBondsLeft(WrapSub(a->BondsLeft, bonds));
    const bool ownPass = scanFlags_[sj] && a->AttachDist > a->NearestDist;
    if (last > j || !ownPass) a->SetBondState(2);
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

// How far a velocity component moves the agent: its rounded value, of which
// the position takes the low 32 bits. A component that cannot be rounded to
// 64 bits (2^63 or more in size) stops: it becomes 0 and moves by 0.
std::int32_t StepOf(double& v) {
  // Below 2^51, adding and taking away 1.5 * 2^52 rounds to the nearest
  // integer, ties to even, in plain doubles: the usual velocity takes no
  // extended-precision round.
  constexpr double kShift = 6755399441055744.0;
  if (std::fabs(v) < 2251799813685248.0) return static_cast<std::int32_t>(static_cast<std::int64_t>((v + kShift) - kShift));
  if (!RoundsToInt64(v)) {
    v = 0.0;
    return 0;
  }
  return static_cast<std::int32_t>(RoundHalfEven(v));
}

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

}  // namespace mp
