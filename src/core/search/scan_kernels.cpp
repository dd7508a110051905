/*
 * Tests the entries of many runs against one point by squared distance, and counts, minimises or
 * collects them. CountRuns and LeastRuns give numbers only; FindReds also writes the list
 * positions of the neighbours, through the variant that the build and the processor allow. The
 * vector loops share one pattern: load a full chunk, mask off lanes past the run's end, the agent
 * itself and whatever lies beyond the limit, then fold the rest into per-lane totals that are
 * reduced to one number after the last run. The arrays must therefore be readable past each run's
 * end.
 */
#include "search/scan_kernels.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

#ifdef MP_AVX2_REDS
#include <immintrin.h>
#endif
#ifdef MP_WASM_REDS
#include <wasm_simd128.h>
#endif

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

// Adds to c and does not reset it: the counts grow and minD2 only falls, so several calls may
// share one c. Squared distances are 32-bit, so the coordinates must be small: with |x| and |y|
// below 4096 for both points a difference is at most 8190, and the sum of squares at most
// 134152200, well under 2^30.
MP_VECTOR_CLONES void CountRuns(const std::int32_t* xs, const std::int32_t* ys, const std::int32_t* index,
                                const EntryRun* runs, std::size_t count, std::int32_t ax, std::int32_t ay, std::int32_t limit,
                                std::int32_t self, std::int32_t firstRed, RunCounts& c) {
  const Lanes out = Lanes{} + (1 << 30);
  Lanes lane{};
  for (int l = 0; l < kLanes; ++l) lane[l] = l;
  Lanes inside{}, early{}, minD2 = out;
  for (std::size_t r = 0; r < count; ++r) {
    const std::int32_t e1 = runs[r].e1;
    for (std::int32_t k = runs[r].e0; k < e1; k += kLanes) {
      Lanes x, y, j;
      std::memcpy(&x, xs + k, sizeof x);
      std::memcpy(&y, ys + k, sizeof y);
      std::memcpy(&j, index + k, sizeof j);
      const Lanes dx = x - ax, dy = y - ay, d2 = dx * dx + dy * dy;
      // With 11 entries from e0 = 0, the chunk at k = 8 has e1 - k = 3, so lanes 0 to 2 count and
      // the rest are padding or another run's entries.
      const Lanes in = (lane < e1 - k) & (j != self) & (d2 <= limit);  // lanes are -1 where true
      // A true lane is -1, so subtracting the mask adds one.
      inside -= in;
      early -= in & (j < firstRed);
      // Lanes that failed take 2^30, which can never win the minimum against a real neighbour.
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
  // A least of 2^30 means that no lane passed. It is below the INT32_MAX that c.minD2 starts from,
  // so without the second test an empty scan would report it as a distance.
  if (least < c.minD2 && least < (1 << 30)) c.minD2 = least;
}

// Has no limit, unlike the other kernels. Self is told by list position and not by distance, so
// another agent on the very same point rightly gives 0.
std::int32_t LeastRuns(const std::int32_t* xs, const std::int32_t* ys, const std::int32_t* index, const EntryRun* runs,
                       std::size_t count, std::int32_t ax, std::int32_t ay, std::int32_t self) {
  std::int32_t least = INT32_MAX;
  for (std::size_t r = 0; r < count; ++r)
    for (std::int32_t e = runs[r].e0; e < runs[r].e1; ++e) {
      const std::int32_t dx = xs[e] - ax, dy = ys[e] - ay;
      if (index[e] != self) least = std::min(least, dx * dx + dy * dy);
    }
  return least;
}

// Stores without a branch: each entry is written to out[found], but found moves on only if the
// entry passed, so the next one overwrites a failed one. For positions 5, 9, 12 with 9 too far,
// slot 1 holds 9 and then 12, and found ends at 2. The last failed entry may stay behind at
// out[found], past the count.
void FindRedsPlain(const std::int32_t* xs, const std::int32_t* ys, const std::int32_t* index, const EntryRun* runs,
                   std::size_t count, std::int32_t ax, std::int32_t ay, std::int32_t limit, std::int32_t self,
                   std::int32_t* out, RedsFound& f) {
  std::int32_t found = 0, least = INT32_MAX, first = INT32_MAX;
  for (std::size_t r = 0; r < count; ++r) {
    for (std::int32_t e = runs[r].e0; e < runs[r].e1; ++e) {
      const std::int32_t dx = xs[e] - ax, dy = ys[e] - ay, d2 = dx * dx + dy * dy;
      const std::int32_t in = (d2 <= limit) & (index[e] != self);
      out[found] = index[e];
      found += in;
      least = in && d2 < least ? d2 : least;
      // Entries come in run order, not list order, so the lowest position is not simply the first
      // one found.
      first = in && index[e] < first ? index[e] : first;
    }
  }
  // Replaces f as a whole, where CountRuns adds to its result.
  f = {found, least, first};
}

#ifdef MP_AVX2_REDS
// The processor is asked once; the static's initialisation is thread-safe, so scans running side
// by side may call this.
bool HasAvx2() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
}

namespace {

// For each mask of eight lanes, the lanes set, moved to the front.
struct CompressTable {
  // Mask 36 (lanes 2 and 5) gives the row 2, 5, 0, 0, 0, 0, 0, 0; the zeros are filler that lands
  // past the count. The alignment is required by the aligned load that reads a row.
  alignas(32) std::int32_t lanes[256][8];
  CompressTable() {
    for (int mask = 0; mask < 256; ++mask) {
      int n = 0;
      for (int l = 0; l < 8; ++l)
        if (mask & (1 << l)) lanes[mask][n++] = l;
      while (n < 8) lanes[mask][n++] = 0;
    }
  }
};

}  // namespace

// The target attribute lets this one function use AVX2 in a build that does not assume it, so
// HasAvx2 must be true before it is called. Neighbours come out in the same order as from
// FindRedsPlain, since packing keeps the lanes' order.
__attribute__((target("avx2"))) void FindRedsAvx2(const std::int32_t* xs, const std::int32_t* ys,
                                                  const std::int32_t* index, const EntryRun* runs, std::size_t count,
                                                  std::int32_t ax, std::int32_t ay, std::int32_t limit,
                                                  std::int32_t self, std::int32_t* out, RedsFound& f) {
  static const CompressTable table;
  const __m256i vax = _mm256_set1_epi32(ax), vay = _mm256_set1_epi32(ay), vlimit = _mm256_set1_epi32(limit);
  const __m256i vself = _mm256_set1_epi32(self), big = _mm256_set1_epi32(INT32_MAX);
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  __m256i least = big, first = big;
  std::int32_t found = 0;
  for (std::size_t r = 0; r < count; ++r) {
    const std::int32_t e1 = runs[r].e1;
    for (std::int32_t k = runs[r].e0; k < e1; k += 8) {
      const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(xs + k));
      const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ys + k));
      const __m256i j = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(index + k));
      const __m256i dx = _mm256_sub_epi32(x, vax), dy = _mm256_sub_epi32(y, vay);
      const __m256i d2 = _mm256_add_epi32(_mm256_mullo_epi32(dx, dx), _mm256_mullo_epi32(dy, dy));
      const __m256i valid = _mm256_cmpgt_epi32(_mm256_set1_epi32(e1 - k), lane);
      const __m256i fail = _mm256_or_si256(_mm256_cmpgt_epi32(d2, vlimit), _mm256_cmpeq_epi32(j, vself));
      // The first operand is the one negated: valid and not fail.
      const __m256i in = _mm256_andnot_si256(fail, valid);
      least = _mm256_min_epi32(least, _mm256_blendv_epi8(big, d2, in));
      first = _mm256_min_epi32(first, _mm256_blendv_epi8(big, j, in));
      const int mask = _mm256_movemask_ps(_mm256_castsi256_ps(in));
      const __m256i order = _mm256_load_si256(reinterpret_cast<const __m256i*>(table.lanes[mask]));
      // Writes all eight lanes whatever the mask, then moves on by the number set, so the next
      // store covers the filler. This is why out needs eight entries to spare.
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + found), _mm256_permutevar8x32_epi32(j, order));
      found += std::popcount(static_cast<unsigned>(mask));
    }
  }
  alignas(32) std::int32_t l[8], fs[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(l), least);
  _mm256_store_si256(reinterpret_cast<__m256i*>(fs), first);
  f = {found, *std::min_element(l, l + 8), *std::min_element(fs, fs + 8)};
}
#endif

