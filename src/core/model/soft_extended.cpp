#include "model/soft_extended.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace mp::soft {

namespace {

using U128 = UInt128;
constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;

// Gives 128 for zero, a shift too wide for the type, which is why Rounded needs a nonzero
// magnitude.
int LeadingZeros(U128 v) {
  const auto high = static_cast<std::uint64_t>(v >> 64);
  return high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(static_cast<std::uint64_t>(v));
}

// v >> n, its lowest bit set if any bit shifted out was: enough to round right.
U128 ShiftRightSticky(U128 v, int n) {
  if (n <= 0) return v;
  // A shift by the full width is undefined in C++; here the whole value shrinks to the sticky bit.
  if (n >= 128) return v != 0;
  // For example, v = 20 and n = 3 shift to 2 and lose 4, so the result is 3: its low bit says that
  // the true value lies above 2.
  const U128 lost = v & ((U128{1} << n) - 1);
  return (v >> n) | (lost != 0 ? 1 : 0);
}

// floor(sqrt(m)) for m < 2^128: the double's root, one Newton step, then exact.
std::uint64_t IntegerRoot(U128 m) {
  // Converting m rounds, so the guess can be slightly off either way and can even reach 2^64, to
  // which the literal below also rounds. That case is capped to the largest 64-bit value.
  const double guess = std::sqrt(static_cast<double>(m));
  U128 x = guess >= 18446744073709551615.0 ? U128{UINT64_MAX} : UInt128FromDouble(guess);
  // Keeps the Newton step from dividing by zero; for m = 0 the step then brings x back to 0.
  if (x == 0) x = 1;
  x = (x + m / x) / 2;
  // Without this cap x * x could wrap past 2^128 and look small enough to the loops that make the
  // root exact.
  if (x > UINT64_MAX) x = UINT64_MAX;
  while (x * x > m) --x;
  while (x < UINT64_MAX && (x + 1) * (x + 1) <= m) ++x;
  return static_cast<std::uint64_t>(x);
}

}  // namespace

// Leaves exponent and significand at 0, so a caller that asks for Finite must fill in both.
Extended Extended::Special(Kind kind, bool negative) {
  Extended e;
  e.kind_ = kind;
  e.negative_ = negative;
  return e;
}

Extended Extended::Rounded(bool negative, std::int32_t power, U128 magnitude) {
  // Moves the top set bit to bit 127 and lowers the power to match, keeping the value. Magnitude 1
  // with power 0 becomes 2^127 with power -127, which ends as significand 2^63 and exponent 0.
  const int shift = LeadingZeros(magnitude);
  magnitude <<= shift;
  power -= shift;
  std::uint64_t significand = static_cast<std::uint64_t>(magnitude >> 64);
  const auto rest = static_cast<std::uint64_t>(magnitude);
  // The low half is what gets rounded away. Exactly half goes to the even significand; a sticky
  // bit makes the rest differ from half, so a value just above a tie is not taken for one.
  if (rest > kHalf || (rest == kHalf && (significand & 1) != 0)) {
    // Rounding up all ones wraps to 0; the true value 2^64 is stored as 2^63 with the power one
    // higher.
    if (++significand == 0) {
      significand = kHalf;
      ++power;
    }
  }
  Extended e = Special(Kind::Finite, negative);
  e.significand_ = significand;
  e.exponent_ = power + 127;  // magnitude * 2^power = significand * 2^(power + 64)
  return e;
}

// Made directly (no rounding: both fit in 64 bits), as they are made for every kick.
Extended Extended::FromDouble(double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const bool negative = (bits >> 63) != 0;
  const auto field = static_cast<std::int32_t>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (field == 0x7FF) return Special(fraction != 0 ? Kind::NaN : Kind::Infinite, negative);
  if (field == 0 && fraction == 0) return Special(Kind::Zero, negative);
  Extended e = Special(Kind::Finite, negative);
  if (field == 0) {  // subnormal: fraction * 2^-1074
    // Normalizes the subnormal so that the top bit is set like any other Finite. Fraction 1 gives
    // 63 zeros, significand 2^63 and exponent -1074.
    const int zeros = __builtin_clzll(fraction);
    e.significand_ = fraction << zeros;
    e.exponent_ = -1074 + 63 - zeros;
  } else {
    // Restores the implicit leading bit at bit 52 and moves it to bit 63. For 1.0 the field is
    // 1023, so the exponent is 0 and the significand 2^63.
    e.significand_ = (fraction | (std::uint64_t{1} << 52)) << 11;
    e.exponent_ = field - 1023;
  }
  return e;
}

Extended Extended::FromInt(std::int64_t v) {
  if (v == 0) return Special(Kind::Zero, false);
  // Negated as unsigned, so the most negative integer gives 2^63 without signed overflow.
  const std::uint64_t magnitude = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  const int zeros = __builtin_clzll(magnitude);
  Extended e = Special(Kind::Finite, v < 0);
  e.significand_ = magnitude << zeros;
  // For v = 5 there are 61 leading zeros, so the exponent is 2, as 5 lies in [4, 8).
  e.exponent_ = 63 - zeros;
  return e;
}

