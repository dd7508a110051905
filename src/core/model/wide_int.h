// 128-bit integers where the compiler has none (32-bit targets): the exact
// significand sums, products and quotients of the software extended
// precision, and the line rule's long products. UInt128 and Int128 are the
// compiler's own where it has them; the portable forms below are always
// compiled, so that a test holds them equal to the compiler's.
#pragma once

#include <cstdint>
#include <type_traits>

namespace mp {

// Unsigned 128-bit arithmetic, wrapping as unsigned __int128 does.
class PortableUInt128 {
 public:
  constexpr PortableUInt128() = default;
  // Sign-extends: -1 sets both halves to all ones, while a non-negative value leaves the high half
  // 0.
  template <typename T, typename = std::enable_if_t<std::is_integral_v<T>>>
  constexpr PortableUInt128(T v)  // NOLINT: an integer converts as it does to unsigned __int128
      : hi_(v < 0 ? ~std::uint64_t{0} : 0), lo_(static_cast<std::uint64_t>(v)) {}
  static constexpr PortableUInt128 FromHalves(std::uint64_t hi, std::uint64_t lo) {
    PortableUInt128 r;
    r.hi_ = hi;
    r.lo_ = lo;
    return r;
  }
  // From a non-negative double below 2^128, truncated as the cast would.
  static PortableUInt128 FromDouble(double d) {
    // Written as a negation so that NaN gives zero too, along with values below 1.
    if (!(d >= 1.0)) return {};
    const double high = d / 18446744073709551616.0;  // exact: a power of two
    const auto hi = static_cast<std::uint64_t>(high);
    // Subtracting the whole multiples of 2^64 is exact, because they are leading bits of d. For d
    // = 3 * 2^63, high is 1.5, hi is 1 and low is 2^63.
    const double low = d - static_cast<double>(hi) * 18446744073709551616.0;
    return FromHalves(hi, static_cast<std::uint64_t>(low));
  }

  constexpr std::uint64_t High() const { return hi_; }
  constexpr std::uint64_t Low() const { return lo_; }
  template <typename T, typename = std::enable_if_t<std::is_integral_v<T>>>
  explicit constexpr operator T() const {
    // Takes the low half alone, so a caller that wants the high half shifts right by 64 first, as
    // Rounded in the software extended precision does.
    return static_cast<T>(lo_);
  }
  // Within an ulp (rounded twice): a first guess, not an exact result.
  explicit operator double() const {
    return static_cast<double>(hi_) * 18446744073709551616.0 + static_cast<double>(lo_);
  }

