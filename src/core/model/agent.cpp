#include "model/agent.h"

#include <cmath>

#include "model/extended.h"

namespace mp {

ColorRef KindColor(AgentKind kind, ColorRef otherwise) {
  switch (kind) {
    case AgentKind::Red: return kRed;
    case AgentKind::Blue: return kBlue;
    case AgentKind::Yellow: return kYellow;
  }
  return otherwise;
}

namespace {

// One kicked component, worked out in extended precision and stored once. A
// result beyond the double range would overflow at the store; that component
// stops instead. Large finite values are kept: a later damping kick may bring
// them back into the range the motion can round.
double Kick(std::int32_t draw, double v, double factor) {
  const double stored = extended::KickProduct(draw - 1, v, factor);
  return std::isfinite(stored) ? stored : 0.0;
}

}  // namespace

void Agent::Jitter(double factor, std::uint32_t& seed) {
  const std::int32_t r1 = RandomInt(3, seed);
  VX = Kick(r1, VX, factor);
  const std::int32_t r2 = RandomInt(3, seed);
  VY = Kick(r2, VY, factor);
}

void Agent::InitBonds() {
  if (Kind == AgentKind::Red) BondsLeft = 4;
  else if (Kind == AgentKind::Blue || Kind == AgentKind::Yellow) BondsLeft = 5;
}

}  // namespace mp
