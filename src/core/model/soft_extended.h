// x87 extended precision in software: a 64-bit significand, every operation
// rounded to nearest, ties to even, as the x87 rounds with its precision set
// to extended. Platforms whose long double is another format (WebAssembly,
// aarch64) compute the few extended-precision steps of the rule with it and
// give the same results as x86; on x86-64 a test holds it equal to the
// hardware. Only what those steps need: values from doubles and 64-bit
// integers, their sums, products, quotients and square roots, which stay far
// inside the extended exponent range; overflow happens only when a result is
// stored as a double, as on the hardware.
#pragma once

#include <cstdint>

#include "model/wide_int.h"

namespace mp::soft {

class Extended {
 public:
  static Extended FromDouble(double v);
  static Extended FromInt(std::int64_t v);

  // The value stored as a double: rounded to 53 bits, ties to even, to an
  // infinity beyond the range and to a subnormal below it.
  double ToDouble() const;

  friend Extended operator+(const Extended& a, const Extended& b);
  friend Extended operator*(const Extended& a, const Extended& b);
  friend Extended operator/(const Extended& a, const Extended& b);
  friend Extended Sqrt(const Extended& a);
  // a <= b; false when either is NaN.
  friend bool operator<=(const Extended& a, const Extended& b);

 private:
  enum class Kind : std::uint8_t { Zero, Finite, Infinite, NaN };
  // Rounds magnitude * 2^power (magnitude nonzero; its lowest bit may stand
  // for bits below it) to 64 bits.
  static Extended Rounded(bool negative, std::int32_t power, UInt128 magnitude);
  static Extended Special(Kind kind, bool negative);

  Kind kind_ = Kind::Zero;
  bool negative_ = false;
  std::int32_t exponent_ = 0;    // Finite: the value is significand * 2^(exponent - 63)
  std::uint64_t significand_ = 0;  // Finite: its top bit set
};

}  // namespace mp::soft
