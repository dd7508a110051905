#include "neighbour_index.h"

#include <algorithm>
#include <climits>

#include "agent_list.h"
#include "agenten.h"
#include "numerics.h"

namespace mp {

namespace {

bool InReach(const Pos& p, std::int32_t reach) { return p.X > -reach && p.X < reach && p.Y > -reach && p.Y < reach; }

}  // namespace

void NeighbourIndex::Build() {
  const std::vector<Pos>& pos = pos_;
  const int n = static_cast<int>(pos.size());
  std::int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
  for (const Pos& p : pos) {
    if (!InReach(p, kReach)) continue;
    minX = std::min(minX, p.X);
    maxX = std::max(maxX, p.X);
    minY = std::min(minY, p.Y);
    maxY = std::max(maxY, p.Y);
  }
  if (minX > maxX) minX = maxX = minY = maxY = 0;
  // A few agents to a bucket: fewer empty buckets to walk on a sparse plate.
  shift_ = n < 3000 ? 6 : 5;
  originX_ = minX;
  originY_ = minY;
  cols_ = ((maxX - minX) >> shift_) + 1;
  rows_ = ((maxY - minY) >> shift_) + 1;
  const int buckets = cols_ * rows_;
  bucketOf_.resize(static_cast<std::size_t>(n));
  start_.assign(static_cast<std::size_t>(buckets) + 1, 0);
  outliers_.clear();
  for (int i = 0; i < n; ++i) {
    const Pos& p = pos[static_cast<std::size_t>(i)];
    if (!InReach(p, kReach)) {
      bucketOf_[static_cast<std::size_t>(i)] = -1;
      outliers_.push_back(i);
      continue;
    }
    const int b = ((p.Y - originY_) >> shift_) * cols_ + ((p.X - originX_) >> shift_);
    bucketOf_[static_cast<std::size_t>(i)] = b;
    ++start_[static_cast<std::size_t>(b) + 1];
  }
  for (int b = 0; b < buckets; ++b) start_[static_cast<std::size_t>(b) + 1] += start_[static_cast<std::size_t>(b)];
  const std::size_t bucketed = static_cast<std::size_t>(n) - outliers_.size();
  entryIndex_.resize(bucketed);
  entryX_.resize(bucketed);
  entryY_.resize(bucketed);
  // Filling in index order keeps each bucket sorted by list position.
  std::vector<std::int32_t>& fill = scratchFill_;
  fill.assign(start_.begin(), start_.end() - 1);
  for (int i = 0; i < n; ++i) {
    const std::int32_t b = bucketOf_[static_cast<std::size_t>(i)];
    if (b < 0) continue;
    const auto slot = static_cast<std::size_t>(fill[static_cast<std::size_t>(b)]++);
    entryIndex_[slot] = i;
    entryX_[slot] = pos[static_cast<std::size_t>(i)].X;
    entryY_[slot] = pos[static_cast<std::size_t>(i)].Y;
  }
}

namespace {

// Puts list positions into ascending order. Long lists go through a bitmap of
// all positions, which is linear where a sort is not.
void SortPositions(std::span<std::int32_t> v, std::vector<std::uint64_t>& bits) {
  if (v.size() < 64) {
    std::sort(v.begin(), v.end());
    return;
  }
  std::int32_t lo = INT32_MAX, hi = INT32_MIN;
  for (const std::int32_t j : v) {
    bits[static_cast<std::size_t>(j) >> 6] |= std::uint64_t{1} << (j & 63);
    lo = std::min(lo, j);
    hi = std::max(hi, j);
  }
  std::size_t out = 0;
  for (std::size_t w = static_cast<std::size_t>(lo) >> 6; w <= static_cast<std::size_t>(hi) >> 6; ++w) {
    std::uint64_t word = bits[w];
    bits[w] = 0;
    while (word) {
      v[out++] = static_cast<std::int32_t>((w << 6) + static_cast<std::size_t>(__builtin_ctzll(word)));
      word &= word - 1;
    }
  }
}

}  // namespace

// The nearest other agent below 1000, lowest position on ties.
struct NeighbourIndex::Nearest {
  std::int32_t d = 999, index = INT32_MAX;
  std::int64_t d2 = 999 * 1000;  // a rounded distance is at most d exactly when d2 <= d * (d + 1)
  void Consider(std::int32_t j, std::int32_t dist) {
    if (dist < d || (dist == d && j < index)) {
      d = dist;
      index = j;
      d2 = static_cast<std::int64_t>(dist) * (dist + 1);
    }
  }
  bool Found() const { return index != INT32_MAX; }
};

template <typename Found>
void NeighbourIndex::Walk(std::int32_t index, std::int32_t attach, Nearest* nearest, Found&& found) const {
  const Pos self = pos_[static_cast<std::size_t>(index)];
  const std::int32_t b = bucketOf_[static_cast<std::size_t>(index)];
  if (b < 0) {  // too far out for the buckets: every other agent, as the all-pairs scan does
    const int n = static_cast<int>(pos_.size());
    for (int j = 0; j < n; ++j) {
      if (j == index) continue;
      const Pos& q = pos_[static_cast<std::size_t>(j)];
      const std::int32_t d = PointDistance(self.X, self.Y, q.X, q.Y);
      if (d < attach) found(j);
      if (nearest) nearest->Consider(j, d);
    }
    return;
  }
  const std::int32_t ax = self.X, ay = self.Y;
  // A rounded distance is below attach exactly when d2 <= attach * (attach - 1).
  const std::int64_t attach2 = attach > 0 ? static_cast<std::int64_t>(attach) * (attach - 1) : -1;
  auto bestD = [&] { return nearest ? nearest->d : -1; };
  auto limit = [&] { return nearest ? std::max(attach2, nearest->d2) : attach2; };

  const int bx = b % cols_, by = b / cols_;
  const int maxRing = std::max({bx, cols_ - 1 - bx, by, rows_ - 1 - by});
  for (int r = 0; r <= maxRing; ++r) {
    // Every point of ring r is at least this far away, rounded or not.
    const std::int64_t lower = r == 0 ? 0 : (static_cast<std::int64_t>(r - 1) << shift_) + 1;
    if (lower > std::max<std::int64_t>(attach - 1, bestD())) break;
    const int y0 = std::max(by - r, 0), y1 = std::min(by + r, rows_ - 1);
    for (int y = y0; y <= y1; ++y) {
      const bool edgeRow = y == by - r || y == by + r;
      const std::int64_t top = originY_ + (static_cast<std::int64_t>(y) << shift_);
      const std::int64_t gapY = std::max<std::int64_t>({0, top - ay, ay - (top + (1 << shift_) - 1)});
      // Edge rows of the ring take every column, the others only its two sides.
      const int xFirst = edgeRow ? std::max(bx - r, 0) : bx - r;
      const int xLast = edgeRow ? std::min(bx + r, cols_ - 1) : bx + r;
      const int step = edgeRow || r == 0 ? 1 : 2 * r;
      for (int x = xFirst; x <= xLast; x += step) {
        if (x < 0 || x >= cols_) continue;
        // Skip a bucket that lies wholly beyond everything still wanted.
        const std::int64_t left = originX_ + (static_cast<std::int64_t>(x) << shift_);
        const std::int64_t gapX = std::max<std::int64_t>({0, left - ax, ax - (left + (1 << shift_) - 1)});
        if (gapX * gapX + gapY * gapY > limit()) continue;
        const int bucket = y * cols_ + x;
        const std::int32_t e1 = start_[static_cast<std::size_t>(bucket) + 1];
        const std::int32_t e0 = start_[static_cast<std::size_t>(bucket)];
        // Bucketed points lie within 2^13 of each other, so squared distances
        // fit 32 bits; computed apart, the compiler can do them in bulk.
        const std::int32_t* xs = entryX_.data() + e0;
        const std::int32_t* ys = entryY_.data() + e0;
        const std::int32_t count = e1 - e0;
        std::int32_t d2s[kBulk];
        for (std::int32_t from = 0; from < count; from += kBulk) {
          const std::int32_t m = std::min(kBulk, count - from);
          for (std::int32_t k = 0; k < m; ++k) {
            const std::int32_t dx = xs[from + k] - ax, dy = ys[from + k] - ay;
            d2s[k] = dx * dx + dy * dy;
          }
          const std::int64_t lim = limit();
          for (std::int32_t k = 0; k < m; ++k) {
            const std::int64_t d2 = d2s[k];
            if (d2 > lim) continue;
            const std::int32_t j = entryIndex_[static_cast<std::size_t>(e0 + from + k)];
            if (j == index) continue;
            if (d2 <= attach2) found(j);
            if (nearest && d2 <= nearest->d2) nearest->Consider(j, RoundedSqrt(d2));
          }
        }
      }
    }
  }
  for (const std::int32_t j : outliers_) {
    const Pos& q = pos_[static_cast<std::size_t>(j)];
    const std::int32_t d = PointDistance(ax, ay, q.X, q.Y);
    if (d < attach) found(j);
    if (nearest) nearest->Consider(j, d);
  }
}

namespace {

// Per-thread lists of one scan.
struct ScanScratch {
  std::vector<std::uint64_t> bits;
  std::vector<std::int32_t> reds, early;
};

thread_local ScanScratch tScratch;

}  // namespace

void NeighbourIndex::ScanOne(TAgent& a, std::int32_t index, std::span<const std::int32_t> kinds, ScanPlan& plan) const {
  ScanScratch& s = tScratch;
  a.Links.clear();
  a.NearestDist = 1000;
  const int n = static_cast<int>(pos_.size());
  if (n >= 2) {  // the last agent examined is the one with the highest other position
    const Pos& self = pos_[static_cast<std::size_t>(index)];
    const Pos& last = pos_[static_cast<std::size_t>(index == n - 1 ? n - 2 : n - 1)];
    a.CurDist = PointDistance(self.X, self.Y, last.X, last.Y);
  }
  Nearest nearest;
  std::int32_t count = 0, firstRed = INT32_MAX;
  s.reds.clear();
  s.early.clear();
  // Non-red neighbours matter only ahead of the first red one: each kicks.
  Walk(index, a.AttachDist, &nearest, [&](std::int32_t j) {
    ++count;
    if (kinds[static_cast<std::size_t>(j)] == kRed) {
      s.reds.push_back(j);
      firstRed = std::min(firstRed, j);
    } else if (j < firstRed) {
      s.early.push_back(j);
    }
  });
  if (s.reds.empty()) {
    plan.Kicks = count;
  } else {
    plan.Kicks = static_cast<std::int32_t>(
        std::count_if(s.early.begin(), s.early.end(), [&](std::int32_t j) { return j < firstRed; }));
    SortPositions(s.reds, s.bits);
    ReserveFor(a.Links, s.reds.size());
    a.Links.assign(s.reds.begin(), s.reds.end());
  }
  // An attacher follows its nearest agent if that is red, else its first red neighbour.
  plan.Leader = nearest.Found() && kinds[static_cast<std::size_t>(nearest.index)] == kRed ? nearest.index : firstRed;
  a.Neighbours.Defer(this, index, a.AttachDist, count, nearest.Found() ? nearest.index : -1);
  if (nearest.Found()) a.NearestDist = nearest.d;
}

void NeighbourIndex::FillNeighbours(std::int32_t index, std::int32_t attach, std::vector<std::int32_t>& out) const {
  const std::size_t from = out.size();
  Walk(index, attach, nullptr, [&](std::int32_t j) { out.push_back(j); });
  fillBits_.resize((pos_.size() + 63) / 64, 0);
  SortPositions(std::span(out).subspan(from), fillBits_);
}

void NeighbourIndex::ScanAll(const TAgentList& list, const std::vector<Pos>& pos,
                             const std::vector<std::uint8_t>& flags, std::span<const std::int32_t> kinds,
                             std::vector<ScanPlan>& plans) {
  pos_.assign(pos.begin(), pos.end());
  Build();
  const int n = static_cast<int>(pos.size());
  plans.resize(static_cast<std::size_t>(n));
  const std::size_t words = (static_cast<std::size_t>(n) + 63) / 64;
#pragma omp parallel if (n >= 500)
  {
    // Each thread orders its lists through a bitmap of its own.
    if (tScratch.bits.size() < words) tScratch.bits.resize(words, 0);
#pragma omp for schedule(dynamic, 32)
    for (int i = 0; i < n; ++i) {
      if (flags[static_cast<std::size_t>(i)])
        ScanOne(*list.Get(i), i, kinds, plans[static_cast<std::size_t>(i)]);
    }
  }
}

}  // namespace mp
