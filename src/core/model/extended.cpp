#include "model/extended.h"

#include <cmath>

#include "model/soft_extended.h"

namespace mp {

namespace software {

double KickProduct(std::int32_t add, double v, double factor) {
  using soft::Extended;
  // Adding 0 changes only a negative zero (to +0): the sum need not be made.
  const Extended sum = add != 0 ? Extended::FromInt(add) + Extended::FromDouble(v) : Extended::FromDouble(v == 0 ? 0.0 : v);
  return (sum * Extended::FromDouble(factor)).ToDouble();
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