  friend constexpr PortableUInt128 operator+(PortableUInt128 a, PortableUInt128 b) {
    const std::uint64_t lo = a.lo_ + b.lo_;
    // The low sum wrapped exactly when it is smaller than either operand; that carry goes into the
    // high half. Adding 1 to a low half of all ones gives 0 and a carry of 1.
    return FromHalves(a.hi_ + b.hi_ + (lo < a.lo_ ? 1 : 0), lo);
  }
  friend constexpr PortableUInt128 operator-(PortableUInt128 a, PortableUInt128 b) {
    // Borrows one from the high half when the low half of b is the larger.
    return FromHalves(a.hi_ - b.hi_ - (a.lo_ < b.lo_ ? 1 : 0), a.lo_ - b.lo_);
  }
  friend constexpr PortableUInt128 operator*(PortableUInt128 a, PortableUInt128 b) {
    // The low 128 bits of the product, from 32-bit pieces of the low halves.
    const std::uint64_t a0 = a.lo_ & 0xFFFFFFFFu, a1 = a.lo_ >> 32, b0 = b.lo_ & 0xFFFFFFFFu, b1 = b.lo_ >> 32;
    const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    // Collects what lands on bits 32 to 63, plus the carry from below. Three terms under 2^32
    // cannot overflow 64 bits, and what exceeds 32 bits moves on into hi.
    const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
    const std::uint64_t lo = (middle << 32) | (p00 & 0xFFFFFFFFu);
    // The cross products count from bit 64, so only their low 64 bits matter; the product of the
    // two high halves would start at bit 128 and drops out.
    const std::uint64_t hi = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32) + a.hi_ * b.lo_ + a.lo_ * b.hi_;
    return FromHalves(hi, lo);
  }
  friend constexpr PortableUInt128 operator<<(PortableUInt128 a, int n) {
    // Needed because the last line would shift a 64-bit half by 64, which is undefined. The count
    // must lie in 0 to 127.
    if (n == 0) return a;
    if (n >= 64) return FromHalves(a.lo_ << (n - 64), 0);
    return FromHalves((a.hi_ << n) | (a.lo_ >> (64 - n)), a.lo_ << n);
  }
  friend constexpr PortableUInt128 operator>>(PortableUInt128 a, int n) {
    // As for the left shift, a count of 0 must not reach the shift by 64 - n. Zeros enter at the
    // top.
    if (n == 0) return a;
    if (n >= 64) return FromHalves(0, a.hi_ >> (n - 64));
    return FromHalves(a.hi_ >> n, (a.lo_ >> n) | (a.hi_ << (64 - n)));
  }
  friend constexpr PortableUInt128 operator&(PortableUInt128 a, PortableUInt128 b) {
    return FromHalves(a.hi_ & b.hi_, a.lo_ & b.lo_);
  }
  friend constexpr PortableUInt128 operator|(PortableUInt128 a, PortableUInt128 b) {
    return FromHalves(a.hi_ | b.hi_, a.lo_ | b.lo_);
  }
  friend constexpr PortableUInt128 operator^(PortableUInt128 a, PortableUInt128 b) {
    return FromHalves(a.hi_ ^ b.hi_, a.lo_ ^ b.lo_);
  }
  friend constexpr PortableUInt128 operator~(PortableUInt128 a) { return FromHalves(~a.hi_, ~a.lo_); }
  // Quotient and remainder, bit by bit (b != 0).
  static constexpr void DivMod(PortableUInt128 a, PortableUInt128 b, PortableUInt128& q, PortableUInt128& r) {
    q = {};
    r = {};
    for (int bit = 127; bit >= 0; --bit) {
      // Long division: brings down the next bit of a. Before each round r is below b, so one
      // subtraction is enough, and r never exceeds the leading bits of a taken so far, so doubling
      // it cannot overflow. For 7 / 2, r runs 1, then 3 less 2, then 3 less 2, which leaves
      // quotient 3 and remainder 1.
      r = (r << 1) | ((a >> bit).lo_ & 1);
      if (r >= b) {
        r = r - b;
        q = q | (PortableUInt128(1) << bit);
      }
    }
  }
  friend constexpr PortableUInt128 operator/(PortableUInt128 a, PortableUInt128 b) {
    PortableUInt128 q, r;
    DivMod(a, b, q, r);
    return q;
  }
  friend constexpr PortableUInt128 operator%(PortableUInt128 a, PortableUInt128 b) {
    PortableUInt128 q, r;
    DivMod(a, b, q, r);
    return r;
  }
  friend constexpr bool operator==(PortableUInt128 a, PortableUInt128 b) { return a.hi_ == b.hi_ && a.lo_ == b.lo_; }
  friend constexpr bool operator<(PortableUInt128 a, PortableUInt128 b) {
    // The low halves count only when the high halves are equal. The other orderings are built on
    // this one.
    return a.hi_ != b.hi_ ? a.hi_ < b.hi_ : a.lo_ < b.lo_;
  }
  friend constexpr bool operator!=(PortableUInt128 a, PortableUInt128 b) { return !(a == b); }
  friend constexpr bool operator>(PortableUInt128 a, PortableUInt128 b) { return b < a; }
  friend constexpr bool operator<=(PortableUInt128 a, PortableUInt128 b) { return !(b < a); }
  friend constexpr bool operator>=(PortableUInt128 a, PortableUInt128 b) { return !(a < b); }

  // The compound forms go through the binary operators and keep their limits: shift counts of 0 to
  // 127, and a nonzero divisor.
  constexpr PortableUInt128& operator<<=(int n) { return *this = *this << n; }
  constexpr PortableUInt128& operator/=(PortableUInt128 b) { return *this = *this / b; }
  constexpr PortableUInt128& operator++() { return *this = *this + 1; }
  constexpr PortableUInt128& operator--() { return *this = *this - 1; }

 private:
  // The value is hi_ * 2^64 + lo_.
  std::uint64_t hi_ = 0, lo_ = 0;
};

