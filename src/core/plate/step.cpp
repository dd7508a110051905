// The simulation step as its phases: interaction, motion, field, publishing
// the field, counting the bonds, the colours, presentation.
#include <atomic>
#include <cmath>
#include <limits>
#include <string>

#include "model/errors.h"
#include "model/reason.h"

#include "model/parallel_for.h"
#include "plate/plate.h"
#include "raster/agent_discs.h"
#include "search/neighbour_search.h"

namespace mp {

Plate::Idle Plate::IdleStep() {
  if (paused_) return Idle::Paused;
  Step();
  return Idle::Stepped;
}

void Plate::Step() {
  // A counter that wrapped would make a state this program refuses to save.
  if (stats_.steps == std::numeric_limits<std::int64_t>::max()) {
    paused_ = true;
    throw PlateError(Reason(ReasonCode::StepCounterAtEnd, {std::to_string(stats_.steps)}));
  }
  const WorkThreads worth(parallel::StepThreadsWorth(agents_.Count()));
  clock_.Start();
  profile_.cells = profile_.lines = profile_.discs = 0;
  Interact();
  clock_.Lap(profile_.interact);
  Move();
  clock_.Lap(profile_.move);
  if (fieldOn_) UpdateField();
  clock_.Lap(profile_.field);
  PublishField();
  CountBonds();
  TakeKindColours();
  clock_.Lap(profile_.publish);
  Present();
  clock_.Lap(profile_.present);
  profile_.present -= profile_.cells + profile_.lines + profile_.discs;  // painting, when it ran, has its own
  ++stats_.steps;
}

bool Plate::CountEmptySteps(std::int64_t steps) {
  if (agents_.Count() != 0 || paused_ || steps < 0 || stats_.steps > std::numeric_limits<std::int64_t>::max() - steps)
    return false;
  stats_.steps += steps;
  return true;
}

int Plate::GateOf(const Agent& a) const {
  const std::int32_t col = CellGrid::IndexOf(a.x), row = CellGrid::IndexOf(a.y);
  if (!grid_.OnGrid(col, row)) return -1;  // neither checked nor kicked
  const std::int32_t v = grid_.At(row, col).state;
  // Red nodes always pass; an attacher only where the field is not against its kind.
  return a.kind == AgentKind::Red || (a.kind == AgentKind::Blue && v <= 0) || (a.kind == AgentKind::Yellow && v >= 0);
}

void Plate::Interact() {
  ForgetDrawnDiscs();  // kinds change, and the colours follow at the next drawing
  ++linksVersion_;
  const int n = agents_.Count();
  StepCopies& step = copies_;
  step.Resize(static_cast<std::size_t>(n));
  step.minDistance = Get(SettingId::MinDistance).value;
  // Whether the red nodes share one attach distance and all run their
  // check: written only by the first red node and by one that differs.
  constexpr std::int32_t kNoRed = -2, kMixed = -1;
  std::int32_t redAttach = kNoRed;
  // The gate depends only on last step's published field and on each agent's
  // own kind and position, none of which change in this phase, so it can be
  // decided for everyone before any check runs, side by side.
  parallel::For(n, n >= parallel::kAgentsPerPass, [&](int i) {
    const Agent& a = *agents_.Get(i);
    const auto si = static_cast<std::size_t>(i);
    step.positions[si] = {a.x, a.y};
    step.kinds[si] = a.kind;
    step.attachDistances[si] = a.attachDistance;
    step.colors[si] = a.color;
    const int gate = GateOf(a);
    if (gate >= 0) (gate == 1 ? step.checked : step.held)[si] = 1;
    if (a.kind != AgentKind::Red) return;
    const std::int32_t mine = gate == 1 && a.attachDistance > 0 ? a.attachDistance : kMixed;
    std::int32_t seen = __atomic_load_n(&redAttach, __ATOMIC_RELAXED);
    if (seen == kNoRed &&
        __atomic_compare_exchange_n(&redAttach, &seen, mine, false, __ATOMIC_RELAXED, __ATOMIC_RELAXED))
      return;
    if (seen != mine) __atomic_store_n(&redAttach, kMixed, __ATOMIC_RELAXED);
  });
  step.redAttach = redAttach >= 0 ? redAttach : -1;
  // The banded search resets the forest and joins the links into it as it scans.
  step.clusters = joinClusters_ && !reference_ ? &stepClusters_ : nullptr;
  search_->Interact(agents_, step, generator_);
  stepClustersVersion_ = step.clusters ? linksVersion_ : 0;
  step.clusters = nullptr;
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
  return static_cast<double>(static_cast<std::int64_t>(sign) * RoundedTenth(offset));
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

void Plate::Move() {
  ForgetDrawnDiscs();
  const int n = agents_.Count();
  const std::int32_t radius = Get(SettingId::MouseRadius).value;
  // Each agent moves on its own.
  parallel::For(n, n >= parallel::kAgentsPerPass, [&](int i) {
    Agent& a = *agents_.Get(i);
    // The mouse force replaces the velocity within its radius: away from the
    // pointer when repelling, towards it when attracting.
    if (DistanceBelow(a.x, a.y, mouseX_, mouseY_, radius)) {
      a.vx = ForceComponent(forceSign_, WrapSub(a.x, mouseX_));
      a.vy = ForceComponent(forceSign_, WrapSub(a.y, mouseY_));
    }
    // Wrap-around before the integration: an agent may end a step outside.
    if (a.x < wrap_.left) a.x = wrap_.right;
    if (a.x > wrap_.right) a.x = wrap_.left;
    if (a.y < wrap_.top) a.y = wrap_.bottom;
    if (a.y > wrap_.bottom) a.y = wrap_.top;
    a.x = WrapAdd(a.x, StepOf(a.vx));
    a.y = WrapAdd(a.y, StepOf(a.vy));
  });
}

void Plate::UpdateField() {
  grid_.StampKinds(agents_);
  grid_.ComputeField();
}

void Plate::PublishField() { cellsRegular_ = grid_.Publish(); }

void Plate::CountBonds() {
  // Drawing the lines in list order fails at a link beyond the list; the
  // frame keeps the cells and the lines before it.
  bool stale = false;
  const std::int64_t links = CountLinks(&stale, &copies_);
  frameRedrawFrom_ = 0;  // the cells cover every disc
  if (stale) {
    // Rare enough to paint at once: the drawing says where it fails.
    unpainted_ = false;
    PaintFailedFrame();
  }
  stats_.bonds = links;
}

void Plate::TakeKindColours() {
  const int n = agents_.Count();
  // Consecutive parts of the list side by side; the first whose colour changed is the least.
  const int parts = parallel::ListParts(n);
  std::atomic<int> first{n};
  parallel::ForParts(parts, true, [&](int p) {
    int mine = n;
    for (int i = parallel::PartBegin(n, p, parts); i < parallel::PartEnd(n, p, parts); ++i)
      if (TakeKindColour(*agents_.Get(i)) && mine == n) mine = i;
    for (int known = first.load(); mine < known && !first.compare_exchange_weak(known, mine);) {
    }
  });
  const int changed = first.load();
  // From there on a disc shows a colour a second drawing would not.
  imageRedrawFrom_ = std::min(imageRedrawFrom_, changed);
  frameRedrawFrom_ = changed;
}

void Plate::Present() {
  ++imageVersion_;  // marks the image for repainting
  imageRedrawFrom_ = frameRedrawFrom_;
  // A picture painted over the last one covers it wholly only where the
  // cells do; the reference paints every step, in list order.
  unpainted_ = true;
  if (paintEveryStep || reference_ || !cellsRegular_) PaintPending();
}

}  // namespace mp