double Extended::ToDouble() const {
  const double sign = negative_ ? -1.0 : 1.0;
  switch (kind_) {
    case Kind::Zero: return negative_ ? -0.0 : 0.0;
    case Kind::Infinite: return sign * std::numeric_limits<double>::infinity();
    case Kind::NaN: return std::numeric_limits<double>::quiet_NaN();
    case Kind::Finite: break;
  }
  // The value lies in [2^exponent, 2^(exponent + 1)); the double is made from its bits.
  const std::uint64_t signBit = negative_ ? std::uint64_t{1} << 63 : 0;
  const auto make = [signBit](std::uint64_t bits) {
    bits |= signBit;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  };
  constexpr std::uint64_t kInfinity = std::uint64_t{0x7FF} << 52;
  if (exponent_ > 1023) return make(kInfinity);
  if (exponent_ >= -1022) {
    std::uint64_t kept = significand_ >> 11;
    const std::uint64_t rest = significand_ & 0x7FF;
    std::int32_t exponent = exponent_;
    // Eleven bits go, and 0x400 is exactly half of the last kept one.
    if (rest > 0x400 || (rest == 0x400 && (kept & 1) != 0)) {
      // A carry to 2^53 is halved and raises the exponent, which may pass 1023; hence the second
      // range check below.
      if (++kept == std::uint64_t{1} << 53) {
        kept >>= 1;
        ++exponent;
      }
    }
    if (exponent > 1023) return make(kInfinity);
    return make(static_cast<std::uint64_t>(exponent + 1023) << 52 | (kept & ((std::uint64_t{1} << 52) - 1)));
  }
  // Below the normal range: in units of the smallest subnormal, 2^-1074 (a
  // carry into bit 52 makes the smallest normal, as the bits say).
  const int shift = -(exponent_ + 1011);  // 12 or more
  // At 64 the value is still between half a unit and one, so it can round up to the smallest
  // subnormal.
  if (shift > 64) return make(0);         // less than half a unit
  // The significand starts in the upper half, so a shift of up to 64 loses nothing: whole units
  // stay above, the fraction lands below.
  const U128 scaled = (static_cast<U128>(significand_) << 64) >> shift;
  std::uint64_t kept = static_cast<std::uint64_t>(scaled >> 64);
  const auto rest = static_cast<std::uint64_t>(scaled);
  if (rest > kHalf || (rest == kHalf && (kept & 1) != 0)) ++kept;
  return make(kept);
}

Extended operator+(const Extended& a, const Extended& b) {
  using Kind = Extended::Kind;
  if (a.kind_ == Kind::NaN || b.kind_ == Kind::NaN) return Extended::Special(Kind::NaN, true);
  if (a.kind_ == Kind::Infinite || b.kind_ == Kind::Infinite) {
    if (a.kind_ == Kind::Infinite && b.kind_ == Kind::Infinite && a.negative_ != b.negative_)
      return Extended::Special(Kind::NaN, true);  // invalid: inf - inf
    return a.kind_ == Kind::Infinite ? a : b;
  }
  if (a.kind_ == Kind::Zero && b.kind_ == Kind::Zero) return Extended::Special(Kind::Zero, a.negative_ && b.negative_);
  // A zero has exponent 0 and must leave before the alignment, which could otherwise shift out the
  // bits of a much smaller operand.
  if (a.kind_ == Kind::Zero) return b;
  if (b.kind_ == Kind::Zero) return a;
  const bool aLarger = a.exponent_ >= b.exponent_;
  const Extended& x = aLarger ? a : b;
  const Extended& y = aLarger ? b : a;
  // Both with 63 bits below them, the smaller aligned: every bit that rounding needs is kept.
  const U128 mx = static_cast<U128>(x.significand_) << 63;
  const U128 my = ShiftRightSticky(static_cast<U128>(y.significand_) << 63, x.exponent_ - y.exponent_);
  // Using 63 extra bits rather than 64 leaves room for the carry of mx + my. The shift loses bits
  // only when the exponents differ by more than 63; a subtraction then cancels at most one leading
  // bit, so the sticky bit stays below the rounding place.
  const std::int32_t power = x.exponent_ - 126;
  if (x.negative_ == y.negative_) return Extended::Rounded(x.negative_, power, mx + my);
  // Exact cancellation gives +0, and Rounded cannot take a zero magnitude.
  if (mx == my) return Extended::Special(Kind::Zero, false);
  // With equal exponents y may be the larger, so the result takes the sign of the larger
  // magnitude.
  return mx > my ? Extended::Rounded(x.negative_, power, mx - my) : Extended::Rounded(y.negative_, power, my - mx);
}

