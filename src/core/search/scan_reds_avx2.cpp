// FindReds eight lanes at a time with AVX2 (x86-64), chosen at run time
// where the processor has it. Everything in this file after the target
// line is built for AVX2 and reached only through FindRedsAvx2.
#include "search/scan_kernels.h"

#ifdef MP_AVX2_REDS
#include <immintrin.h>

namespace mp {

// Asks the processor once: the static keeps the answer from the first call, so later scans only
// read a flag. It has to stand before the target line below, since it also runs on processors
// without AVX2.
bool HasAvx2() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
}

}  // namespace mp

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "search/scan_reds_lanes.h"

namespace mp {
namespace {

// LanesFirst<8> as the 32-bit lane numbers vpermd takes, aligned to load.
struct CompressTable {
  // One row a mask: for mask 37 (lanes 0, 2 and 5 set) the row is 0, 2, 5, 0, 0, 0, 0, 0. A row is
  // 32 bytes, so with the table aligned to 32 each row meets the aligned load in StorePacked.
  alignas(32) std::int32_t lanes[256][8];
  constexpr CompressTable() : lanes{} {
    constexpr lanes::LanesFirst<8> first;
    for (int mask = 0; mask < 256; ++mask)
      for (int n = 0; n < 8; ++n) lanes[mask][n] = first.lane[mask][n];
  }
};
constexpr CompressTable kCompress;

struct Avx2Lanes {
  static constexpr int kCount = 8;
  using Vec = __m256i;
  static Vec Splat(std::int32_t v) { return _mm256_set1_epi32(v); }
  static Vec Load(const std::int32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static Vec Counting() { return _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7); }
  static Vec Sub(Vec a, Vec b) { return _mm256_sub_epi32(a, b); }
  static Vec Add(Vec a, Vec b) { return _mm256_add_epi32(a, b); }
  static Vec Mul(Vec a, Vec b) { return _mm256_mullo_epi32(a, b); }
  static Vec Min(Vec a, Vec b) { return _mm256_min_epi32(a, b); }
  static Vec Or(Vec a, Vec b) { return _mm256_or_si256(a, b); }
  static Vec Greater(Vec a, Vec b) { return _mm256_cmpgt_epi32(a, b); }
  static Vec Equal(Vec a, Vec b) { return _mm256_cmpeq_epi32(a, b); }
  // The intrinsic negates its first operand, so the two are swapped to give a and not b.
  static Vec AndNot(Vec a, Vec b) { return _mm256_andnot_si256(b, a); }
  static Vec Select(Vec mask, Vec a, Vec b) { return _mm256_blendv_epi8(b, a, mask); }
  static unsigned Mask(Vec v) { return static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(v))); }
  // Writes eight entries whatever the mask. The caller moves on only by the number of lanes set,
  // so the next store covers the leftovers, and the last one needs the spare room in out.
  static void StorePacked(std::int32_t* out, Vec v, unsigned mask) {
    const __m256i order = _mm256_load_si256(reinterpret_cast<const __m256i*>(kCompress.lanes[mask]));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permutevar8x32_epi32(v, order));
  }
  // Folds the lanes in halves: eight to four, then 0x4E swaps the 64-bit halves and 0xB1 the
  // neighbours in each pair, until lane 0 holds the least.
  static std::int32_t Lowest(Vec v) {
    const __m128i half = _mm_min_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    const __m128i quarter = _mm_min_epi32(half, _mm_shuffle_epi32(half, 0x4E));
    return _mm_cvtsi128_si32(_mm_min_epi32(quarter, _mm_shuffle_epi32(quarter, 0xB1)));
  }
};

}  // namespace

void FindRedsAvx2(const ScanView& scan, std::int32_t* out, RedsFound& f) {
  lanes::FindRedsInLanes<Avx2Lanes>(scan, out, f);
}

}  // namespace mp

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif  // MP_AVX2_REDS
