#include "model/agent.h"

#include <cmath>

#include "model/agent_list.h"
#include "raster/canvas.h"

namespace mp {

TColor KindColor(std::int32_t kind, TColor otherwise) {
  switch (kind) {
    case kRed: return clRed;
    case kBlue: return clBlue;
    case kYellow: return clYellow;
    default: return otherwise;
  }
}

void TBaseShape::Draw(TCanvas& canvas) {
  canvas.BrushColor = Color;
  canvas.PenWidth = 1;
}

void TAgent::Draw(TCanvas& canvas) {
  PrepareDraw(canvas);
  const Disc d = DiscBox();
  canvas.Ellipse(d.x1, d.y1, d.x2, d.y2);
}

void TAgent::PrepareDraw(TCanvas& canvas) {
  TBaseShape::Draw(canvas);  // takes the brush before the colour is refreshed
  canvas.PenColor = clGreen;
  Color = KindColor(Kind, Color);
}

namespace {

// One kicked component, worked out in extended precision and stored once. A
// result beyond the double range would overflow at the store; that component
// stops instead. Large finite values are kept: a later damping kick may bring
// them back into the range the motion can round.
double Kick(std::int32_t draw, double v, double factor) {
  const long double t = (static_cast<long double>(draw - 1) + v) * static_cast<long double>(factor);
  const double stored = static_cast<double>(t);
  return std::isfinite(stored) ? stored : 0.0;
}

}  // namespace

void TBaseShape::Jitter(double factor) {
  const std::int32_t r1 = RandomInt(3);
  VX = Kick(r1, VX, factor);
  const std::int32_t r2 = RandomInt(3);
  VY = Kick(r2, VY, factor);
}

void TBaseShape::InitBonds() {
  if (Kind == kRed) BondsLeft = 4;
  else if (Kind == kBlue || Kind == kYellow) BondsLeft = 5;
}

void TBaseShape::NeigborCheck(const TAgentList& list, std::int32_t index, std::int32_t minDist) {
  Neighbours.resize(1);  // element 0 survives, everything behind it goes
  Links.clear();
  NearestDist = 1000;
  const int n = list.Count();
  for (int i = 0; i < n; ++i) {
    if (i == index) continue;
    const TAgent* other = list.Get(i);
    CurDist = DistanceTo(other->X, other->Y);
    if (CurDist < AttachDist) Neighbours.push_back(i);
    if (CurDist < NearestDist) {
      NearestDist = CurDist;
      Neighbours[0] = i;
    }
  }
  if (AttachDist > NearestDist) Bond(list);
  if (minDist > NearestDist) Jitter(0.8);
}

void TBaseShape::BondAndDampPlanned(const TAgentList& list, std::int32_t minDist, std::int32_t kicks,
                                    std::int32_t leader) {
  if (AttachDist > NearestDist) {
    BondState = 0;
    for (std::int32_t k = 0; k < kicks; ++k) Jitter(1.1);
    if (!Links.empty()) {
      BondsLeft = WrapSub(BondsLeft, static_cast<std::int32_t>(Links.size()));
      if (Kind > kRed) {
        BondState = 1;
        const TAgent* followed = list.Get(leader);
        VX = followed->VX;
        VY = followed->VY;
      } else {
        BondState = 2;
        VX = 0.0;
        VY = 0.0;
      }
    }
  }
  if (minDist > NearestDist) Jitter(0.8);
}

void TBaseShape::Bond(const TAgentList& list) {
  BondState = 0;
  const int n = static_cast<int>(Neighbours.size()) - 1;
  bool followed = false;
  for (int k = 1; k <= n; ++k) {
    const std::int32_t pos = Neighbours[static_cast<std::size_t>(k)];
    const std::int32_t otherKind = list.Get(pos)->Kind;
    if (otherKind == kRed && Kind > kRed) {
      --BondsLeft;
      BondState = 1;
      // Every later call in this pass would pick the same agent, whose
      // velocity this pass cannot change: following once is enough.
      if (!followed) FollowNeighbour(list);
      followed = true;
      Links.push_back(pos);
    } else if (Kind == kRed && otherKind == kRed) {
      TAgent* other = list.Get(pos);
      --BondsLeft;
      --other->BondsLeft;
      BondState = 2;
      other->BondState = 2;
      VX = 0.0;
      VY = 0.0;
      Links.push_back(pos);
    } else if (BondState == 0) {
      Jitter(1.1);
    }
  }
}

void TBaseShape::FollowNeighbour(const TAgentList& list) {
  std::size_t best = 0;
  std::int32_t bestKind = list.Get(Neighbours[0])->Kind;
  for (std::size_t k = 1; k < Neighbours.size(); ++k) {
    const std::int32_t kind = list.Get(Neighbours[k])->Kind;
    if (bestKind > kind) {
      best = k;
      bestKind = kind;
    }
  }
  const TAgent* leader = list.Get(Neighbours[best]);
  VX = leader->VX;
  VY = leader->VY;
}

}  // namespace mp
