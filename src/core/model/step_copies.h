// What one step copies of every agent before it changes any: the interaction
// phase fills it, the later phases read it. Row i belongs to the agent at list
// position i.
#pragma once

#include <cstdint>
#include <vector>

#include "model/agent.h"

namespace mp {

struct StepCopies {
  std::vector<Pos> Positions;  // before this step's motion: the bond lines start here
  std::vector<AgentKind> Kinds;
  std::vector<std::int32_t> AttachDistances;
  std::vector<ColorRef> Colors;    // as the last drawing left them: the bond lines' colours
  std::vector<std::uint8_t> Checked;  // the gate let the agent run its neighbour check
  std::vector<std::uint8_t> Held;     // the gate held the agent back
  std::int32_t MinDistance = 0;

  void Resize(std::size_t n) {
    Positions.resize(n);
    Kinds.resize(n);
    AttachDistances.resize(n);
    Colors.resize(n);
    Checked.assign(n, 0);
    Held.assign(n, 0);
  }
};

}  // namespace mp
