#include "search/scan_kernels.h"

#include <algorithm>
#include <cstring>

namespace mp {

// The counting loop is most of a dense scan; wider vectors pay where the
// processor has them.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define MP_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define MP_VECTOR_CLONES
#endif

// Eight lanes at a time (four where the vectors are that wide, as in
// WebAssembly): a run's last chunk reads past its end and masks the extra
// lanes off, so short runs need no scalar tail. Out-of-range lanes get 2^30,
// above every banded squared distance, without a branch.
#ifdef __wasm_simd128__
constexpr int kLanes = 4;
#else
// Must not exceed kPad: a chunk that starts on a run's last entry reads kLanes - 1 entries beyond
// it, 7 here.
constexpr int kLanes = 8;
#endif
using Lanes = std::int32_t __attribute__((vector_size(4 * kLanes)));

MP_VECTOR_CLONES void CountRuns(const ScanView& scan, std::int32_t firstRed, RunCounts& c) {
  const std::int32_t *xs = scan.xs, *ys = scan.ys, *index = scan.index;
  const std::int32_t ax = scan.ax, ay = scan.ay, limit = scan.limit, self = scan.self;
  const Lanes out = Lanes{} + (1 << 30);
  Lanes lane{};
  for (int l = 0; l < kLanes; ++l) lane[l] = l;
  Lanes inside{}, early{}, minD2 = out;
  for (const EntryRun& run : scan.runs) {
    const std::int32_t e1 = run.e1;
    for (std::int32_t k = run.e0; k < e1; k += kLanes) {
      Lanes x, y, j;
      std::memcpy(&x, xs + k, sizeof x);
      std::memcpy(&y, ys + k, sizeof y);
      std::memcpy(&j, index + k, sizeof j);
      const Lanes dx = x - ax, dy = y - ay, d2 = dx * dx + dy * dy;
      const Lanes in = (lane < e1 - k) & (j != self) & (d2 <= limit);  // lanes are -1 where true
      inside -= in;
      early -= in & (j < firstRed);
      const Lanes candidate = in ? d2 : out;
      minD2 = minD2 < candidate ? minD2 : candidate;
    }
  }
  std::int32_t least = 1 << 30;
  for (int l = 0; l < kLanes; ++l) {
    c.inside += inside[l];
    c.early += early[l];
    least = std::min(least, minD2[l]);
  }
  if (least < c.minD2 && least < (1 << 30)) c.minD2 = least;
}

std::int32_t LeastRuns(const ScanView& scan) {
  std::int32_t least = INT32_MAX;
  for (const EntryRun& run : scan.runs)
    for (std::int32_t e = run.e0; e < run.e1; ++e) {
      const std::int32_t dx = scan.xs[e] - scan.ax, dy = scan.ys[e] - scan.ay;
      if (scan.index[e] != scan.self) least = std::min(least, dx * dx + dy * dy);
    }
  return least;
}

void FindReds(const ScanView& scan, std::int32_t* out, RedsFound& f) {
#ifdef MP_WASM_REDS
  return FindRedsWasm(scan, out, f);
#endif
#ifdef MP_AVX2_REDS
  if (HasAvx2()) return FindRedsAvx2(scan, out, f);
#endif
  FindRedsPlain(scan, out, f);
}

}  // namespace mp
