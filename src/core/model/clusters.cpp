#include "model/clusters.h"

#include <algorithm>

#include "model/parallel_for.h"

namespace mp {

void ClusterFinder::Forest::Reset(std::size_t n) {
  parent.resize(n);
  size.assign(n, 1);
  for (std::size_t i = 0; i < n; ++i) parent[i] = static_cast<std::int32_t>(i);
}

std::int32_t ClusterFinder::Forest::Root(std::int32_t i) {
  for (;;) {
    const std::int32_t p = parent[static_cast<std::size_t>(i)];
    if (p == i) return i;
    const std::int32_t grand = parent[static_cast<std::size_t>(p)];
    if (grand == p) return p;  // one below the root: nothing to shorten, nothing written
    // Path halving: every other node on the way points to its grandparent.
    parent[static_cast<std::size_t>(i)] = grand;
    i = grand;
  }
}

std::int32_t ClusterFinder::Forest::JoinRoots(std::int32_t a, std::int32_t b) {
  if (a == b) return a;
  // The larger tree takes the smaller: the paths stay short.
  if (size[static_cast<std::size_t>(a)] < size[static_cast<std::size_t>(b)]) std::swap(a, b);
  parent[static_cast<std::size_t>(b)] = a;
  size[static_cast<std::size_t>(a)] += size[static_cast<std::size_t>(b)];
  return a;
}

const std::vector<Cluster>& ClusterFinder::Find(const AgentList& agents) {
  const std::int32_t n = agents.Count();
  const auto un = static_cast<std::size_t>(n);
  const int partCount = parts > 0 ? parts : parallel::ListParts(n);
  forests_.resize(static_cast<std::size_t>(partCount));
  parallel::ForParts(partCount, partCount > 1, [&](int part) {
    Forest& forest = forests_[static_cast<std::size_t>(part)];
    forest.Reset(un);
    for (std::int32_t i = parallel::PartBegin(n, part, partCount); i < parallel::PartEnd(n, part, partCount); ++i) {
      // i's root, followed as it joins: most entries then cost one lookup.
      std::int32_t root = forest.Root(i);
      for (const std::int32_t l : agents.Get(i)->links.Unordered())
        if (l >= 0 && l < n) root = forest.JoinRoots(root, forest.Root(l));  // a stale link joins nothing
    }
  });
  // The forests joined in pairs, the pairs side by side: each forest's joins
  // taken into the one before it as joins of every position to its root.
  for (int gap = 1; gap < partCount; gap *= 2) {
    const int pairs = (partCount - gap + 2 * gap - 1) / (2 * gap);
    parallel::ForParts(pairs, pairs > 1, [&](int pair) {
      Forest& into = forests_[static_cast<std::size_t>(2 * gap * pair)];
      Forest& from = forests_[static_cast<std::size_t>(2 * gap * pair + gap)];
      for (std::int32_t i = 0; i < n; ++i) {
        const std::int32_t root = from.Root(i);
        if (root != i) into.JoinRoots(into.Root(i), into.Root(root));
      }
    });
  }
  Forest& joined = forests_.front();
  // One cluster per root of two or more.
  clusters_.clear();
  slot_.assign(un, -1);
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int32_t root = joined.Root(i);
    if (joined.size[static_cast<std::size_t>(root)] < 2) continue;
    std::int32_t& slot = slot_[static_cast<std::size_t>(root)];
    if (slot < 0) {
      slot = static_cast<std::int32_t>(clusters_.size());
      clusters_.push_back({0, 0, 0, 0, i});
    }
    Cluster& c = clusters_[static_cast<std::size_t>(slot)];
    ++c.size;
    switch (agents.Get(i)->kind) {
      case AgentKind::Red: ++c.red; break;
      case AgentKind::Blue: ++c.blue; break;
      case AgentKind::Yellow: ++c.yellow; break;
    }
  }
  std::sort(clusters_.begin(), clusters_.end(),
            [](const Cluster& a, const Cluster& b) { return a.size != b.size ? a.size > b.size : a.first < b.first; });
  return clusters_;
}

ClusterSummary ClusterFinder::Summary() const {
  ClusterSummary s;
  s.count = static_cast<std::int32_t>(clusters_.size());
  s.largest = clusters_.empty() ? 0 : clusters_.front().size;
  for (const Cluster& c : clusters_) s.clustered += c.size;
  return s;
}

ClusterSummary SummariseClusters(const AgentList& agents) {
  ClusterFinder finder;
  finder.Find(agents);
  return finder.Summary();
}

}  // namespace mp
