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
  vx = Kick(r1, vx, factor);
  const std::int32_t r2 = RandomInt(3, seed);
  vy = Kick(r2, vy, factor);
}

void Agent::InitBonds() {
  if (kind == AgentKind::Red) bondsLeft = 4;
  else if (kind == AgentKind::Blue || kind == AgentKind::Yellow) bondsLeft = 5;
}

}  // namespace mp
