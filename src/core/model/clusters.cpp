#include "model/clusters.h"

#include <algorithm>
#include <atomic>
#include <numeric>

#include "model/parallel_for.h"

namespace mp {

namespace {

// Relaxed loads, stores and exchanges on plain words, by the compilers'
// builtins: std::atomic_ref is missing from the WebAssembly toolchain's library.
std::int32_t Load(const std::int32_t& word) { return __atomic_load_n(&word, __ATOMIC_RELAXED); }
void Store(std::int32_t& word, std::int32_t value) { __atomic_store_n(&word, value, __ATOMIC_RELAXED); }
bool Exchange(std::int32_t& word, std::int32_t expected, std::int32_t value) {
  return __atomic_compare_exchange_n(&word, &expected, value, false, __ATOMIC_RELAXED, __ATOMIC_RELAXED);
}

// Own forests cost a word a position a thread: beyond this many words the
// threads join into the one forest.
constexpr std::size_t kMostOwnWords = std::size_t{1} << 22;

// Every pass of own forests has a number of its own (across forests), so
// that a thread knows whether the forest it holds is this pass's.
std::atomic<std::uint64_t> gOwnPasses{0};
struct OwnClaim {
  std::uint64_t pass = 0;
  std::size_t slot = 0;
};
thread_local OwnClaim tClaim;  // plain data: nothing to destroy

// A forest only its thread touches: plain reads and writes.
std::int32_t OwnRoot(std::int32_t* parent, std::int32_t i) {
  for (;;) {
    const std::int32_t p = parent[i];
    if (p == i) return i;
    const std::int32_t grand = parent[p];
    if (grand == p) return p;
    parent[i] = grand;
    i = grand;
  }
}

// Out of line: inlined into JoinLinks it made the one-thread join 7 % slower.
[[gnu::noinline]] void JoinOwn(std::int32_t* parent, std::int32_t n, std::int32_t i, const std::vector<std::int32_t>& links) {
  std::int32_t root = OwnRoot(parent, i);
  for (const std::int32_t l : links) {
    if (l < 0 || l >= n || l == root || parent[l] == root) continue;
    std::int32_t other = OwnRoot(parent, l);
    if (other == root) continue;
    // The lower position stays the root: every parent lies below its child.
    if (other < root) std::swap(other, root);
    parent[other] = root;
  }
}

}  // namespace

void ClusterForest::Reset(std::size_t n, bool shared) {
  parent_.resize(n);
  parallel::For(static_cast<int>(n), shared, [&](int i) { parent_[static_cast<std::size_t>(i)] = i; });
  pass_ = 0;
  const auto threads = static_cast<std::size_t>(shared ? ThreadsInUse() : 1);
  if (threads < 2 || n > kMostOwnWords / threads) return;
  if (own_.size() < threads) own_.resize(threads);
  claimed_ = 0;
  pass_ = gOwnPasses.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::int32_t* ClusterForest::OwnForest() {
  if (tClaim.pass != pass_) {
    const auto slot = static_cast<std::size_t>(__atomic_fetch_add(&claimed_, 1, __ATOMIC_RELAXED));
    if (slot < own_.size()) {
      // Filled by its thread, in its own cache.
      std::vector<std::int32_t>& own = own_[slot];
      own.resize(parent_.size());
      std::iota(own.begin(), own.end(), 0);
    }
    tClaim = {pass_, slot};  // only once it is ready
  }
  return tClaim.slot < own_.size() ? own_[tClaim.slot].data() : nullptr;
}

void ClusterForest::Settle() {
  if (pass_ == 0) return;
  pass_ = 0;
  const int forests = static_cast<int>(std::min(static_cast<std::size_t>(claimed_), own_.size()));
  const auto n = static_cast<std::int32_t>(parent_.size());
  // A position joins its parent in every forest where it has one: the edges
  // to the parents span each forest's trees.
  parallel::For(n, true, [&](int x) {
    std::int32_t root = -1;  // x's root here, once it is needed
    for (int f = 0; f < forests; ++f) {
      const std::int32_t r = own_[static_cast<std::size_t>(f)][static_cast<std::size_t>(x)];
      if (r == x) continue;
      if (root < 0) root = Root(x);
      const std::int32_t other = Root(r);
      if (other == root) continue;
      Join(root, other);
      root = Root(root);
    }
  });
}

// Relaxed atomics throughout: a thread needs no order between its reads of
// different parents, only each read whole, and a join's exchange decides.
std::int32_t ClusterForest::Root(std::int32_t i) {
  for (;;) {
    const std::int32_t p = Load(parent_[static_cast<std::size_t>(i)]);
    if (p == i) return i;
    const std::int32_t grand = Load(parent_[static_cast<std::size_t>(p)]);
    if (grand == p) return p;  // one below the root: nothing to shorten, nothing written
    // Path halving: every other node on the way points to its grandparent,
    // an ancestor whatever other threads joined meanwhile.
    Store(parent_[static_cast<std::size_t>(i)], grand);
    i = grand;
  }
}

void ClusterForest::Join(std::int32_t a, std::int32_t b) {
  for (;;) {
    a = Root(a);
    b = Root(b);
    if (a == b) return;
    if (a < b) std::swap(a, b);
    // a goes under b if it is still a root; else another thread hung it: again.
    if (Exchange(parent_[static_cast<std::size_t>(a)], a, b)) return;
  }
}

void ClusterForest::JoinLinks(std::int32_t i, const std::vector<std::int32_t>& links) {
  const auto n = static_cast<std::int32_t>(parent_.size());
  if (pass_ != 0) {
    if (std::int32_t* own = OwnForest()) return JoinOwn(own, n, i, links);
  }
  // i's root, followed as it joins: an entry already in its tree costs one lookup.
  std::int32_t root = Root(i);
  for (const std::int32_t l : links) {
    if (l < 0 || l >= n) continue;  // a stale link joins nothing
    // Most entries hang right under i's root once the trees are flat: one lookup.
    if (l == root || Load(parent_[static_cast<std::size_t>(l)]) == root) continue;
    const std::int32_t other = Root(l);
    if (other == root) continue;
    Join(root, other);
    root = Root(root);
  }
}

const std::vector<Cluster>& ClusterFinder::Find(const AgentList& agents) {
  const std::int32_t n = agents.Count();
  const int partCount = parts > 0 ? parts : parallel::ListParts(n);
  forest_.Reset(static_cast<std::size_t>(n), partCount > 1);
  parallel::ForParts(partCount, partCount > 1, [&](int part) {
    for (std::int32_t i = parallel::PartBegin(n, part, partCount); i < parallel::PartEnd(n, part, partCount); ++i)
      forest_.JoinLinks(i, agents.Get(i)->links.Unordered());
  });
  forest_.Settle();
  return FromForest(forest_, agents);
}

const std::vector<Cluster>& ClusterFinder::FromForest(ClusterForest& forest, const AgentList& agents) {
  const std::int32_t n = agents.Count();
  const auto un = static_cast<std::size_t>(n);
  if (forest.Size() != un) return Find(agents);  // not this list's forest
  const bool shared = parts != 1 && n >= parallel::kAgentsPerPass;
  // Every position's root and kind, read side by side; then counted in list order.
  rootOf_.resize(un);
  kindOf_.resize(un);
  parallel::For(n, shared, [&](int i) {
    const auto k = static_cast<std::size_t>(i);
    rootOf_[k] = forest.Root(i);
    kindOf_[k] = static_cast<std::uint8_t>(agents.Get(i)->kind);
  });
  // The sizes first: one cluster per root of two or more.
  slot_.assign(un, 0);
  for (std::size_t i = 0; i < un; ++i) ++slot_[static_cast<std::size_t>(rootOf_[i])];
  for (std::size_t i = 0; i < un; ++i) slot_[i] = slot_[i] >= 2 ? -1 : -2;  // -1: a cluster not yet listed
  clusters_.clear();
  for (std::int32_t i = 0; i < n; ++i) {
    std::int32_t& slot = slot_[static_cast<std::size_t>(rootOf_[static_cast<std::size_t>(i)])];
    if (slot == -2) continue;
    if (slot < 0) {
      slot = static_cast<std::int32_t>(clusters_.size());
      clusters_.push_back({0, 0, 0, 0, i});
    }
    Cluster& c = clusters_[static_cast<std::size_t>(slot)];
    ++c.size;
    switch (static_cast<AgentKind>(kindOf_[static_cast<std::size_t>(i)])) {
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
