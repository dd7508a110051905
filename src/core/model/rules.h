// The rule of the plate, in words:
//
//   Each step, an agent that the field lets through looks at every other
//   agent. It notes the nearest one and collects those within its attach
//   distance, its neighbours, in list order. If the nearest lies within the
//   attach distance, it bonds: a red node bonds with each red neighbour, and
//   both partners stop; an attacher (blue or yellow) attaches to each red
//   neighbour and follows its leader, taking over that red node's velocity.
//   Every neighbour before the first red one gives a random kick. If another
//   agent is closer than the minimum distance, a weaker kick damps it. An
//   attacher that the field holds back is kicked harder instead.
//
// NeighbourCheck below is that rule as a plain scan of every pair. The fast
// search computes the same scan in a planned form: for each agent, the red
// neighbours (its links), how many neighbours come before the first red one
// (its kicks) and its leader. BondFromPlan then applies a check's bonding
// from the plan, and SettleRedPartners afterwards what red nodes' bonds did to
// their partners. Both give the plain form's result because a check changes
// only the checking agent and its red partners: the plan's counts are those
// the plain loop meets in neighbour order, the kicks draw the same numbers in
// the same order, and a partner's bond state and budget depend only on how
// many bonds reached it and whether the last came after its own check.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "model/agent.h"
#include "model/apart.h"
#include "model/step_copies.h"

namespace mp {

class AgentList;

// Kick factors of the rule.
inline constexpr double kBondKick = 1.1;   // a neighbour that gives no bond
inline constexpr double kDampKick = 0.8;   // another agent closer than the minimum distance
inline constexpr double kHoldKick = 1.5;   // an attacher the field holds back

// The plain check of agent index against every other agent of the list.
// Its kicks draw from generator, as do every kick below.
void NeighbourCheck(const AgentList& agents, std::int32_t index, std::int32_t minDistance, std::uint32_t& generator);
// The bonding pass of a check, over the neighbours it collected.
void Bond(Agent& agent, const AgentList& agents, std::uint32_t& generator);
// An attacher takes the velocity of its leader: of the nearest neighbour if it
// is red, else of the first red one.
void FollowLeader(Agent& agent, const AgentList& agents);
// An attacher over the wrong field: unbonded, and kicked.
void HoldBack(Agent& agent, std::uint32_t& generator);

// What the bonding pass of a scanned agent needs besides its red neighbours.
struct BondingPlan {
  std::int32_t kicks;   // neighbours before the first red one (all, if none is red)
  std::int32_t leader;  // whom an attacher follows
  Pos low, high;        // a box holding the agent and its red neighbours: where its bond lines lie
};

// The bonding and damping of a check whose scan has already put the red
// neighbours into the agent's Links. Only this agent changes: the partners
// are settled afterwards.
void BondFromPlan(Agent& agent, const AgentList& agents, std::int32_t minDistance, const BondingPlan& plan,
                  std::uint32_t& generator);

// BondFromPlan for every checked agent and HoldBack for every held one, with
// the draws and the leaders' velocities that doing them in list order gives.
// On large plates consecutive parts of the list go side by side: each part's
// draws start where the draws of the parts before it end, a leader later in
// the list lends the velocity it had before its own check, and an attacher
// whose leader lies in an earlier part takes its velocity once every part is
// done. Scratch is kept between steps.
struct BondingScratch {
  struct Velocity {
    double x, y;
  };
  std::vector<Velocity> before;  // every agent's velocity before the checks
  struct Late {
    std::int32_t index;
    std::uint32_t seed;  // the generator where its damping kick draws
  };
  struct Part {
    std::uint64_t draws = 0;
    std::uint32_t seed = 0;
    std::int32_t lateBefore = 0;  // late entries of the parts before it
    std::vector<Late> late;
  };
  // A cache line each: a part's thread appends to its late list as it goes.
  std::vector<Apart<Part>> parts;
};
void BondInListOrder(const AgentList& agents, const StepCopies& step, std::span<const BondingPlan> plans,
                     BondingScratch& scratch, std::uint32_t& generator);

// What the red nodes' bonds of this step did to their partners: every bond
// takes one from the partner's budget, and the partner ends bonded if a bond
// reached it after its own check, or if it had no check. checked[i] tells
// whether agent i ran its check this step, kinds[i] is its kind; tally is
// scratch kept between steps.
struct PartnerTally {
  std::vector<std::int32_t> bonds, last;
};
void SettleRedPartners(const AgentList& agents, std::span<const std::uint8_t> checked,
                       std::span<const AgentKind> kinds, PartnerTally& tally);

}  // namespace mp
