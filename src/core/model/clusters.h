// What forms on the plate: the clusters of agents joined by links.
//
// Take the undirected graph whose vertices are the agents in the list and
// whose edges are the links: a - b for every entry b of a's links that names
// a position inside the list (a link beyond it, left by a delete, joins
// nothing). A cluster is a connected component of at least two agents.
//
// Computed on request, never by the step: union-find over the link entries,
// linear in agents + entries, with no allocation beyond the finder's own
// scratch (kept for the next call).
#pragma once

#include <cstdint>
#include <vector>

#include "model/agent_list.h"

namespace mp {

struct Cluster {
  std::int32_t Size = 0, Red = 0, Blue = 0, Yellow = 0;
  std::int32_t First = 0;  // its lowest list position
};

struct ClusterSummary {
  std::int32_t Count = 0;      // clusters
  std::int32_t Largest = 0;    // agents in the largest, 0 without one
  std::int64_t Clustered = 0;  // agents in any cluster
};

class ClusterFinder {
 public:
  // The clusters of the list, largest first, ties by the lowest list position.
  const std::vector<Cluster>& Find(const AgentList& agents);
  // Of the last Find.
  ClusterSummary Summary() const;

 private:
  std::int32_t Root(std::int32_t i);

  std::vector<std::int32_t> parent_, size_, slot_;
  std::vector<Cluster> clusters_;
};

// Find and Summary in one, for a single reading.
ClusterSummary SummariseClusters(const AgentList& agents);

}  // namespace mp
