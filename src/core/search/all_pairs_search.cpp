/*
 * Takes the agents in list order on one shared generator: a checked agent runs its neighbour
 * check, even if held; one neither checked nor held is skipped.
 */
#include "model/agent_list.h"
#include "model/step_copies.h"
#include "search/neighbour_search.h"

namespace mp {

void AllPairsSearch::Interact(AgentList& agents, const StepCopies& step, std::uint32_t& generator) {
  const int n = agents.Count();
  for (int i = 0; i < n; ++i) {
    const auto si = static_cast<std::size_t>(i);
    if (step.checked[si]) NeighbourCheck(agents, i, step.minDistance, generator);
    else if (step.held[si]) HoldBack(*agents.Get(i), generator);
  }
}

}  // namespace mp
