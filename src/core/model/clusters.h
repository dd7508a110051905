// What forms on the plate: the clusters of agents joined by links.
//
// Take the undirected graph whose vertices are the agents in the list and
// whose edges are the links: a - b for every entry b of a's links that names
// a position inside the list (a link beyond it, left by a delete, joins
// nothing). A cluster is a connected component of at least two agents.
//
// Computed on request (or joined by a step for a reader of every step's
// clusters, see Plate::JoinClustersInSteps): union-find over the link entries,
// linear in agents + entries, with no allocation beyond the finder's own
// scratch (kept for the next call). On a large plate the entries are cut into
// parts joined side by side on the step's threads, each thread into a forest
// of its own, and those forests then into one, each join an atomic exchange
// on a root: the same components whatever the parts and however their joins
// interleave.
#pragma once

#include <cstdint>
#include <span>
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

// A union-find over the list's positions that threads may join into at
// once. A root is hung under the root with the lower position, so every
// parent lies below its child: paths shortened by a thread while another
// joins still lead to the root.
//
// Threads that all join into one forest fetch each other's writes at every
// step of every path, so a shared reset gives each thread of the pass a
// forest of its own to join its links into (a thread beyond the pass's
// count joins here directly); Settle then joins every position to its
// parent in each of those, a few lookups a position.
class ClusterForest {
 public:
  // Every position its own tree; shared: for a pass of JoinLinks on threads,
  // each into a forest of its own unless `own` is false.
  void Reset(std::size_t n, bool shared, bool own = true);
  std::size_t Size() const { return parent_.size(); }
  // Joins i's tree with those of its link entries (a stale link joins nothing).
  void JoinLinks(std::int32_t i, std::span<const std::int32_t> links);
  // After a pass of JoinLinks that ended without an exception: the threads'
  // own forests joined into this one. Nothing where the reset was not shared.
  void Settle();
  std::int32_t Root(std::int32_t i);
  void Join(std::int32_t a, std::int32_t b);

 private:
  // This thread's own forest for the pass, null where there are none left.
  std::int32_t* OwnForest();

  std::vector<std::int32_t> parent_;
  std::vector<std::vector<std::int32_t>> own_;  // one per thread of the pass
  std::uint64_t pass_ = 0;                        // 0: every join straight into parent_
  int claimed_ = 0;                               // own forests handed out, by atomics
};

class ClusterFinder {
 public:
  // The clusters of the list, largest first, ties by the lowest list position.
  const std::vector<Cluster>& Find(const AgentList& agents);
  // The same from a forest into which every agent's links are joined already
  // (a step that joined them as its scan left them).
  const std::vector<Cluster>& FromForest(ClusterForest& forest, const AgentList& agents);
  // Of the last Find.
  ClusterSummary Summary() const;
  // The summary alone of such a forest, without listing the clusters: what
  // a reader of every step's clusters takes.
  ClusterSummary SummaryOf(ClusterForest& forest, const AgentList& agents);
  // Into how many parts Find cuts the entries (1: the plain union-find on
  // the calling thread; more for tests, which hold all equal).
  int parts = 0;  // 0: by the plate's size and the threads allowed

 private:
  ClusterForest forest_;
  std::vector<std::int32_t> rootOf_, slot_;
  std::vector<std::int32_t> sizes_;  // SummaryOf's, all 0 between calls
  std::vector<ClusterSummary> partSums_;
  std::vector<std::uint8_t> kindOf_;
  std::vector<Cluster> clusters_;
};

// Find and Summary in one, for a single reading.
ClusterSummary SummariseClusters(const AgentList& agents);

}  // namespace mp
