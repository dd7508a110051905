// The portable 128-bit integers against the compiler's own, on operands that
// reach every carry and borrow: the 32-bit targets compute with them.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "model/wide_int.h"

namespace mp {
namespace {

#ifdef __SIZEOF_INT128__
using Native = unsigned __int128;
using NativeSigned = __int128;

// Splits the value into halves, high one first; the second cast keeps just the low 64 bits. Same
// builds on this and on the portable ==, so a wrong == would blur the other checks too.
PortableUInt128 Portable(Native v) {
  return PortableUInt128::FromHalves(static_cast<std::uint64_t>(v >> 64), static_cast<std::uint64_t>(v));
}
bool Same(PortableUInt128 p, Native n) { return p == Portable(n); }

// Ten edge values in each half give 100 operands, and 60 random ones follow, so pairing them all
// makes 25,600 unsigned pairs.
std::vector<Native> Operands() {
  std::vector<Native> out;
  const std::uint64_t edges[] = {0, 1, 2, 3, 10, 0xFFFFFFFFu, 0x100000000u, UINT64_MAX / 3, UINT64_MAX - 1, UINT64_MAX};
  for (std::uint64_t hi : edges)
    for (std::uint64_t lo : edges) out.push_back((Native{hi} << 64) | lo);
  std::mt19937_64 random(7);
  for (int k = 0; k < 60; ++k) {
    // A random width from 1 to 128 bits mixes short and long operands; uniform 128-bit values
    // would almost never leave the high half empty.
    const int bits = 1 + static_cast<int>(random() % 128);
    const Native v = (Native{random()} << 64) | random();
    // Shifting by 128 is undefined, so full width skips the mask. For 3 bits the mask is 8 - 1 =
    // 7.
    out.push_back(bits == 128 ? v : v & ((Native{1} << bits) - 1));
  }
  return out;
}

TEST(WideInt, UnsignedArithmeticAsTheCompilersOwn) {
  const std::vector<Native> operands = Operands();
  for (Native a : operands) {
    const PortableUInt128 pa = Portable(a);
    // The counts sit on both sides of 64, where bits start to come from the other half only; 127
    // is the largest defined shift.
    for (int n : {0, 1, 31, 63, 64, 65, 100, 127}) {
      EXPECT_TRUE(Same(pa << n, a << n));
      EXPECT_TRUE(Same(pa >> n, a >> n));
    }
    EXPECT_TRUE(Same(~pa, ~a));
    EXPECT_EQ(static_cast<std::uint64_t>(pa), static_cast<std::uint64_t>(a));
    // Rounded twice (high half, then the sum): within an ulp, enough for a root's first guess.
    EXPECT_NEAR(static_cast<double>(pa), static_cast<double>(a), static_cast<double>(a) * 0x1p-52);
    for (Native b : operands) {
      const PortableUInt128 pb = Portable(b);
      EXPECT_TRUE(Same(pa + pb, a + b));
      EXPECT_TRUE(Same(pa - pb, a - b));
      EXPECT_TRUE(Same(pa * pb, a * b));
      EXPECT_TRUE(Same(pa & pb, a & b) && Same(pa | pb, a | b) && Same(pa ^ pb, a ^ b));
      EXPECT_EQ(pa < pb, a < b);
      EXPECT_EQ(pa == pb, a == b);
      if (b != 0) {
        EXPECT_TRUE(Same(pa / pb, a / b));
        EXPECT_TRUE(Same(pa % pb, a % b));
      }
    }
  }
  // The fraction is dropped, so 3.75 gives 3. The literal 18446744073709551615.0 rounds to 2^64,
  // which sets the high half to 1 and the low half to 0.
  for (double d : {0.0, 0.5, 1.0, 3.75, 1e18, 18446744073709551615.0, 1e30, 3.4e38})
    EXPECT_TRUE(Same(PortableUInt128::FromDouble(d), static_cast<Native>(d))) << d;
}

TEST(WideInt, SignedArithmeticAsTheCompilersOwn) {
  std::vector<NativeSigned> operands;
  for (Native v : Operands()) {
    // Halving clears the top bit, so the value fits the signed type and its negation cannot
    // overflow. The minimum, -2^127, is never an operand, which also keeps a / -1 defined below.
    operands.push_back(static_cast<NativeSigned>(v >> 1));
    operands.push_back(-static_cast<NativeSigned>(v >> 1));
  }
  // Negates as unsigned because a wrapped result may be -2^127, whose signed negation would
  // overflow.
  const auto same = [](PortableInt128 p, NativeSigned n) {
    return static_cast<std::int64_t>(p) == static_cast<std::int64_t>(n) && (p < 0) == (n < 0) &&
           p.Magnitude() == Portable(n < 0 ? Native{0} - static_cast<Native>(n) : static_cast<Native>(n));
  };
  for (NativeSigned a : operands) {
    const PortableInt128 pa(Portable(static_cast<Native>(a)));
    for (NativeSigned b : operands) {
      const PortableInt128 pb(Portable(static_cast<Native>(b)));
      // The compiler's sums and products wrap only as unsigned: signed overflow is undefined.
      const auto wrapped = [](Native v) { return static_cast<NativeSigned>(v); };
      const Native ua = static_cast<Native>(a), ub = static_cast<Native>(b);
      EXPECT_TRUE(same(pa * pb, wrapped(ua * ub)));
      EXPECT_TRUE(same(pa + pb, wrapped(ua + ub)) && same(pa - pb, wrapped(ua - ub)));
      EXPECT_EQ(pa < pb, a < b);
      if (b != 0) {
        EXPECT_TRUE(same(pa / pb, a / b));
        EXPECT_TRUE(same(pa % pb, a % b));
      }
    }
  }
}
#else
// Fails instead of skipping, so a build that compared nothing cannot pass.
TEST(WideInt, NoCompilerFormToCompareWith) { GTEST_FAIL() << "run this test where the compiler has __int128"; }
#endif

}  // namespace
}  // namespace mp
