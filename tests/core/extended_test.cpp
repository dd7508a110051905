// The software form of extended precision gives the hardware's results, bit
// for bit: on millions of random inputs and on the cases where rounding is
// hardest (ties, values that round across the 64-bit significand, tiny,
// subnormal and huge values, overflow at the store).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "model/extended.h"
#include "model/numerics.h"

#ifdef MOVEPLATE_HAS_X87_EXTENDED

namespace mp {
namespace {

std::string Bits(double v) { return std::to_string(std::bit_cast<std::uint64_t>(v)); }

// Equal, or both NaN (their payloads never leave the rule: a NaN kick stops).
::testing::AssertionResult Same(double hardware, double software) {
  if ((std::isnan(hardware) && std::isnan(software)) || Bits(hardware) == Bits(software))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "hardware " << hardware << " (" << Bits(hardware) << "), software "
                                       << software << " (" << Bits(software) << ")";
}

// Doubles of every kind: any bit pattern, near powers of two, small integers.
double AnyDouble(std::mt19937_64& random) {
  switch (random() % 4) {
    case 0: return std::bit_cast<double>(random());
    case 1: {
      const int power = static_cast<int>(random() % 2200) - 1100;
      return std::ldexp(1.0 + std::ldexp(static_cast<double>(random() % 64) - 32, -52), power) * (random() % 2 ? 1 : -1);
    }
    case 2: return static_cast<double>(static_cast<std::int64_t>(random() % 2000001) - 1000000) / 64.0;
    default: return std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 140) - 70);
  }
}

TEST(SoftExtended, TheKickIsTheHardwaresOnRandomAndHardCases) {
  std::mt19937_64 random(1);
  const double factors[] = {0.5, 0.9, 1.1, 0.95, 1.05, 2.0, 1e-300, 1e300, 3.0, 0.1};
  for (int k = 0; k < 2000000; ++k) {
    const auto add = static_cast<std::int32_t>(random() % 3) - 1;
    const double v = AnyDouble(random);
    const double factor = k % 2 ? factors[random() % std::size(factors)] : AnyDouble(random);
    ASSERT_TRUE(Same(hardware::KickProduct(add, v, factor), software::KickProduct(add, v, factor)))
        << "add " << add << " v " << Bits(v) << " factor " << Bits(factor);
  }
  // Products of whole numbers whose exact product needs 53 to 66 bits: ties
  // between doubles, and values just beside them after 64 bits.
  for (int k = 0; k < 1000000; ++k) {
    const int bits = 53 + static_cast<int>(random() % 14);
    const int left = 20 + static_cast<int>(random() % (bits - 39));
    const auto whole = [&](int n) { return static_cast<double>((random() >> (64 - n)) | (std::uint64_t{1} << (n - 1)) | 1); };
    const double v = std::ldexp(whole(left), static_cast<int>(random() % 40) - 20);
    const double factor = std::ldexp(whole(bits - left), static_cast<int>(random() % 40) - 20);
    const auto add = static_cast<std::int32_t>(random() % 3) - 1;
    ASSERT_TRUE(Same(hardware::KickProduct(add, v, factor), software::KickProduct(add, v, factor)))
        << "add " << add << " v " << Bits(v) << " factor " << Bits(factor);
  }
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> hard = {std::numeric_limits<double>::min(), std::numeric_limits<double>::max()};
  for (int power = -1100; power <= 1100; power += 1)
    for (const double d : {-2.0, -1.0, 0.0, 1.0, 2.0}) hard.push_back(std::ldexp(1.0, power) + std::ldexp(d, power - 52));
  for (int power = 50; power <= 70; ++power)  // 1 + 2^k: a 64-bit significand's last bit, and ties past it
    for (const double d : {-1.0, 0.0, 1.0}) hard.push_back(std::ldexp(1.0, power) + std::ldexp(d, power - 52));
  // Each hard value against a few of every kind, on both sides.
  const std::vector<double> few = {0.0, -0.0, inf, -inf, nan, std::numeric_limits<double>::denorm_min(),
                                   std::numeric_limits<double>::max(), 0.5, 0.9, 1.1, 3.0, 1e-300, 1e300,
                                   std::ldexp(1.0, 64) + std::ldexp(1.0, 12), 1.0 + std::ldexp(1.0, -52),
                                   -1.0, -0.8};  // a sum of nothing, signed by the factor
  for (const double v : hard)
    for (const double other : few)
      for (const std::int32_t add : {-1, 0, 1}) {
        ASSERT_TRUE(Same(hardware::KickProduct(add, v, other), software::KickProduct(add, v, other)))
            << "add " << add << " v " << Bits(v) << " factor " << Bits(other);
        ASSERT_TRUE(Same(hardware::KickProduct(add, other, v), software::KickProduct(add, other, v)))
            << "add " << add << " v " << Bits(other) << " factor " << Bits(v);
      }
}

