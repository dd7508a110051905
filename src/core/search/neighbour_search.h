// Neighbour search: runs the interaction phase's checks. Every agent the gate
// let through runs its neighbour check and bonding, every agent it held back
// is kicked, with the random draws in list order; the results are those of
// the plain rule (model/rules.h) in every field of every agent. The search
// keeps nothing the next step relies on, only its own scratch.
#pragma once

#include <cstdint>
#include <span>

#include "model/rules.h"

namespace mp {

class AgentList;
struct StepCopies;

class NeighbourSearch {
 public:
  virtual ~NeighbourSearch() = default;
  // Every draw comes from generator, the plate's own.
  virtual void Interact(AgentList& agents, const StepCopies& step, std::uint32_t& generator) = 0;
  // Each checked agent's plan from this step's scan, where the search makes
  // plans (empty otherwise): its boxes tell where its bond lines lie.
  virtual std::span<const BondingPlan> Plans() const { return {}; }
};

// Every pair, in the rule's own words: the reference every faster search is
// held to.
class AllPairsSearch final : public NeighbourSearch {
 public:
  void Interact(AgentList& agents, const StepCopies& step, std::uint32_t& generator) override;
};

}  // namespace mp
