// What forms on the plate: the clusters of agents joined by links.
//
// Take the undirected graph whose vertices are the agents in the list and
// whose edges are the links: a - b for every entry b of a's links that names
// a position inside the list (a link beyond it, left by a delete, joins
// nothing). A cluster is a connected component of at least two agents.
//
// Computed on request, never by the step: union-find over the link entries,
// linear in agents + entries, with no allocation beyond the finder's own
// scratch (kept for the next call). On a large plate the entries are cut into
// parts, each joined into a forest of its own on a thread of the step's,
// then the forests into the first: the same components whatever the parts.
#pragma once

#include <cstdint>
#include <vector>

#include "model/agent_list.h"

namespace mp {

struct Cluster {
  std::int32_t size = 0, red = 0, blue = 0, yellow = 0;
  std::int32_t first = 0;  // its lowest list position
};

struct ClusterSummary {
  std::int32_t count = 0;      // clusters
  std::int32_t largest = 0;    // agents in the largest, 0 without one
  std::int64_t clustered = 0;  // agents in any cluster
};

class ClusterFinder {
 public:
  // The clusters of the list, largest first, ties by the lowest list position.
  const std::vector<Cluster>& Find(const AgentList& agents);
  // Of the last Find.
  ClusterSummary Summary() const;
  // Into how many parts Find cuts the entries (1: the plain union-find on
  // the calling thread; more for tests, which hold all equal).
  int parts = 0;  // 0: by the plate's size and the threads allowed

 private:
  // A union-find over the list's positions.
  struct Forest {
    std::vector<std::int32_t> parent, size;
    void Reset(std::size_t n);
    std::int32_t Root(std::int32_t i);
    // Joins two roots' trees; the root of the whole.
    std::int32_t JoinRoots(std::int32_t a, std::int32_t b);
  };
  std::vector<Forest> forests_;
  std::vector<std::int32_t> slot_;
  std::vector<Cluster> clusters_;
};

// Find and Summary in one, for a single reading.
ClusterSummary SummariseClusters(const AgentList& agents);

}  // namespace mp
