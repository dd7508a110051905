/*
 * Draws agents and works out how one agent reacts to those around it. ScanNeighbours gathers the
 * neighbours and the nearest distance; BondAndDamp then uses them to bond, follow or kick the
 * agent, so the scan must come first and on the same list. NeigborCheck does both in one call.
 * Velocity changes draw random numbers, so the order of calls affects the result.
 */
#include "agenten.h"

#include <cmath>

#include "agent_list.h"
#include "canvas.h"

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
  TBaseShape::Draw(canvas);  // takes the brush before the colour is refreshed
  canvas.PenColor = clGreen;
  // A kind without a colour of its own keeps the present one.
  Color = KindColor(Kind, Color);
  canvas.Ellipse(WrapSub(X, Radius), WrapSub(Y, Radius), WrapAdd(X, Radius), WrapAdd(Y, Radius));
}

namespace {

// One kicked component. A runaway value (2^63 or more, or not finite) stops the
// agent instead of poisoning every later step.
double Kick(std::int32_t draw, double v, double factor) {
  // A draw of 2 with v 0.5 and factor 0.8 gives (1 + 0.5) * 0.8 = 1.2.
  const long double t = (static_cast<long double>(draw - 1) + v) * static_cast<long double>(factor);
  const double stored = static_cast<double>(t);
  if (!std::isfinite(stored) || std::fabs(stored) >= 9223372036854775808.0) return 0.0;
  return stored;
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
  ScanNeighbours(list, index);
  BondAndDamp(list, minDist);
}

// Slot 0 ends as the nearest agent, and the slots after it list those closer than AttachDist, so a
// nearest agent in range appears twice. With AttachDist 10 and agents 1, 2, 3 at distances 8, 12,
// 5, the result is {3, 1, 3}. On equal distances the earlier agent stays nearest.
void TBaseShape::ScanNeighbours(const TAgentList& list, std::int32_t index) {
  BeginScan();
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
}

namespace {

std::int32_t KindAt(const TAgentList& list, std::span<const std::int32_t> kinds, std::int32_t pos) {
  if (kinds.empty() || pos < 0 || static_cast<std::size_t>(pos) >= kinds.size()) return list.Get(pos)->Kind;
  return kinds[static_cast<std::size_t>(pos)];
}

}  // namespace

void TBaseShape::BondAndDamp(const TAgentList& list, std::int32_t minDist, std::span<const std::int32_t> kinds) {
  if (AttachDist > NearestDist) Bond(list, kinds);
  // Comes after Bond, so it also acts on a velocity that Bond has just copied or set to zero.
  if (minDist > NearestDist) Jitter(0.8);
}

void TBaseShape::Bond(const TAgentList& list, std::span<const std::int32_t> kinds) {
  BondState = 0;
  const int n = static_cast<int>(Neighbours.size()) - 1;
  // Links are gathered apart so that the agent's array is sized once.
  thread_local std::vector<std::int32_t> links;
  links.clear();
  bool followed = false;
  // Starts at 1 because slot 0 repeats the nearest agent, which would otherwise be bonded twice.
  for (int k = 1; k <= n; ++k) {
    const std::int32_t pos = Neighbours[static_cast<std::size_t>(k)];
    const std::int32_t otherKind = KindAt(list, kinds, pos);
    if (otherKind == kRed && Kind > kRed) {
      --BondsLeft;
      BondState = 1;
      // Every later call in this pass would pick the same agent, whose
      // velocity this pass cannot change: following once is enough.
      if (!followed) FollowNeighbour(list, kinds);
      followed = true;
      links.push_back(pos);
    } else if (Kind == kRed && otherKind == kRed) {
      // This branch writes to the other agent as well, so passes of red agents near each other
      // must not run at the same time.
      TAgent* other = list.Get(pos);
      --BondsLeft;
      --other->BondsLeft;
      BondState = 2;
      other->BondState = 2;
      VX = 0.0;
      VY = 0.0;
      links.push_back(pos);
    } else if (BondState == 0) {
      // Kicks only until the first bond: neighbours listed before it each add a kick, those after
      // it none.
      Jitter(1.1);
    }
  }
  ReserveFor(Links, Links.size() + links.size());
  Links.insert(Links.end(), links.begin(), links.end());
}

// Picks the neighbour with the lowest kind value; ties go to the earlier slot, so kinds 3, 1, 1
// pick slot 1.
void TBaseShape::FollowNeighbour(const TAgentList& list, std::span<const std::int32_t> kinds) {
  std::size_t best = 0;
  std::int32_t bestKind = KindAt(list, kinds, Neighbours[0]);
  for (std::size_t k = 1; k < Neighbours.size(); ++k) {
    const std::int32_t kind = KindAt(list, kinds, Neighbours[k]);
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
