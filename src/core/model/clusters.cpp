#include "model/clusters.h"

#include <algorithm>
#include <atomic>
#include <numeric>

#include "model/parallel_for.h"

namespace mp {

namespace {

// A forest's words, read and written by the compilers' builtins
// (std::atomic_ref is missing from the WebAssembly toolchain's library):
// relaxed atomics where threads share the forest, since a thread needs no
// order between its reads of different parents, only each read whole, and a
// join's exchange decides; plain where the forest is one thread's own.
struct SharedWords {
  static constexpr bool kOwn = false;
  static std::int32_t Load(const std::int32_t& word) { return __atomic_load_n(&word, __ATOMIC_RELAXED); }
  static void Store(std::int32_t& word, std::int32_t value) { __atomic_store_n(&word, value, __ATOMIC_RELAXED); }
  // Root a goes under b if it is still a root.
  static bool Hang(std::int32_t& word, std::int32_t a, std::int32_t b) {
    return __atomic_compare_exchange_n(&word, &a, b, false, __ATOMIC_RELAXED, __ATOMIC_RELAXED);
  }
};
struct OwnWords {
  static constexpr bool kOwn = true;
  static std::int32_t Load(const std::int32_t& word) { return word; }
  static void Store(std::int32_t& word, std::int32_t value) { word = value; }
};

template <class Words>
std::int32_t RootIn(std::int32_t* parent, std::int32_t i) {
  for (;;) {
    const std::int32_t p = Words::Load(parent[i]);
    if (p == i) return i;
    const std::int32_t grand = Words::Load(parent[p]);
    if (grand == p) return p;  // one below the root: nothing to shorten, nothing written
    // Path halving: every other node on the way points to its grandparent,
    // an ancestor whatever other threads joined meanwhile.
    Words::Store(parent[i], grand);
    i = grand;
  }
}

// In a shared forest: where another thread hung a root meanwhile, again.
// Inlined into the finder's loop (out of line it read 1.3 times as long,
// though that loop's time also moves with where the code lands).
[[gnu::always_inline]] inline void JoinShared(std::int32_t* parent, std::int32_t a, std::int32_t b) {
  for (;;) {
    a = RootIn<SharedWords>(parent, a);
    b = RootIn<SharedWords>(parent, b);
    if (a == b) return;
    if (a < b) std::swap(a, b);
    if (SharedWords::Hang(parent[a], a, b)) return;
  }
}

// Joins the trees of roots a and b; the root of the joined tree. A thread's
// own forest hangs b under a or a under b at once: no one else joins in it.
template <class Words>
std::int32_t JoinRoots(std::int32_t* parent, std::int32_t a, std::int32_t b) {
  if constexpr (Words::kOwn) {
    if (b < a) std::swap(a, b);
    parent[b] = a;  // the lower position stays the root
    return a;
  } else {
    JoinShared(parent, a, b);
    return RootIn<Words>(parent, a);
  }
}

template <class Words>
void JoinEntries(std::int32_t* parent, std::int32_t n, std::int32_t i, std::span<const std::int32_t> links) {
  // i's root, followed as it joins: an entry already in its tree costs one lookup.
  std::int32_t root = RootIn<Words>(parent, i);
  for (const std::int32_t l : links) {
    if (l < 0 || l >= n) continue;  // a stale link joins nothing
    // Most entries hang right under i's root once the trees are flat: one lookup.
    if (l == root || Words::Load(parent[l]) == root) continue;
    const std::int32_t other = RootIn<Words>(parent, l);
    if (other == root) continue;
    root = JoinRoots<Words>(parent, root, other);
  }
}

// Out of line, away from the one-thread loop in JoinLinks (inlined it read
// 7 % slower there; a figure that also moves with code layout alone).
[[gnu::noinline]] void JoinOwn(std::int32_t* parent, std::int32_t n, std::int32_t i,
                               std::span<const std::int32_t> links) {
  JoinEntries<OwnWords>(parent, n, i, links);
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

}  // namespace

void ClusterForest::Reset(std::size_t n, bool shared, bool own) {
  parent_.resize(n);
  parallel::For(static_cast<int>(n), shared, [&](int i) { parent_[static_cast<std::size_t>(i)] = i; });
  pass_ = 0;
  const auto threads = static_cast<std::size_t>(shared ? ThreadsInUse() : 1);
  if (!own || threads < 2 || n > kMostOwnWords / threads) return;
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

std::int32_t ClusterForest::Root(std::int32_t i) { return RootIn<SharedWords>(parent_.data(), i); }

void ClusterForest::Join(std::int32_t a, std::int32_t b) { JoinShared(parent_.data(), a, b); }

void ClusterForest::JoinLinks(std::int32_t i, std::span<const std::int32_t> links) {
  const auto n = static_cast<std::int32_t>(parent_.size());
  if (pass_ != 0) {
    if (std::int32_t* own = OwnForest()) return JoinOwn(own, n, i, links);
  }
  JoinEntries<SharedWords>(parent_.data(), n, i, links);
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

ClusterSummary ClusterFinder::SummaryOf(ClusterForest& forest, const AgentList& agents) {
  const std::int32_t n = agents.Count();
  const auto un = static_cast<std::size_t>(n);
  if (forest.Size() != un) {
    Find(agents);
    return Summary();
  }
  if (sizes_.size() < un) sizes_.resize(un, 0);
  const int partCount = parts == 1 ? 1 : parallel::ListParts(n);
  // Each part adds up runs of one root: most of a large plate's agents
  // share the largest, so the parts seldom add to the same size at once.
  parallel::ForParts(partCount, partCount > 1, [&](int part) {
    std::int32_t last = -1, run = 0;
    for (std::int32_t i = parallel::PartBegin(n, part, partCount); i < parallel::PartEnd(n, part, partCount); ++i) {
      const std::int32_t root = forest.Root(i);
      if (root == last) {
        ++run;
        continue;
      }
      if (run != 0) __atomic_fetch_add(&sizes_[static_cast<std::size_t>(last)], run, __ATOMIC_RELAXED);
      last = root;
      run = 1;
    }
    if (run != 0) __atomic_fetch_add(&sizes_[static_cast<std::size_t>(last)], run, __ATOMIC_RELAXED);
  });
  // Then each part sums its roots' sizes, leaving them 0 for the next call.
  std::vector<ClusterSummary>& sums = partSums_;
  sums.assign(static_cast<std::size_t>(partCount), {});
  parallel::ForParts(partCount, partCount > 1, [&](int part) {
    ClusterSummary s;
    for (std::int32_t i = parallel::PartBegin(n, part, partCount); i < parallel::PartEnd(n, part, partCount); ++i) {
      std::int32_t& size = sizes_[static_cast<std::size_t>(i)];
      if (size >= 2) {
        ++s.count;
        s.largest = std::max(s.largest, size);
        s.clustered += size;
      }
      size = 0;
    }
    sums[static_cast<std::size_t>(part)] = s;
  });
  ClusterSummary all;
  for (const ClusterSummary& s : sums) {
    all.count += s.count;
    all.largest = std::max(all.largest, s.largest);
    all.clustered += s.clustered;
  }
  return all;
}

ClusterSummary SummariseClusters(const AgentList& agents) {
  ClusterFinder finder;
  finder.Find(agents);
  return finder.Summary();
}

}  // namespace mp
