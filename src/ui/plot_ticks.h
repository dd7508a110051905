// Round axis ticks: 1, 2 or 5 times a power of ten, about five to an axis.
#pragma once

#include <cmath>

inline double RoundTickInterval(double span, double smallest = 1.0) {
  if (!(span > 0)) return smallest;
  const double raw = span / 5.0;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  double interval = 10 * power;
  for (const double m : {1.0, 2.0, 5.0})
    if (m * power >= raw) {
      interval = m * power;
      break;
    }
  return interval < smallest ? smallest : interval;
}

// The smallest multiple of the interval at or above value.
inline double RoundUp(double value, double interval) { return std::ceil(value / interval) * interval; }
