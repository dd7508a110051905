#include "search/banded_index.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>

#include "model/agent_list.h"
#include "model/agent.h"
#include "model/clusters.h"
#include "model/numerics.h"
#include "model/parallel_for.h"
#include "model/step_copies.h"
#include "model/thread_own.h"
#include "search/scan_kernels.h"

namespace mp {

namespace {

// Largest k with k * k <= v, for v >= 0.
std::int64_t FloorSqrt(std::int64_t v) {
  auto k = static_cast<std::int64_t>(std::sqrt(static_cast<double>(v)));
  while (k * k > v) --k;
  while ((k + 1) * (k + 1) <= v) ++k;
  return k;
}

// A rounded distance is below attach exactly when d2 <= attach * (attach - 1).
std::int64_t AttachLimit(std::int32_t attach) { return attach > 0 ? std::int64_t{attach} * (attach - 1) : -1; }

// PointDistance, by integers where they are exact.
std::int32_t Distance(const Pos& a, const Pos& b) {
  const std::int64_t dx = std::int64_t{a.x} - b.x, dy = std::int64_t{a.y} - b.y;
  constexpr std::int64_t kExact = std::int64_t{1} << 24;  // distances stay below 2^25
  if (dx > -kExact && dx < kExact && dy > -kExact && dy < kExact) return RoundedSqrt(dx * dx + dy * dy);
  return PointDistance(a.x, a.y, b.x, b.y);
}

}  // namespace

namespace {

// Puts list positions into ascending order. Long lists go through a bitmap of
// all positions, which is linear where a sort is not.
void SortPositions(std::span<std::int32_t> v, std::vector<std::uint64_t>& bits) {
  if (v.size() < 8) {
    std::sort(v.begin(), v.end());
    return;
  }
  std::int32_t lo = INT32_MAX, hi = INT32_MIN;
  for (const std::int32_t j : v) {
    lo = std::min(lo, j);
    hi = std::max(hi, j);
  }
  const std::size_t first = static_cast<std::size_t>(lo) >> 6, last = static_cast<std::size_t>(hi) >> 6;
  if (last - first > 4 * v.size()) {  // sparse: the bitmap would cost more than a sort
    std::sort(v.begin(), v.end());
    return;
  }
  for (const std::int32_t j : v) bits[static_cast<std::size_t>(j) >> 6] |= std::uint64_t{1} << (j & 63);
  std::size_t out = 0;
  for (std::size_t w = first; w <= last; ++w) {
    std::uint64_t word = bits[w];
    bits[w] = 0;
    while (word) {
      v[out++] = static_cast<std::int32_t>((w << 6) + static_cast<std::size_t>(std::countr_zero(word)));
      word &= word - 1;
    }
  }
}

}  // namespace

// The nearest other agent below 1000, lowest position on ties.
struct BandedIndex::Nearest {
  std::int32_t d = 999, index = INT32_MAX;
  std::int64_t d2 = 999 * 1000;  // a rounded distance is at most d exactly when d2 <= d * (d + 1)
  void Consider(std::int32_t j, std::int32_t dist) {
    if (dist < d || (dist == d && j < index)) {
      d = dist;
      index = j;
      d2 = std::int64_t{dist} * (dist + 1);
    }
  }
  bool Found() const { return index != INT32_MAX; }
};

template <typename Run>
void BandedIndex::BandRun(const Layer& layer, int band, std::int64_t lo, std::int64_t hi, Run&& run) const {
  if (hi < minX_ || lo > maxX_) return;
  const std::int64_t c0 = lo < minX_ ? 0 : (lo - minX_) >> kColShift;
  const std::int64_t c1 = std::min<std::int64_t>(cols_ - 1, (hi - minX_) >> kColShift);
  const std::size_t base = static_cast<std::size_t>(band) * static_cast<std::size_t>(cols_);
  // The few entries of the partly covered end columns are cheaper to test
  // than to trim.
  const std::int32_t e0 = layer.start[base + static_cast<std::size_t>(c0)];
  const std::int32_t e1 = layer.start[base + static_cast<std::size_t>(c1) + 1];
  if (e0 < e1) run(e0, e1);
}

namespace {

// FloorSqrt(r2 - g * g) for g = 0 .. FloorSqrt(r2), per thread, for the few
// attach limits that nearly every scan uses: roots are most of a span's cost.
const std::vector<std::int32_t>& HalfWidths(std::int64_t r2) {
  struct Slot {
    std::int64_t r2 = -1;
    std::vector<std::int32_t> widths;
  };
  struct Cache {
    Slot slots[4];
    int next = 0;
  };
  Cache& cache = ThreadOwn<Cache>();
  for (const Slot& slot : cache.slots)
    if (slot.r2 == r2) return slot.widths;
  Slot& slot = cache.slots[cache.next];
  // Named for r2 only once filled: memory running out in the fill (the scan
  // goes on with the next agent) must leave no slot that claims r2.
  slot.r2 = -1;
  slot.widths.resize(static_cast<std::size_t>(FloorSqrt(r2)) + 1);
  for (std::size_t g = 0; g < slot.widths.size(); ++g)
    slot.widths[g] = static_cast<std::int32_t>(FloorSqrt(r2 - static_cast<std::int64_t>(g * g)));
  slot.r2 = r2;
  cache.next = (cache.next + 1) % 4;
  return slot.widths;
}

// Per-thread room for one scan's red neighbours and the spans of the searches.
struct ScanScratch {
  std::vector<std::int32_t> reds;
  std::vector<BandedIndex::Span> spans, nearestSpans, neighbourSpans;
  std::vector<EntryRun> redRuns, runs;
  std::vector<std::uint64_t> bits;
};

ScanScratch& Scratch() { return ThreadOwn<ScanScratch>(); }

}  // namespace

void BandedIndex::Spans(std::int64_t ax, std::int64_t ay, std::int64_t r2, std::vector<Span>& out,
                           bool recurring) const {
  out.clear();
  if (r2 < 0) return;
  const std::vector<std::int32_t>* widths = recurring && r2 < (1 << 22) ? &HalfWidths(r2) : nullptr;
  const std::int64_t r = widths ? static_cast<std::int64_t>(widths->size()) - 1 : FloorSqrt(r2);
  const std::int64_t first = ay - r - minY_, last = ay + r - minY_;
  if (last < 0) return;
  const std::int64_t b0 = first < 0 ? 0 : first >> bandShift_;
  const std::int64_t b1 = std::min<std::int64_t>(bands_ - 1, last >> bandShift_);
  for (std::int64_t b = b0; b <= b1; ++b) {
    const std::int64_t top = minY_ + (b << bandShift_), bottom = top + (1 << bandShift_) - 1;
    const std::int64_t gap = std::max<std::int64_t>({0, top - ay, ay - bottom});
    if (gap * gap > r2) continue;
    const std::int64_t w = widths ? (*widths)[static_cast<std::size_t>(gap)] : FloorSqrt(r2 - gap * gap);
    out.push_back({static_cast<int>(b), ax - w, ax + w});
  }
}

template <typename Run>
void BandedIndex::ForEachRun(const Layer& layer, const std::vector<Span>& spans, Run&& run) const {
  for (const Span& span : spans) BandRun(layer, span.band, span.lo, span.hi, run);
}

// The nearest banded agent. With a neighbour at squared distance minD2, the
// nearest lies at its rounded distance; without one, bands are searched
// outward from the agent's own while a nearer agent can still lie in them,
// no farther than some agent already seen at squared distance anyD2.
void BandedIndex::FindNearest(std::int32_t index, Nearest& nearest, std::int64_t minD2, std::int64_t anyD2) const {
  const std::int64_t ax = pos_[static_cast<std::size_t>(index)].x, ay = pos_[static_cast<std::size_t>(index)].y;
  auto consider = [&](const Layer& layer) {
    return [&](std::int32_t e0, std::int32_t e1) {
      for (std::int32_t e = e0; e < e1; ++e) {
        const auto k = static_cast<std::size_t>(e);
        const std::int64_t dx = layer.x[k] - ax, dy = layer.y[k] - ay, d2 = dx * dx + dy * dy;
        if (d2 <= nearest.d2 && layer.index[k] != index) nearest.Consider(layer.index[k], RoundedSqrt(d2));
      }
    };
  };
  if (minD2 != INT32_MAX) {
    // No banded agent lies nearer than minD2, so every one within d2 of it
    // rounds to the same distance d: the nearest is the lowest of them.
    const std::int32_t d = RoundedSqrt(minD2);
    const std::int64_t d2 = std::int64_t{d} * (d + 1);
    std::int32_t lowest = INT32_MAX;
    std::vector<Span>& spans = Scratch().nearestSpans;
    Spans(ax, ay, d2, spans);
    for (const Layer& layer : layers_)
      ForEachRun(layer, spans, [&](std::int32_t e0, std::int32_t e1) {
        for (std::int32_t e = e0; e < e1; ++e) {
          const auto k = static_cast<std::size_t>(e);
          const std::int64_t dx = layer.x[k] - ax, dy = layer.y[k] - ay;
          const std::int32_t j = layer.index[k];
          if (dx * dx + dy * dy <= d2 && j != index && j < lowest) lowest = j;
        }
      });
    nearest.Consider(lowest, d);
    return;
  }
  if (anyD2 != INT32_MAX) {
    const std::int64_t d = RoundedSqrt(anyD2);
    nearest.d2 = std::min(nearest.d2, d * (d + 1));
  }
  const int own = static_cast<int>((ay - minY_) >> bandShift_);
  for (int dist = 0;; ++dist) {
    bool any = false;
    for (const int band : {own - dist, own + dist}) {
      if (band < 0 || band >= bands_ || (dist == 0 && band != own - dist)) continue;
      const std::int64_t top = minY_ + (std::int64_t{band} << bandShift_), bottom = top + (1 << bandShift_) - 1;
      const std::int64_t gap = std::max<std::int64_t>({0, top - ay, ay - bottom});
      if (gap * gap > nearest.d2) continue;
      any = true;
      const std::int64_t w = FloorSqrt(nearest.d2 - gap * gap);
      for (const Layer& layer : layers_) BandRun(layer, band, ax - w, ax + w, consider(layer));
    }
    if (!any) break;
  }
}

std::int32_t BandedIndex::EntryOf(const Layer& layer, std::int32_t index) const {
  const std::int32_t key = bucket_[static_cast<std::size_t>(index)];
  if (key < 0) return -1;
  const auto bucket = static_cast<std::size_t>(key >> 1);
  for (std::int32_t e = layer.start[bucket]; e < layer.start[bucket + 1]; ++e)
    if (layer.index[static_cast<std::size_t>(e)] == index) return e;
  return -1;
}

std::int32_t BandedIndex::ScanOne(Agent& a, std::int32_t index, std::span<const AgentKind> kinds, BondingPlan& plan,
                                  bool splitAtSelf) const {
  const Pos self = pos_[static_cast<std::size_t>(index)];
  if (!InReach(self, kReach)) {
    ScanOutlier(a, index, kinds, plan);
    return 0;
  }
  ScanScratch& s = Scratch();
  a.links.clear();
  a.nearestDistance = 1000;
  const int n = static_cast<int>(pos_.size());
  if (n >= 2) {  // the last agent examined is the one with the highest other position
    const Pos& last = pos_[static_cast<std::size_t>(index == n - 1 ? n - 2 : n - 1)];
    a.lastDistance = Distance(self, last);
  }
  const std::int32_t attach = a.attachDistance;
  const std::int64_t limit = AttachLimit(attach);
  // Banded points lie within 2^13 of each other: squared distances fit 32 bits.
  const std::int32_t ax = self.x, ay = self.y, limit32 = static_cast<std::int32_t>(std::min<std::int64_t>(limit, INT32_MAX));
  Spans(ax, ay, limit, s.spans, true);
  const Layer& red = layers_[0];
  s.redRuns.clear();
  ForEachRun(red, s.spans, [&](std::int32_t e0, std::int32_t e1) { s.redRuns.push_back({e0, e1}); });
  RedsFound found;
  const ScanView redScan{red.x.data(), red.y.data(), red.index.data(), s.redRuns, ax, ay, index, limit32};
  std::int32_t before = 0;
  const std::int32_t own = splitAtSelf ? EntryOf(red, index) : -1;
  const auto at = own < 0 ? s.redRuns.end()
                          : std::find_if(s.redRuns.begin(), s.redRuns.end(), [own](const EntryRun& r) { return own < r.e1; });
  if (at != s.redRuns.end() && at->e0 <= own) {
    // The runs cut at the agent's own entry, found in two calls: what lies
    // before it, then the rest, in the same order as one call.
    const EntryRun whole = *at;
    const auto k = static_cast<std::size_t>(at - s.redRuns.begin());
    ScanView part = redScan;
    *at = {whole.e0, own};
    part.runs = std::span(s.redRuns).first(k + 1);
    FindReds(part, s.reds.data(), found);
    before = found.count;
    *at = {own + 1, whole.e1};
    part.runs = std::span(s.redRuns).subspan(k);
    RedsFound rest;
    FindReds(part, s.reds.data() + before, rest);
    *at = whole;
    found = {before + rest.count, std::min(found.minD2, rest.minD2), std::min(found.first, rest.first)};
  } else {
    FindReds(redScan, s.reds.data(), found);
  }
  std::int32_t reds = found.count, minD2 = found.minD2, firstRed = found.first;
  // The box of the search, within the banded agents' extent, holds every red
  // neighbour: tight enough for the painter, and free.
  std::int32_t loX = ax, loY = ay, hiX = ax, hiY = ay;
  if (reds != 0) {
    const std::int64_t r = FloorSqrt(limit);
    loX = static_cast<std::int32_t>(std::max<std::int64_t>(ax - r, minX_));
    hiX = static_cast<std::int32_t>(std::min<std::int64_t>(ax + r, maxX_));
    loY = static_cast<std::int32_t>(std::max<std::int64_t>(ay - r, minY_));
    hiY = static_cast<std::int32_t>(std::min<std::int64_t>(ay + r, maxY_));
  }
  for (const std::int32_t j : outliers_) {
    const Pos& q = pos_[static_cast<std::size_t>(j)];
    if (kinds[static_cast<std::size_t>(j)] == AgentKind::Red && PointDistance(ax, ay, q.x, q.y) < attach) {
      s.reds[static_cast<std::size_t>(reds++)] = j;
      firstRed = std::min(firstRed, j);
      loX = std::min(loX, q.x);
      hiX = std::max(hiX, q.x);
      loY = std::min(loY, q.y);
      hiY = std::max(hiY, q.y);
    }
  }
  plan.low = {loX, loY};
  plan.high = {hiX, hiY};
  // Of the others only the count matters, and which of them come before the first red.
  RunCounts counts;
  counts.minD2 = minD2;
  const Layer& other = layers_[1];
  s.runs.clear();
  ForEachRun(other, s.spans, [&](std::int32_t e0, std::int32_t e1) { s.runs.push_back({e0, e1}); });
  const ScanView otherScan{other.x.data(), other.y.data(), other.index.data(), s.runs, ax, ay, index, limit32};
  CountRuns(otherScan, firstRed, counts);
  std::int32_t others = counts.inside, kicks = counts.early;
  // With no neighbour at all, the nearest search starts from the nearest
  // agent the runs hold.
  std::int32_t anyD2 = INT32_MAX;
  if (counts.minD2 == INT32_MAX)
    anyD2 = std::min(LeastRuns(redScan), LeastRuns(otherScan));
  Nearest nearest;
  FindNearest(index, nearest, counts.minD2, anyD2);
  for (const std::int32_t j : outliers_) {
    const Pos& q = pos_[static_cast<std::size_t>(j)];
    const std::int32_t d = PointDistance(ax, ay, q.x, q.y);
    if (d < attach && kinds[static_cast<std::size_t>(j)] != AgentKind::Red) {
      ++others;
      kicks += j < firstRed;
    }
    nearest.Consider(j, d);
  }
  plan.kicks = kicks;
  // An attacher follows its nearest agent if that is red, else its first red neighbour.
  plan.leader = nearest.Found() && kinds[static_cast<std::size_t>(nearest.index)] == AgentKind::Red ? nearest.index : firstRed;
  // Ordered only when someone reads them in order: drawing and bonding do not.
  a.links.AssignUnordered(s.reds.begin(), s.reds.begin() + reds);
  a.neighbours.Defer(this, index, attach, reds + others, nearest.Found() ? nearest.index : -1);
  if (nearest.Found()) a.nearestDistance = nearest.d;
  return before;
}

// An agent beyond the bands takes every other agent in list order.
void BandedIndex::ScanOutlier(Agent& a, std::int32_t index, std::span<const AgentKind> kinds,
                                 BondingPlan& plan) const {
  a.links.clear();
  a.nearestDistance = 1000;
  const Pos self = pos_[static_cast<std::size_t>(index)];
  const int n = static_cast<int>(pos_.size());
  Nearest nearest;
  std::int32_t count = 0, kicks = 0;
  plan.low = plan.high = self;
  for (int j = 0; j < n; ++j) {
    if (j == index) continue;
    const Pos& q = pos_[static_cast<std::size_t>(j)];
    const std::int32_t d = PointDistance(self.x, self.y, q.x, q.y);
    a.lastDistance = d;
    nearest.Consider(j, d);
    if (d >= a.attachDistance) continue;
    ++count;
    if (kinds[static_cast<std::size_t>(j)] == AgentKind::Red) {
      a.links.push_back(j);
      plan.low = {std::min(plan.low.x, q.x), std::min(plan.low.y, q.y)};
      plan.high = {std::max(plan.high.x, q.x), std::max(plan.high.y, q.y)};
    } else if (a.links.empty()) {
      ++kicks;
    }
  }
  plan.kicks = kicks;
  plan.leader = nearest.Found() && kinds[static_cast<std::size_t>(nearest.index)] == AgentKind::Red
                    ? nearest.index
                    : (a.links.empty() ? INT32_MAX : a.links[0]);
  a.neighbours.Defer(this, index, a.attachDistance, count, nearest.Found() ? nearest.index : -1);
  if (nearest.Found()) a.nearestDistance = nearest.d;
}

void BandedIndex::FillNeighbours(std::int32_t index, std::int32_t attach, std::vector<std::int32_t>& out) const {
  const std::size_t from = out.size();
  const Pos self = pos_[static_cast<std::size_t>(index)];
  if (!InReach(self, kReach)) {
    for (int j = 0; j < static_cast<int>(pos_.size()); ++j) {
      const Pos& q = pos_[static_cast<std::size_t>(j)];
      if (j != index && PointDistance(self.x, self.y, q.x, q.y) < attach) out.push_back(j);
    }
    return;
  }
  const std::int64_t limit = AttachLimit(attach);
  std::vector<Span>& spans = Scratch().neighbourSpans;
  Spans(self.x, self.y, limit, spans, true);
  for (const Layer& layer : layers_) {
    ForEachRun(layer, spans, [&](std::int32_t e0, std::int32_t e1) {
      for (std::int32_t e = e0; e < e1; ++e) {
        const auto k = static_cast<std::size_t>(e);
        const std::int64_t dx = layer.x[k] - self.x, dy = layer.y[k] - self.y;
        if (dx * dx + dy * dy <= limit && layer.index[k] != index) out.push_back(layer.index[k]);
      }
    });
  }
  for (const std::int32_t j : outliers_) {
    const Pos& q = pos_[static_cast<std::size_t>(j)];
    if (PointDistance(self.x, self.y, q.x, q.y) < attach) out.push_back(j);
  }
  std::vector<std::uint64_t>& bits = Scratch().bits;  // arrays may be filled side by side
  if (bits.size() < (pos_.size() + 63) / 64) bits.resize((pos_.size() + 63) / 64, 0);
  SortPositions(std::span(out).subspan(from), bits);
}

void BandedIndex::ScanAll(const AgentList& list, const std::vector<Pos>& pos,
                             const std::vector<std::uint8_t>& flags, std::span<const AgentKind> kinds,
                             std::vector<BondingPlan>& plans, ClusterForest* clusters, std::int32_t redAttach) {
  pos_.assign(pos.begin(), pos.end());
  Build(kinds);
  const int n = static_cast<int>(pos.size());
  plans.resize(static_cast<std::size_t>(n));
  // Where every red node runs its check and all share one attach distance,
  // each link between two of them is in both their lists: a red node joins
  // only the entries after its own in the red layer. And an attacher whose
  // reach is at most half theirs links red nodes that all link each other:
  // its first entry joins it to all of them. Both hold for the squared
  // distances of the bands; agents beyond them take a rounded root.
  const bool fewer = clusters && redAttach > 0 && outliers_.empty();
  const std::int64_t quarterRed = AttachLimit(redAttach) / 4;
  // The few entries such a scan joins cost less in one shared forest than in
  // a forest a thread, built and joined again.
  if (clusters) clusters->Reset(static_cast<std::size_t>(n), n >= parallel::kAgentsPerPass, !fewer);
  parallel::ForDynamic(n, 32, n >= parallel::kAgentsPerScan, [&](int i) {
    Agent& a = *list.Get(i);
    const auto si = static_cast<std::size_t>(i);
    std::size_t from = 0, count = std::dynamic_extent;
    if (flags[si]) {
      // Each thread's scratch takes the list's size once.
      if (std::vector<std::int32_t>& reds = Scratch().reds; reds.size() < static_cast<std::size_t>(n) + 8)
        reds.resize(static_cast<std::size_t>(n) + 8);
      const bool isRed = kinds[si] == AgentKind::Red;
      from = static_cast<std::size_t>(ScanOne(a, i, kinds, plans[si], fewer && isRed));
      if (fewer && !isRed && AttachLimit(a.attachDistance) <= quarterRed) count = 1;
    }
    // The rest of the step leaves the links as they are now, still in this
    // thread's cache.
    if (clusters) {
      const std::span<const std::int32_t> links = a.links.Unordered();
      clusters->JoinLinks(i, links.subspan(from, std::min(count, links.size() - from)));
    }
  });
  if (clusters) clusters->Settle();
}

void BandedIndex::Interact(AgentList& agents, const StepCopies& step, std::uint32_t& generator) {
  const int n = agents.Count();
  // Arrays left to the index by the last step must be filled before it takes
  // the new positions, unless this step's scan replaces them.
  parallel::ForDynamic(n, 64, n >= parallel::kAgentsPerPass, [&](int i) {
    if (!step.checked[static_cast<std::size_t>(i)]) agents.Get(i)->neighbours.Materialise();
  });
  ScanAll(agents, step.positions, step.checked, step.kinds, plans_, step.clusters, step.redAttach);
  BondInListOrder(agents, step, plans_, bonding_, generator);
  SettleRedPartners(agents, step.checked, step.kinds, tally_);
}

}  // namespace mp