// Signed 128-bit arithmetic in two's complement; division truncates toward
// zero, as C++'s does.
class PortableInt128 {
 public:
  constexpr PortableInt128() = default;
  // The unsigned constructor already sign-extends, so its bits are the two's complement form of v.
  template <typename T, typename = std::enable_if_t<std::is_integral_v<T>>>
  constexpr PortableInt128(T v) : bits_(v) {}  // NOLINT: as an integer converts to __int128
  // Reinterprets the bits without a range check: a value of 2^127 or more becomes negative. It is
  // explicit so that unsigned values do not turn signed unnoticed.
  explicit constexpr PortableInt128(PortableUInt128 bits) : bits_(bits) {}
  template <typename T, typename = std::enable_if_t<std::is_integral_v<T>>>
  explicit constexpr operator T() const {
    // A negative value that fits in T survives: -5 has the low half 2^64 - 5, which converts back
    // to -5.
    return static_cast<T>(bits_.Low());
  }
  constexpr bool Negative() const { return (bits_.High() >> 63) != 0; }
  // Unsigned, so that even -2^127, which has no positive counterpart in this type, gets its true
  // magnitude 2^127.
  constexpr PortableUInt128 Magnitude() const { return Negative() ? ~bits_ + 1 : bits_; }

  friend constexpr PortableInt128 operator+(PortableInt128 a, PortableInt128 b) {
    // In two's complement the low 128 bits of a sum, difference or product do not depend on the
    // sign, so these three use the unsigned operators as they are.
    return PortableInt128(a.bits_ + b.bits_);
  }
  friend constexpr PortableInt128 operator-(PortableInt128 a, PortableInt128 b) {
    return PortableInt128(a.bits_ - b.bits_);
  }
  friend constexpr PortableInt128 operator*(PortableInt128 a, PortableInt128 b) {
    return PortableInt128(a.bits_ * b.bits_);
  }
  friend constexpr PortableInt128 operator/(PortableInt128 a, PortableInt128 b) {
    // Dividing the magnitudes and then setting the sign truncates toward zero: -7 / 2 gives 3,
    // then -3.
    const PortableUInt128 q = a.Magnitude() / b.Magnitude();
    return PortableInt128(a.Negative() != b.Negative() ? ~q + 1 : q);
  }
  friend constexpr PortableInt128 operator%(PortableInt128 a, PortableInt128 b) {
    const PortableUInt128 r = a.Magnitude() % b.Magnitude();  // the dividend's sign
    // With this sign, quotient times divisor plus remainder gives the dividend again: -7 % 2 is
    // -1, and -3 * 2 - 1 = -7.
    return PortableInt128(a.Negative() ? ~r + 1 : r);
  }
  friend constexpr bool operator==(PortableInt128 a, PortableInt128 b) { return a.bits_ == b.bits_; }
  friend constexpr bool operator<(PortableInt128 a, PortableInt128 b) {
    // Flipping the sign bit turns signed order into unsigned order: -1 becomes 2^127 - 1 and 0
    // becomes 2^127, so -1 sorts first.
    const PortableUInt128 flip = PortableUInt128(1) << 127;
    return (a.bits_ ^ flip) < (b.bits_ ^ flip);
  }
  friend constexpr bool operator!=(PortableInt128 a, PortableInt128 b) { return !(a == b); }
  friend constexpr bool operator>(PortableInt128 a, PortableInt128 b) { return b < a; }
  friend constexpr bool operator<=(PortableInt128 a, PortableInt128 b) { return !(b < a); }
  friend constexpr bool operator>=(PortableInt128 a, PortableInt128 b) { return !(a < b); }

  constexpr PortableInt128& operator++() { return *this = *this + 1; }

 private:
  PortableUInt128 bits_;
};

#if defined(__SIZEOF_INT128__) && !defined(MOVEPLATE_PORTABLE_INT128)
using UInt128 = unsigned __int128;
using Int128 = __int128;
// The built-in cast is undefined for values outside the range, so d must be non-negative and below
// 2^128; IntegerRoot caps its guess before it calls this.
inline UInt128 UInt128FromDouble(double d) { return static_cast<UInt128>(d); }
#else
using UInt128 = PortableUInt128;
using Int128 = PortableInt128;
inline UInt128 UInt128FromDouble(double d) { return PortableUInt128::FromDouble(d); }
#endif

}  // namespace mp
