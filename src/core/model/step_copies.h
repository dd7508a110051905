// What one step copies of every agent before it changes any: the interaction
// phase fills it, the later phases read it. Row i belongs to the agent at list
// position i.
#pragma once

#include <cstdint>
#include <vector>

#include "model/agent.h"

namespace mp {

class ClusterForest;

struct StepCopies {
  std::vector<Pos> positions;  // before this step's motion: the bond lines start here
  std::vector<AgentKind> kinds;
  std::vector<std::int32_t> attachDistances;
  std::vector<ColorRef> colors;    // as the last drawing left them: the bond lines' colours
  std::vector<std::uint8_t> checked;  // the gate let the agent run its neighbour check
  std::vector<std::uint8_t> held;     // the gate held the agent back
  std::int32_t minDistance = 0;
  // The attach distance of every red node where all share one and all run
  // their check this step (their links are then fresh and each other's
  // mirror), else -1: the clusters' joins may then leave out entries whose
  // edges other entries join anyway.
  std::int32_t redAttach = -1;
  // Where the scan joins every agent's links as it leaves them, for a
  // reader of every step's clusters; null when nobody asked.
  ClusterForest* clusters = nullptr;

  void Resize(std::size_t n) {
    positions.resize(n);
    kinds.resize(n);
    attachDistances.resize(n);
    colors.resize(n);
    checked.assign(n, 0);
    held.assign(n, 0);
  }
};

}  // namespace mp
