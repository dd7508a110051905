// The scan's inner loops against a plain reading of what they count, on
// random runs with every length of tail, self among the entries and
// distances right at the limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <vector>

#include "search/scan_kernels.h"

namespace mp {
namespace {

// Parallel arrays: position k in all three describes one entry.
struct Layer {
  std::vector<std::int32_t> x, y, index;
};

// A layer of entries around (0, 0), with spare entries at the end, and runs
// over it of lengths 0 .. 19.
Layer RandomLayer(std::mt19937& rng, std::vector<EntryRun>& runs) {
  Layer layer;
  std::uniform_int_distribution<int> coord(-12, 12), length(0, 19);
  int e = 0;
  runs.clear();
  for (int r = 0; r < 6; ++r) {
    const int m = length(rng);
    // Runs are half-open, and a length of 0 gives an empty run.
    runs.push_back({e, e + m});
    // Gap entries get ordinary random values below, so a kernel that strays outside its run can
    // change the results.
    e += m + length(rng) % 3;  // gaps between runs, as between bands
  }
  for (int k = 0; k < e; ++k) {
    layer.x.push_back(coord(rng));
    layer.y.push_back(coord(rng));
    layer.index.push_back(static_cast<std::int32_t>(rng() % 40));
  }
  // The spare entries lie at (0, 0), at most 8 in squared distance from the agent, with index -1,
  // so one taken for a real entry would often pass the limit and show.
  layer.x.resize(static_cast<std::size_t>(e) + kPad, 0);
  layer.y.resize(static_cast<std::size_t>(e) + kPad, 0);
  layer.index.resize(static_cast<std::size_t>(e) + kPad, -1);
  return layer;
}

TEST(ScanKernels, FindAndCountAgreeWithAPlainReading) {
  std::mt19937 rng(7);
  for (int trial = 0; trial < 3000; ++trial) {
    std::vector<EntryRun> runs;
    const Layer layer = RandomLayer(rng, runs);
    const std::int32_t ax = static_cast<std::int32_t>(rng() % 5) - 2, ay = static_cast<std::int32_t>(rng() % 5) - 2;
    // Self is drawn from the same 0 to 39 as the indices, which may repeat, so a run can hold self
    // several times or not at all.
    const std::int32_t limit = static_cast<std::int32_t>(rng() % 120), self = static_cast<std::int32_t>(rng() % 40);
    const std::int32_t firstRed = static_cast<std::int32_t>(rng() % 45);

    std::vector<std::int32_t> expected;
    RedsFound want;
    RunCounts wantCounts;
    std::int32_t wantLeast = INT32_MAX;
    for (const EntryRun& run : runs)
      for (std::int32_t e = run.e0; e < run.e1; ++e) {
        const auto k = static_cast<std::size_t>(e);
        const std::int32_t dx = layer.x[k] - ax, dy = layer.y[k] - ay, d2 = dx * dx + dy * dy;
        const std::int32_t j = layer.index[k];
        // Taken before the limit is applied, as LeastRuns ignores it; with nothing but self in the
        // runs it stays INT32_MAX.
        if (j != self) wantLeast = std::min(wantLeast, d2);
        // The limit itself counts as inside: an offset of (3, 4) has d2 = 25 and passes a limit of
        // 25, but not 24.
        if (j == self || d2 > limit) continue;
        expected.push_back(j);
        want.minD2 = std::min(want.minD2, d2);
        // The lowest index found, not the first one met in the scan.
        want.first = std::min(want.first, j);
        ++wantCounts.inside;
        wantCounts.early += j < firstRed;
        wantCounts.minD2 = std::min(wantCounts.minD2, d2);
      }
    want.count = static_cast<std::int32_t>(expected.size());

    const ScanView scan{layer.x.data(), layer.y.data(), layer.index.data(), runs, ax, ay, self, limit};
    auto check = [&](auto find, const char* way) {
      // Only the first got.count places are compared, in scan order; what a kernel leaves beyond
      // them is not checked.
      std::vector<std::int32_t> out(layer.x.size() + 8, -7);
      RedsFound got;
      find(scan, out.data(), got);
      // The count must hold before it is used to slice out; a failure here leaves only this
      // lambda, and the other kernels are still checked.
      ASSERT_EQ(got.count, want.count) << way << " trial " << trial;
      EXPECT_EQ(got.minD2, want.minD2) << way << " trial " << trial;
      EXPECT_EQ(got.first, want.first) << way << " trial " << trial;
      EXPECT_EQ(std::vector<std::int32_t>(out.begin(), out.begin() + got.count), expected) << way << " trial " << trial;
    };
    check(FindRedsPlain, "plain");
    check(FindReds, "dispatched");
#ifdef MP_AVX2_REDS
    // Run only where the processor has AVX2, since its instructions would fault elsewhere.
    if (HasAvx2()) check(FindRedsAvx2, "avx2");
#endif

    RunCounts got;
    CountRuns(scan, firstRed, got);
    EXPECT_EQ(got.inside, wantCounts.inside) << trial;
    EXPECT_EQ(got.early, wantCounts.early) << trial;
    EXPECT_EQ(got.minD2, wantCounts.minD2) << trial;
    EXPECT_EQ(LeastRuns(scan), wantLeast) << trial;
  }
}

}  // namespace
}  // namespace mp
