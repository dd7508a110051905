// The body of FindReds' vector forms, over an instruction set's lanes. Each
// form's file includes it where its instruction set is the target and
// instantiates it with its lanes, a struct of:
//   kCount; Vec; Splat(v); Load(p); Sub, Add, Mul, Min, Or; Greater(a, b)
//   (a > b); Equal; AndNot(a, b) (a and not b); Select(mask, a, b); Mask(v)
//   (a bit a lane); Counting() (0, 1, 2, ...); StorePacked(out, v, mask)
//   (the lanes set, in order, at out); Lowest(v).
// Every lane of a chunk is computed; a run's last chunk reads past its end
// (layers keep kPad spare entries) and masks the extra lanes off.
#pragma once

#include "search/scan_kernels.h"

namespace mp::lanes {

// For each mask of `count` lanes, the lanes set, in order, moved to the
// front (the rest 0): the permutation a vector form packs its finds by.
template <int count>
struct LanesFirst {
  int lane[1 << count][count];
  constexpr LanesFirst() : lane{} {
    for (int mask = 0; mask < (1 << count); ++mask) {
      int n = 0;
      for (int l = 0; l < count; ++l)
        if (mask & (1 << l)) lane[mask][n++] = l;
    }
  }
};

template <class L>
inline void FindRedsInLanes(const ScanView& scan, std::int32_t* out, RedsFound& f) {
  using Vec = typename L::Vec;
  const Vec ax = L::Splat(scan.ax), ay = L::Splat(scan.ay), limit = L::Splat(scan.limit);
  const Vec self = L::Splat(scan.self), big = L::Splat(INT32_MAX), lane = L::Counting();
  Vec least = big, first = big;
  std::int32_t found = 0;
  for (const EntryRun& run : scan.runs) {
    const std::int32_t e1 = run.e1;
    for (std::int32_t k = run.e0; k < e1; k += L::kCount) {
      const Vec x = L::Load(scan.xs + k), y = L::Load(scan.ys + k), j = L::Load(scan.index + k);
      const Vec dx = L::Sub(x, ax), dy = L::Sub(y, ay);
      const Vec d2 = L::Add(L::Mul(dx, dx), L::Mul(dy, dy));
      const Vec valid = L::Greater(L::Splat(e1 - k), lane);
      const Vec in = L::AndNot(valid, L::Or(L::Greater(d2, limit), L::Equal(j, self)));
      least = L::Min(least, L::Select(in, d2, big));
      first = L::Min(first, L::Select(in, j, big));
      const unsigned mask = L::Mask(in);
      L::StorePacked(out + found, j, mask);
      found += __builtin_popcount(mask);
    }
  }
  f = {found, L::Lowest(least), L::Lowest(first)};
}

}  // namespace mp::lanes
