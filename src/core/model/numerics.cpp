#include "model/numerics.h"

#include <cmath>

#include "model/errors.h"
#include "model/extended.h"

namespace mp {


bool RoundsToInt64(double v) {
  if (std::isnan(v)) return false;
  // rint rounds ties to even under the default rounding mode.
  const double r = std::rint(v);
  constexpr double kTwo63 = 9223372036854775808.0;
  return r < kTwo63 && r >= -kTwo63;
}

std::int64_t RoundHalfEven(double v) {
  if (!RoundsToInt64(v)) throw PlateError(Reason(ReasonCode::InvalidFloatOperation));
  return static_cast<std::int64_t>(std::rint(v));
}


std::int32_t PointDistance(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  // Stored as a double before rounding, as the original stores the root.
  const double root = extended::DistanceRoot(WrapSub(x1, x2), WrapSub(y1, y2));
  const std::int64_t r = RoundHalfEven(root);
  return r >= 0x80000000LL ? INT32_MAX : static_cast<std::int32_t>(r);
}

std::int32_t RoundedSqrt(std::int64_t d2) {
  auto k = static_cast<std::int64_t>(std::sqrt(static_cast<double>(d2)));
  while (k * k > d2) --k;
  while ((k + 1) * (k + 1) <= d2) ++k;
  // sqrt(d2) is never exactly k + 0.5 for integer d2.
  return static_cast<std::int32_t>(d2 > k * k + k ? k + 1 : k);
}


std::int32_t RandomInt(std::int32_t n, std::uint32_t& seed) {
  seed = seed * 134775813u + 1u;
  return static_cast<std::int32_t>((static_cast<std::uint64_t>(seed) * static_cast<std::uint32_t>(n)) >> 32);
}

std::uint32_t SeedAfter(std::uint32_t seed, std::uint64_t draws) {
  // A draw is the map s -> a s + c; squaring it gives the map of twice the draws.
  std::uint32_t a = 134775813u, c = 1u;
  for (; draws; draws >>= 1) {
    if (draws & 1) seed = seed * a + c;
    c = c * (a + 1u);
    a = a * a;
  }
  return seed;
}

}  // namespace mp
