// FindReds four lanes at a time with WebAssembly's vectors (SIMD128).
#include "search/scan_kernels.h"

#ifdef MP_WASM_REDS
#include <wasm_simd128.h>

#include <algorithm>

#include "search/scan_reds_lanes.h"

namespace mp {
namespace {

// LanesFirst<4> as the bytes a byte shuffle takes: lane l is bytes 4l .. 4l + 3.
struct ShuffleTable {
  // One row a mask: mask 10 (lanes 1 and 3 set) gives bytes 4 to 7, then 12 to 15, then 0 to 3
  // twice. The filler repeats lane 0 and is never counted.
  alignas(16) std::uint8_t bytes[16][16];
  constexpr ShuffleTable() : bytes{} {
    constexpr lanes::LanesFirst<4> first;
    for (int mask = 0; mask < 16; ++mask)
      for (int n = 0; n < 4; ++n)
        for (int b = 0; b < 4; ++b) bytes[mask][4 * n + b] = static_cast<std::uint8_t>(4 * first.lane[mask][n] + b);
  }
};
constexpr ShuffleTable kShuffle;

struct WasmLanes {
  static constexpr int kCount = 4;
  using Vec = v128_t;
  static Vec Splat(std::int32_t v) { return wasm_i32x4_splat(v); }
  static Vec Load(const std::int32_t* p) { return wasm_v128_load(p); }
  static Vec Counting() { return wasm_i32x4_make(0, 1, 2, 3); }
  static Vec Sub(Vec a, Vec b) { return wasm_i32x4_sub(a, b); }
  static Vec Add(Vec a, Vec b) { return wasm_i32x4_add(a, b); }
  static Vec Mul(Vec a, Vec b) { return wasm_i32x4_mul(a, b); }
  static Vec Min(Vec a, Vec b) { return wasm_i32x4_min(a, b); }
  static Vec Or(Vec a, Vec b) { return wasm_v128_or(a, b); }
  static Vec Greater(Vec a, Vec b) { return wasm_i32x4_gt(a, b); }
  static Vec Equal(Vec a, Vec b) { return wasm_i32x4_eq(a, b); }
  // This intrinsic negates its second operand, so a and b keep their order, unlike the AVX2 form.
  static Vec AndNot(Vec a, Vec b) { return wasm_v128_andnot(a, b); }
  static Vec Select(Vec mask, Vec a, Vec b) { return wasm_v128_bitselect(a, b, mask); }
  static unsigned Mask(Vec v) { return static_cast<unsigned>(wasm_i32x4_bitmask(v)); }
  // Stores all four lanes whatever the mask; the caller steps on by the lanes set, so the filler
  // is overwritten by the next store or left past the count.
  static void StorePacked(std::int32_t* out, Vec v, unsigned mask) {
    wasm_v128_store(out, wasm_i8x16_swizzle(v, wasm_v128_load(kShuffle.bytes[mask])));
  }
  static std::int32_t Lowest(Vec v) {
    return std::min({wasm_i32x4_extract_lane(v, 0), wasm_i32x4_extract_lane(v, 1), wasm_i32x4_extract_lane(v, 2),
                     wasm_i32x4_extract_lane(v, 3)});
  }
};

}  // namespace

// A run's last chunk begins before its end and so reads at most three entries beyond it, within
// the kPad spare ones that layers keep.
void FindRedsWasm(const ScanView& scan, std::int32_t* out, RedsFound& f) {
  lanes::FindRedsInLanes<WasmLanes>(scan, out, f);
}

}  // namespace mp

#endif  // MP_WASM_REDS