TEST(SoftExtended, TheDistanceRootIsTheHardwaresOnRandomAndHardCases) {
  std::mt19937_64 random(2);
  for (int k = 0; k < 2000000; ++k) {
    const int bits = static_cast<int>(random() % 64);
    const auto pick = [&] {
      const std::int64_t v = static_cast<std::int64_t>(random() >> (63 - bits));
      return random() % 2 ? v : -v;
    };
    const std::int64_t dx = pick(), dy = k % 3 ? pick() : static_cast<std::int64_t>(random() % 1000);
    ASSERT_TRUE(Same(hardware::DistanceRoot(dx, dy), software::DistanceRoot(dx, dy))) << dx << " " << dy;
  }
  // Squares next to each other, half-way roots, the ends of the range.
  for (std::int64_t r = 1; r < 3000; ++r)
    for (std::int64_t d = -2; d <= 2; ++d)
      ASSERT_TRUE(Same(hardware::DistanceRoot(r * r + r + d, 0), software::DistanceRoot(r * r + r + d, 0)));
  const std::int64_t ends[] = {0, 1, -1, INT32_MAX, INT32_MIN, INT64_MAX, INT64_MIN, std::int64_t{1} << 32,
                               (std::int64_t{1} << 32) + 1, std::int64_t{3037000499}, std::int64_t{3037000500}};
  for (const std::int64_t dx : ends)
    for (const std::int64_t dy : ends) ASSERT_TRUE(Same(hardware::DistanceRoot(dx, dy), software::DistanceRoot(dx, dy)));
}

TEST(SoftExtended, TheEllipseTestIsTheHardwaresOnRandomAndHardCases) {
  std::mt19937_64 random(3);
  for (int k = 0; k < 2000000; ++k) {
    const std::int64_t scale = std::int64_t{1} << (random() % 40);
    const std::int64_t w = 1 + static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(2 * scale));
    const std::int64_t h = 1 + static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(2 * scale));
    const std::int64_t dx = static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(2 * w + 1)) - w;
    const std::int64_t dy = static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(2 * h + 1)) - h;
    ASSERT_EQ(hardware::WithinEllipse(dx, w, dy, h), software::WithinEllipse(dx, w, dy, h))
        << dx << "/" << w << " " << dy << "/" << h;
  }
  // Every pixel of ellipses whose edge passes exactly through pixel centres.
  for (std::int64_t w = 1; w < 60; ++w)
    for (std::int64_t h = 1; h < 60; h += 7)
      for (std::int64_t dx = -w; dx <= w; ++dx)
        for (std::int64_t dy = -h; dy <= h; ++dy)
          ASSERT_EQ(hardware::WithinEllipse(dx, w, dy, h), software::WithinEllipse(dx, w, dy, h));
}

// The tenth the mouse force takes, in integers, against the hardware's.
TEST(SoftExtended, TheRoundedTenthIsTheHardwaresForEveryKindOfOffset) {
  std::mt19937_64 random(4);
  const auto hardwareTenth = [](std::int32_t v) { return static_cast<std::int64_t>(std::rintl(v / 10.0L)); };
  for (std::int32_t v = -100000; v <= 100000; ++v) ASSERT_EQ(RoundedTenth(v), hardwareTenth(v)) << v;
  for (int k = 0; k < 1000000; ++k) {
    const auto v = static_cast<std::int32_t>(random());
    ASSERT_EQ(RoundedTenth(v), hardwareTenth(v)) << v;
  }
  for (const std::int32_t v : {INT32_MIN, INT32_MIN + 5, INT32_MAX, INT32_MAX - 2, 777, 450})
    EXPECT_EQ(RoundedTenth(v), hardwareTenth(v)) << v;
}

}  // namespace
}  // namespace mp

#endif
