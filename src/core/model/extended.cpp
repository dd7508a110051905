#include "model/extended.h"

#include <cmath>
#include <cstring>

#include "model/soft_extended.h"


namespace mp {

namespace software {

namespace {

// Far from overflow and underflow: Dekker's product is exact there.
bool InRange(double v) {
  const double m = std::fabs(v);
  return m > 0x1p-900 && m < 0x1p900;
}

// a * b - p exactly, with p the rounded product (Dekker's product: plain
// operations, no fused multiply-add, the same on every platform).
double ExactProductError(double a, double b, double p) {
  const auto split = [](double x, double& high, double& low) {
    const double c = 134217729.0 * x;  // 2^27 + 1
    high = c - (c - x);
    low = x - high;
  };
  double ah, al, bh, bl;
  split(a, ah, al);
  split(b, bh, bl);
  return ((ah * bh - p) + ah * bl + al * bh) + al * bl;
}

}  // namespace

double KickProduct(std::int32_t add, double v, double factor) {
  // Most kicks are decided in doubles: the sum is exact, and the product,
  // rounded once, is what the two roundings (to 64 bits, then to 53) give
  // unless the exact product lies near a point half-way between doubles.
  // Dekker's product gives the exact error; anything else takes the full form.
  const double sum = v + add;
  const double back = sum - v;
  const bool sumExact = (v - (sum - back)) + (add - back) == 0;
  const double p = sum * factor;
  const double magnitude = std::fabs(p);
  if (sumExact && InRange(p) && InRange(sum) && InRange(factor)) {
    const double error = ExactProductError(sum, factor, p);
    std::uint64_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const bool powerOfTwo = (bits & ((std::uint64_t{1} << 52) - 1)) == 0;
    // Half an ulp of p, less an ulp of 64 bits: closer than that to a half-way point is unsafe.
    const std::uint64_t halfBits = ((bits >> 52) - 54) << 52 | ((std::uint64_t{1} << 52) - (std::uint64_t{1} << 42));
    double margin;
    std::memcpy(&margin, &halfBits, sizeof margin);
    if (!powerOfTwo && std::fabs(error) < margin) return p;
  }
  // A stopped agent's kick of nothing: the sum is +0 (as x + -x rounds), and
  // so is its product, signed by the factor.
  if (sumExact && sum == 0 && InRange(factor)) return 0.0 * factor;
  using soft::Extended;
  const Extended s = add != 0 ? Extended::FromInt(add) + Extended::FromDouble(v) : Extended::FromDouble(v == 0 ? 0.0 : v);
  return (s * Extended::FromDouble(factor)).ToDouble();
}

double DistanceRoot(std::int64_t dx, std::int64_t dy) {
  using soft::Extended;
  const Extended x = Extended::FromInt(dx), y = Extended::FromInt(dy);
  return Sqrt(x * x + y * y).ToDouble();
}

bool WithinEllipse(std::int64_t dx, std::int64_t w, std::int64_t dy, std::int64_t h) {
  using soft::Extended;
  const Extended fx = Extended::FromInt(dx) / Extended::FromInt(w), fy = Extended::FromInt(dy) / Extended::FromInt(h);
  return fx * fx + fy * fy <= Extended::FromInt(1);
}

}  // namespace software

#ifdef MOVEPLATE_HAS_X87_EXTENDED
namespace hardware {

double KickProduct(std::int32_t add, double v, double factor) {
  const long double t = (static_cast<long double>(add) + v) * static_cast<long double>(factor);
  return static_cast<double>(t);
}

double DistanceRoot(std::int64_t dx, std::int64_t dy) {
  const long double x = dx, y = dy;
  return static_cast<double>(sqrtl(x * x + y * y));
}

bool WithinEllipse(std::int64_t dx, std::int64_t w, std::int64_t dy, std::int64_t h) {
  const long double fx = static_cast<long double>(dx) / w, fy = static_cast<long double>(dy) / h;
  return fx * fx + fy * fy <= 1.0L;
}

}  // namespace hardware
#endif

}  // namespace mp
