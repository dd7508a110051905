#include "neighbour_index.h"

#include <algorithm>
#include <climits>

#include "agent_list.h"

namespace mp {

namespace {

bool InReach(const Pos& p, std::int32_t reach) { return p.X > -reach && p.X < reach && p.Y > -reach && p.Y < reach; }

}  // namespace

void NeighbourIndex::Build(const std::vector<Pos>& pos) {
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
  originX_ = minX;
  originY_ = minY;
  cols_ = ((maxX - minX) >> kShift) + 1;
  rows_ = ((maxY - minY) >> kShift) + 1;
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
    const int b = ((p.Y - originY_) >> kShift) * cols_ + ((p.X - originX_) >> kShift);
    bucketOf_[static_cast<std::size_t>(i)] = b;
    ++start_[static_cast<std::size_t>(b) + 1];
  }
  for (int b = 0; b < buckets; ++b) start_[static_cast<std::size_t>(b) + 1] += start_[static_cast<std::size_t>(b)];
  const std::size_t bucketed = static_cast<std::size_t>(n) - outliers_.size();
  entryIndex_.resize(bucketed);
  entryPos_.resize(bucketed);
  // Filling in index order keeps each bucket sorted by list position.
  std::vector<std::int32_t>& fill = scratchFill_;
  fill.assign(start_.begin(), start_.end() - 1);
  for (int i = 0; i < n; ++i) {
    const std::int32_t b = bucketOf_[static_cast<std::size_t>(i)];
    if (b < 0) continue;
    const auto slot = static_cast<std::size_t>(fill[static_cast<std::size_t>(b)]++);
    entryIndex_[slot] = i;
    entryPos_[slot] = pos[static_cast<std::size_t>(i)];
  }
}

void NeighbourIndex::Scan(TAgent& a, std::int32_t index, const TAgentList& list, const std::vector<Pos>& pos) const {
  const std::int32_t b = bucketOf_[static_cast<std::size_t>(index)];
  if (b < 0) {
    a.ScanNeighbours(list, index);
    return;
  }
  a.BeginScan();
  const int n = static_cast<int>(pos.size());
  if (n < 2) return;
  const Pos& last = pos[static_cast<std::size_t>(index == n - 1 ? n - 2 : n - 1)];
  a.CurDist = a.DistanceTo(last.X, last.Y);

  const std::int32_t attach = a.AttachDist;
  // Rounded distance d is below attach exactly when d2 <= attach * (attach - 1).
  const std::int64_t attach2 = attach > 0 ? static_cast<std::int64_t>(attach) * (attach - 1) : -1;
  std::int32_t bestD = 1000, bestIdx = INT32_MAX;
  auto consider = [&](std::int32_t j, std::int32_t d) {
    if (d < 1000 && (d < bestD || (d == bestD && j < bestIdx))) {
      bestD = d;
      bestIdx = j;
    }
  };

  const int bx = b % cols_, by = b / cols_;
  const int maxRing = std::max({bx, cols_ - 1 - bx, by, rows_ - 1 - by});
  for (int r = 0; r <= maxRing; ++r) {
    // Every point of ring r is at least this far away, rounded or not.
    const std::int64_t lower = r == 0 ? 0 : (static_cast<std::int64_t>(r - 1) << kShift) + 1;
    const std::int64_t needed = std::max<std::int64_t>(attach - 1, bestIdx != INT32_MAX ? bestD : 999);
    if (lower > needed) break;
    const int y0 = std::max(by - r, 0), y1 = std::min(by + r, rows_ - 1);
    for (int y = y0; y <= y1; ++y) {
      const bool edgeRow = y == by - r || y == by + r;
      const int step = edgeRow ? 1 : 2 * r;
      for (int x = bx - r; x <= bx + r; x += std::max(step, 1)) {
        if (x < 0 || x >= cols_) continue;
        const int bucket = y * cols_ + x;
        const std::int32_t e1 = start_[static_cast<std::size_t>(bucket) + 1];
        for (std::int32_t e = start_[static_cast<std::size_t>(bucket)]; e < e1; ++e) {
          const std::int32_t j = entryIndex_[static_cast<std::size_t>(e)];
          if (j == index) continue;
          const Pos& q = entryPos_[static_cast<std::size_t>(e)];
          const std::int64_t dx = q.X - a.X, dy = q.Y - a.Y;
          const std::int64_t d2 = dx * dx + dy * dy;
          if (d2 <= attach2) a.Neighbours.push_back(j);
          if (d2 <= static_cast<std::int64_t>(bestD) * (bestD + 1)) consider(j, RoundedSqrt(d2));
        }
      }
    }
  }
  for (const std::int32_t j : outliers_) {
    const Pos& q = pos[static_cast<std::size_t>(j)];
    const std::int32_t d = a.DistanceTo(q.X, q.Y);
    if (d < attach) a.Neighbours.push_back(j);
    consider(j, d);
  }
  std::sort(a.Neighbours.begin() + 1, a.Neighbours.end());
  if (bestIdx != INT32_MAX) {
    a.NearestDist = bestD;
    a.Neighbours[0] = bestIdx;
  }
}

void NeighbourIndex::ScanAll(const TAgentList& list, const std::vector<Pos>& pos,
                             const std::vector<std::uint8_t>& flags) {
  Build(pos);
  const int n = static_cast<int>(pos.size());
#pragma omp parallel for schedule(dynamic, 64) if (n >= 2000)
  for (int i = 0; i < n; ++i) {
    if (flags[static_cast<std::size_t>(i)]) Scan(*list.Get(i), i, list, pos);
  }
}

}  // namespace mp
