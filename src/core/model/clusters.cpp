#include "model/clusters.h"

#include <algorithm>

namespace mp {

std::int32_t ClusterFinder::Root(std::int32_t i) {
  while (parent_[static_cast<std::size_t>(i)] != i) {
    // Path halving: every other node on the way points to its grandparent.
    auto& p = parent_[static_cast<std::size_t>(i)];
    p = parent_[static_cast<std::size_t>(p)];
    i = p;
  }
  return i;
}

const std::vector<Cluster>& ClusterFinder::Find(const AgentList& agents) {
  const std::int32_t n = agents.Count();
  const auto un = static_cast<std::size_t>(n);
  parent_.resize(un);
  size_.assign(un, 1);
  for (std::int32_t i = 0; i < n; ++i) parent_[static_cast<std::size_t>(i)] = i;
  for (std::int32_t i = 0; i < n; ++i) {
    for (const std::int32_t l : agents.Get(i)->Links.Unordered()) {
      if (l < 0 || l >= n) continue;  // a stale link joins nothing
      std::int32_t a = Root(i), b = Root(l);
      if (a == b) continue;
      // The larger tree takes the smaller: the paths stay short.
      if (size_[static_cast<std::size_t>(a)] < size_[static_cast<std::size_t>(b)]) std::swap(a, b);
      parent_[static_cast<std::size_t>(b)] = a;
      size_[static_cast<std::size_t>(a)] += size_[static_cast<std::size_t>(b)];
    }
  }
  // One cluster per root of two or more.
  clusters_.clear();
  slot_.assign(un, -1);
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int32_t root = Root(i);
    if (size_[static_cast<std::size_t>(root)] < 2) continue;
    std::int32_t& slot = slot_[static_cast<std::size_t>(root)];
    if (slot < 0) {
      slot = static_cast<std::int32_t>(clusters_.size());
      clusters_.push_back({0, 0, 0, 0, i});
    }
    Cluster& c = clusters_[static_cast<std::size_t>(slot)];
    ++c.Size;
    switch (agents.Get(i)->Kind) {
      case AgentKind::Red: ++c.Red; break;
      case AgentKind::Blue: ++c.Blue; break;
      case AgentKind::Yellow: ++c.Yellow; break;
    }
  }
  std::sort(clusters_.begin(), clusters_.end(),
            [](const Cluster& a, const Cluster& b) { return a.Size != b.Size ? a.Size > b.Size : a.First < b.First; });
  return clusters_;
}

ClusterSummary ClusterFinder::Summary() const {
  ClusterSummary s;
  s.Count = static_cast<std::int32_t>(clusters_.size());
  s.Largest = clusters_.empty() ? 0 : clusters_.front().Size;
  for (const Cluster& c : clusters_) s.Clustered += c.Size;
  return s;
}

ClusterSummary SummariseClusters(const AgentList& agents) {
  ClusterFinder finder;
  finder.Find(agents);
  return finder.Summary();
}

}  // namespace mp