#ifdef MP_WASM_REDS
namespace {

// For each mask of four lanes, the bytes of the lanes set, moved to the front.
struct ShuffleTable {
  // Mask 10 (lanes 1 and 3) gives bytes 4 to 7, then 12 to 15, then lane 0's bytes twice as
  // filler.
  alignas(16) std::uint8_t bytes[16][16];
  ShuffleTable() {
    for (int mask = 0; mask < 16; ++mask) {
      int n = 0;
      for (int l = 0; l < 4; ++l)
        if (mask & (1 << l)) {
          for (int b = 0; b < 4; ++b) bytes[mask][4 * n + b] = static_cast<std::uint8_t>(4 * l + b);
          ++n;
        }
      for (; n < 4; ++n)
        for (int b = 0; b < 4; ++b) bytes[mask][4 * n + b] = static_cast<std::uint8_t>(b);
    }
  }
};

}  // namespace

void FindRedsWasm(const std::int32_t* xs, const std::int32_t* ys, const std::int32_t* index, const EntryRun* runs,
                  std::size_t count, std::int32_t ax, std::int32_t ay, std::int32_t limit, std::int32_t self,
                  std::int32_t* out, RedsFound& f) {
  static const ShuffleTable table;
  const v128_t vax = wasm_i32x4_splat(ax), vay = wasm_i32x4_splat(ay), vlimit = wasm_i32x4_splat(limit);
  const v128_t vself = wasm_i32x4_splat(self), big = wasm_i32x4_splat(INT32_MAX);
  const v128_t lane = wasm_i32x4_make(0, 1, 2, 3);
  v128_t least = big, first = big;
  std::int32_t found = 0;
  for (std::size_t r = 0; r < count; ++r) {
    const std::int32_t e1 = runs[r].e1;
    for (std::int32_t k = runs[r].e0; k < e1; k += 4) {
      const v128_t x = wasm_v128_load(xs + k), y = wasm_v128_load(ys + k), j = wasm_v128_load(index + k);
      const v128_t dx = wasm_i32x4_sub(x, vax), dy = wasm_i32x4_sub(y, vay);
      const v128_t d2 = wasm_i32x4_add(wasm_i32x4_mul(dx, dx), wasm_i32x4_mul(dy, dy));
      const v128_t valid = wasm_i32x4_gt(wasm_i32x4_splat(e1 - k), lane);
      const v128_t fail = wasm_v128_or(wasm_i32x4_gt(d2, vlimit), wasm_i32x4_eq(j, vself));
      // Here the second operand is the one negated, the reverse of the AVX2 intrinsic.
      const v128_t in = wasm_v128_andnot(valid, fail);
      least = wasm_i32x4_min(least, wasm_v128_bitselect(d2, big, in));
      first = wasm_i32x4_min(first, wasm_v128_bitselect(j, big, in));
      const auto mask = static_cast<unsigned>(wasm_i32x4_bitmask(in));
      // A swizzle takes its order from a vector at run time, where a shuffle needs constants. The
      // store writes four lanes whatever the mask.
      wasm_v128_store(out + found, wasm_i8x16_swizzle(j, wasm_v128_load(table.bytes[mask])));
      found += std::popcount(mask);
    }
  }
  const auto lowest = [](v128_t v) {
    return std::min({wasm_i32x4_extract_lane(v, 0), wasm_i32x4_extract_lane(v, 1), wasm_i32x4_extract_lane(v, 2),
                     wasm_i32x4_extract_lane(v, 3)});
  };
  f = {found, lowest(least), lowest(first)};
}
#endif

// The variants agree in f and in the order of out, so the choice changes speed only.
void FindReds(const std::int32_t* xs, const std::int32_t* ys, const std::int32_t* index, const EntryRun* runs,
              std::size_t count, std::int32_t ax, std::int32_t ay, std::int32_t limit, std::int32_t self,
              std::int32_t* out, RedsFound& f) {
#ifdef MP_WASM_REDS
  return FindRedsWasm(xs, ys, index, runs, count, ax, ay, limit, self, out, f);
#endif
#ifdef MP_AVX2_REDS
  if (HasAvx2()) return FindRedsAvx2(xs, ys, index, runs, count, ax, ay, limit, self, out, f);
#endif
  FindRedsPlain(xs, ys, index, runs, count, ax, ay, limit, self, out, f);
}

}  // namespace mp