Extended operator*(const Extended& a, const Extended& b) {
  using Kind = Extended::Kind;
  const bool negative = a.negative_ != b.negative_;
  if (a.kind_ == Kind::NaN || b.kind_ == Kind::NaN) return Extended::Special(Kind::NaN, true);
  if (a.kind_ == Kind::Infinite || b.kind_ == Kind::Infinite) {
    if (a.kind_ == Kind::Zero || b.kind_ == Kind::Zero) return Extended::Special(Kind::NaN, true);  // inf * 0
    return Extended::Special(Kind::Infinite, negative);
  }
  if (a.kind_ == Kind::Zero || b.kind_ == Kind::Zero) return Extended::Special(Kind::Zero, negative);
  // Two 64-bit significands multiply exactly in 128 bits; each counts in units of 2^(exponent -
  // 63), hence the 126.
  return Extended::Rounded(negative, a.exponent_ + b.exponent_ - 126,
                           static_cast<U128>(a.significand_) * b.significand_);
}

Extended operator/(const Extended& a, const Extended& b) {
  using Kind = Extended::Kind;
  const bool negative = a.negative_ != b.negative_;
  if (a.kind_ == Kind::NaN || b.kind_ == Kind::NaN) return Extended::Special(Kind::NaN, true);
  if (a.kind_ == b.kind_ && (a.kind_ == Kind::Infinite || a.kind_ == Kind::Zero))
    return Extended::Special(Kind::NaN, true);  // inf / inf, 0 / 0
  if (a.kind_ == Kind::Infinite || b.kind_ == Kind::Zero) return Extended::Special(Kind::Infinite, negative);
  if (a.kind_ == Kind::Zero || b.kind_ == Kind::Infinite) return Extended::Special(Kind::Zero, negative);
  // 65 quotient bits at most, then 64 more, then whether anything remains.
  const U128 numerator = static_cast<U128>(a.significand_) << 64;
  // Both significands have their top bit set, so their ratio is below 2 and the quotient shifted
  // by 63 still fits.
  const U128 quotient = numerator / b.significand_;
  const U128 remainder = numerator % b.significand_;
  const U128 more = (remainder << 64) / b.significand_;
  const bool rest = (more & 1) != 0 || (remainder << 64) % b.significand_ != 0;
  // The lowest bit of more has no room left, so it joins the sticky bit with the final remainder.
  const U128 magnitude = (quotient << 63) | (more >> 1) | (rest ? 1 : 0);
  return Extended::Rounded(negative, a.exponent_ - b.exponent_ - 127, magnitude);
}

Extended Sqrt(const Extended& a) {
  using Kind = Extended::Kind;
  if (a.kind_ == Kind::NaN || (a.negative_ && a.kind_ != Kind::Zero)) return Extended::Special(Kind::NaN, true);
  if (a.kind_ != Kind::Finite) return a;  // +-0, +inf
  // value = significand * 2^e; with an even power left over, the radicand is an integer below 2^128.
  const std::int32_t e = a.exponent_ - 63;
  // Makes e - shift even, so the power halves exactly. For 2, e is -62 and the shift 64: the
  // radicand is 2^127 and the result's power -63. The radicand is at least 2^126, so the root has
  // all 64 bits.
  const int shift = (e & 1) != 0 ? 63 : 64;
  const U128 radicand = static_cast<U128>(a.significand_) << shift;
  const std::uint64_t root = IntegerRoot(radicand);
  // Never a tie: (root + 1/2)^2 is no integer. Above it when the remainder exceeds root.
  const U128 remainder = radicand - static_cast<U128>(root) * root;
  const U128 rounded = static_cast<U128>(root) + (remainder > root ? 1 : 0);
  return Extended::Rounded(false, (e - shift) / 2, rounded);
}

bool operator<=(const Extended& a, const Extended& b) {
  using Kind = Extended::Kind;
  if (a.kind_ == Kind::NaN || b.kind_ == Kind::NaN) return false;
  // -1, 0 or 1 for a value's sign; then the magnitudes.
  const auto sign = [](const Extended& v) { return v.kind_ == Kind::Zero ? 0 : v.negative_ ? -1 : 1; };
  // An infinity counts by its sign like a finite value, and zeros of either sign compare equal.
  if (sign(a) != sign(b)) return sign(a) < sign(b);
  if (sign(a) == 0) return true;
  const auto magnitudeAtMost = [](const Extended& x, const Extended& y) {
    if (y.kind_ == Kind::Infinite) return true;
    if (x.kind_ == Kind::Infinite) return false;
    // Exponents may decide first because every finite significand has its top bit set.
    return x.exponent_ != y.exponent_ ? x.exponent_ < y.exponent_ : x.significand_ <= y.significand_;
  };
  // Negative values compare in reverse: -3 <= -2 asks whether 2 is at most 3.
  return sign(a) > 0 ? magnitudeAtMost(a, b) : magnitudeAtMost(b, a);
}

}  // namespace mp::soft
