// The index's layers sorted anew for a step: a counting sort by bucket that
// every thread shares. Each thread takes a part of the list for the extent
// and the keys, and sends its agents to the stretch of bands they lie in;
// each stretch then counts and places only its own agents. No thread walks
// the whole list, and none tests every agent for its stretch (a test that
// fails at random costs a mispredicted branch per agent).
#include <algorithm>

#include "model/parallel_for.h"
#include "search/banded_index.h"
#include "search/scan_kernels.h"

namespace mp {

namespace {

// Rows of per-stretch counters, one per list part, each on lines of its own.
constexpr std::size_t RowStride(int stretches) { return (static_cast<std::size_t>(stretches) + 15) / 16 * 16; }

}  // namespace

void BandedIndex::Build(std::span<const AgentKind> kinds) {
  const int n = static_cast<int>(pos_.size());
  const bool shared = n >= parallel::kAgentsPerPass;
  const int parts = shared ? parallel::ListParts(n) : 1;
  std::vector<BuildScratch::Extent>& extents = build_.extents;
  extents.resize(static_cast<std::size_t>(parts));  // each part writes its own
  parallel::ForParts(parts, shared, [&](int p) {
    BuildScratch::Extent e;
    for (int i = parallel::PartBegin(n, p, parts); i < parallel::PartEnd(n, p, parts); ++i) {
      const Pos& q = pos_[static_cast<std::size_t>(i)];
      if (!InReach(q, kReach)) {
        ++e.outliers;
        continue;
      }
      e.minX = std::min(e.minX, q.x);
      e.maxX = std::max(e.maxX, q.x);
      e.minY = std::min(e.minY, q.y);
      e.maxY = std::max(e.maxY, q.y);
    }
    extents[static_cast<std::size_t>(p)] = e;
  });
  minX_ = minY_ = INT32_MAX;
  maxX_ = maxY_ = INT32_MIN;
  std::int32_t outliers = 0;
  for (const BuildScratch::Extent& e : extents) {
    minX_ = std::min(minX_, e.minX);
    minY_ = std::min(minY_, e.minY);
    maxX_ = std::max(maxX_, e.maxX);
    maxY_ = std::max(maxY_, e.maxY);
    outliers += e.outliers;
  }
  outliers_.clear();
  if (outliers != 0)  // rare: agents flung far off the plate
    for (int i = 0; i < n; ++i)
      if (!InReach(pos_[static_cast<std::size_t>(i)], kReach)) outliers_.push_back(i);
  if (minX_ > maxX_) minX_ = maxX_ = minY_ = maxY_ = 0;
  // Fewer, taller bands where few agents share one.
  const std::size_t banded = static_cast<std::size_t>(n) - outliers_.size();
  bandShift_ = banded < 3000 ? 6 : banded < 10000 ? 4 : 3;
  cols_ = ((maxX_ - minX_) >> kColShift) + 1;
  bands_ = ((maxY_ - minY_) >> bandShift_) + 1;
  const std::size_t buckets = static_cast<std::size_t>(cols_) * static_cast<std::size_t>(bands_);

  // Each layer ordered by bucket, then list position (what a scan finds in a
  // bucket is taken as a set, so no order within it is needed). A stretch of
  // bands to each thread, which fills its own buckets' entries.
  const int stretches = shared ? parallel::ThreadsFor(bands_) : 1;
  std::vector<std::int32_t>& stretchOf = build_.stretchOfBand;
  stretchOf.resize(static_cast<std::size_t>(bands_));
  for (int s = 0; s < stretches; ++s)
    std::fill(stretchOf.begin() + parallel::PartBegin(bands_, s, stretches),
              stretchOf.begin() + parallel::PartEnd(bands_, s, stretches), s);
  const std::size_t stride = RowStride(stretches);
  std::vector<std::int32_t>& sent = build_.sent;  // part p's agents for stretch s, then where they go
  sent.assign(stride * static_cast<std::size_t>(parts), 0);
  bucket_.resize(static_cast<std::size_t>(n));
  parallel::ForParts(parts, shared, [&](int p) {
    std::int32_t* row = sent.data() + stride * static_cast<std::size_t>(p);
    for (int i = parallel::PartBegin(n, p, parts); i < parallel::PartEnd(n, p, parts); ++i) {
      const auto si = static_cast<std::size_t>(i);
      const Pos& q = pos_[si];
      if (!InReach(q, kReach)) {
        bucket_[si] = -1;
        continue;
      }
      const std::int32_t band = (q.y - minY_) >> bandShift_;
      const std::int32_t layer = kinds[si] == AgentKind::Red ? 0 : 1;
      bucket_[si] = (band * cols_ + ((q.x - minX_) >> kColShift)) * 2 + layer;
      if (stretches > 1) ++row[stretchOf[static_cast<std::size_t>(band)]];
    }
  });
  // Stretch by stretch, part by part: each stretch's agents in list order.
  // A single stretch takes the list as it is.
  std::vector<std::int32_t>& from = build_.stretchBegin;
  std::vector<std::int32_t>& staged = build_.staged;
  auto forEachOf = [&](int s, auto&& take) {
    if (stretches == 1) {
      for (std::int32_t i = 0; i < n; ++i)
        if (const std::int32_t key = bucket_[static_cast<std::size_t>(i)]; key >= 0) take(i, key);
      return;
    }
    for (std::int32_t k = from[static_cast<std::size_t>(s)]; k < from[static_cast<std::size_t>(s) + 1]; ++k) {
      const std::int32_t i = staged[static_cast<std::size_t>(k)];
      take(i, bucket_[static_cast<std::size_t>(i)]);
    }
  };
  if (stretches > 1) {
    from.assign(static_cast<std::size_t>(stretches) + 1, 0);
    std::int32_t at = 0;
    for (int s = 0; s < stretches; ++s) {
      from[static_cast<std::size_t>(s)] = at;
      for (int p = 0; p < parts; ++p) {
        std::int32_t& slot = sent[stride * static_cast<std::size_t>(p) + static_cast<std::size_t>(s)];
        const std::int32_t count = slot;
        slot = at;
        at += count;
      }
    }
    from[static_cast<std::size_t>(stretches)] = at;
    staged.resize(static_cast<std::size_t>(at));
    parallel::ForParts(parts, shared, [&](int p) {
      std::int32_t* row = sent.data() + stride * static_cast<std::size_t>(p);
      for (int i = parallel::PartBegin(n, p, parts); i < parallel::PartEnd(n, p, parts); ++i) {
        if (bucket_[static_cast<std::size_t>(i)] < 0) continue;
        // The band again from the position: a shift, where the key would take a division.
        const auto band = static_cast<std::size_t>((pos_[static_cast<std::size_t>(i)].y - minY_) >> bandShift_);
        staged[static_cast<std::size_t>(row[stretchOf[band]]++)] = i;
      }
    });
  }

  const auto cols = static_cast<std::size_t>(cols_);
  auto bucketsOf = [&](int stretch) {
    return std::pair{static_cast<std::size_t>(parallel::PartBegin(bands_, stretch, stretches)) * cols,
                     static_cast<std::size_t>(parallel::PartEnd(bands_, stretch, stretches)) * cols};
  };
  // Each stretch counts its own buckets; their totals give where each
  // stretch's entries begin.
  for (Layer& layer : layers_) {
    layer.start.resize(buckets + 1);
    layer.start[0] = 0;
  }
  std::vector<std::int32_t>& totals = build_.totals;  // stretch s's entries of layer l at s * 2 + l
  totals.assign(static_cast<std::size_t>(stretches) * 2, 0);
  parallel::ForParts(stretches, shared, [&](int s) {
    const auto [lo, hi] = bucketsOf(s);
    for (Layer& layer : layers_) {
      const auto first = layer.start.begin() + static_cast<std::ptrdiff_t>(lo + 1);
      std::fill(first, first + static_cast<std::ptrdiff_t>(hi - lo), 0);
    }
    forEachOf(s, [&](std::int32_t, std::int32_t key) {
      ++layers_[key & 1].start[static_cast<std::size_t>(key >> 1) + 1];
    });
    for (int l = 0; l < 2; ++l) {
      std::int32_t sum = 0;
      for (std::size_t b = lo; b < hi; ++b) sum += layers_[l].start[b + 1];
      totals[static_cast<std::size_t>(s) * 2 + static_cast<std::size_t>(l)] = sum;
    }
  });
  std::int32_t sizes[2] = {0, 0};
  for (int s = 0; s < stretches; ++s)
    for (int l = 0; l < 2; ++l) {
      std::int32_t& total = totals[static_cast<std::size_t>(s) * 2 + static_cast<std::size_t>(l)];
      const std::int32_t count = total;
      total = sizes[l];  // now where the stretch's entries begin
      sizes[l] += count;
    }
  for (int l = 0; l < 2; ++l) {
    Layer& layer = layers_[l];
    const auto size = static_cast<std::size_t>(sizes[l]);
    layer.x.resize(size + kPad);
    layer.y.resize(size + kPad);
    layer.index.resize(size + kPad);
    // Spare entries at the end, for the counting loop to read past.
    std::fill(layer.x.begin() + static_cast<std::ptrdiff_t>(size), layer.x.end(), 0);
    std::fill(layer.y.begin() + static_cast<std::ptrdiff_t>(size), layer.y.end(), 0);
    std::fill(layer.index.begin() + static_cast<std::ptrdiff_t>(size), layer.index.end(), -1);
    fill_[l].resize(buckets);
  }
  parallel::ForParts(stretches, shared, [&](int s) {
    const auto [lo, hi] = bucketsOf(s);
    for (int l = 0; l < 2; ++l) {
      Layer& layer = layers_[l];
      std::int32_t running = totals[static_cast<std::size_t>(s) * 2 + static_cast<std::size_t>(l)];
      for (std::size_t b = lo; b < hi; ++b) {
        fill_[l][b] = running;
        running += layer.start[b + 1];
        layer.start[b + 1] = running;
      }
    }
    forEachOf(s, [&](std::int32_t i, std::int32_t key) {
      Layer& layer = layers_[key & 1];
      const Pos& q = pos_[static_cast<std::size_t>(i)];
      const auto slot = static_cast<std::size_t>(fill_[key & 1][static_cast<std::size_t>(key >> 1)]++);
      layer.x[slot] = q.x;
      layer.y[slot] = q.y;
      layer.index[slot] = i;
    });
  });
}

}  // namespace mp
