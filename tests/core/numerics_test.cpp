/*
 * Holds the numeric helpers, the error texts and the agent list to exact results, mostly through
 * tables of inputs and expected outputs. RoundedSqrt has no table: it is compared with
 * PointDistance and with RoundHalfEven of an extended-precision root. The random generator's whole
 * state is the caller's 32-bit seed, which RandomInt advances in place and SeedAfter computes for
 * a given number of draws. Refused input is expected as a PlateError whose text matches in full.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "model/agent_list.h"
#include "model/errors.h"
#include "model/numerics.h"

namespace mp {
namespace {

TEST(RoundHalfEven, TiesGoToEven) {
  // 0.5 goes down to 0 and 1.5 up to 2, as both ties take the even neighbour. 4294967301 is 2^32 +
  // 5, so a 32-bit result would lose it. -2^63 is the lowest valid value.
  const struct { long double in; std::int64_t out; } cases[] = {
      {0.5L, 0}, {1.5L, 2}, {2.5L, 2}, {-0.5L, 0}, {-1.5L, -2}, {-2.5L, -2},
      {2.4L, 2}, {2.6L, 3}, {-2.6L, -3}, {77.7L, 78}, {4294967301.0L, 4294967301LL},
      {-9223372036854775808.0L, INT64_MIN}};
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.in), c.out) << static_cast<double>(c.in);
}

TEST(RoundHalfEven, NaNAndOutOfRangeRaiseInvalidOperation) {
  // 2^63 is the first value too large for the result type, one above INT64_MAX, while -2^63 is
  // still accepted in the test above.
  for (long double v : {static_cast<long double>(NAN), 9223372036854775808.0L, 1e19L, -1e19L,
                        static_cast<long double>(INFINITY)}) {
    try {
      RoundHalfEven(v);
      ADD_FAILURE() << "no error for " << static_cast<double>(v);
    } catch (const PlateError& e) {
      EXPECT_STREQ(e.what(), "Ungültige Gleitkommaoperation");
    }
  }
}

TEST(RandomInt, NeverSeededSequence) {
  std::uint32_t generator = 0;
  // The state becomes state * 134775813 + 1 in 32 bits, and the draw is (state * range) >> 32.
  // From 0 the state is 1, and 777 >> 32 is 0. Next it is 134775814, and times 450 that is about
  // 14.12 * 2^32, hence 14.
  EXPECT_EQ(RandomInt(777, generator), 0);
  EXPECT_EQ(RandomInt(450, generator), 14);
  EXPECT_EQ(generator, 134775814u);
  generator = 0xFFFFFFFFu;  // the product wraps in 32 bits, the draw uses 64
  const std::uint32_t next = 0xFFFFFFFFu * 134775813u + 1u;
  EXPECT_EQ(RandomInt(1000, generator), static_cast<std::int32_t>((static_cast<std::uint64_t>(next) * 1000) >> 32));
}

// Jumping ahead lands where drawing one by one does; the period is 2^32.
TEST(RandomInt, SeedAfterJumpsAsDrawingDoes) {
  for (const std::uint32_t start : {0u, 1u, 0xFFFFFFFFu, 123456789u}) {
    std::uint32_t seed = start;
    for (std::uint64_t k = 0; k <= 1000; ++k) {
      // Compared before the draw, so k = 0 checks that no draws leave the seed as it is.
      ASSERT_EQ(SeedAfter(start, k), seed) << start << " after " << k;
      RandomInt(3, seed);
    }
    EXPECT_EQ(SeedAfter(start, std::uint64_t{1} << 32), start);
    EXPECT_EQ(SeedAfter(start, (std::uint64_t{1} << 32) + 1001), seed);  // the loop drew once more
  }
}

TEST(PointDistance, RoundedEuclideanWithWrappingDifferences) {
  // From INT32_MAX to INT32_MIN the true difference of 2^32 - 1 wraps to 1 or -1, hence distance
  // 1.
  const struct { std::int32_t x1, y1, x2, y2, d; } cases[] = {
      {0, 0, 3, 4, 5}, {0, 0, 1, 1, 1}, {7, 7, 7, 7, 0}, {0, 0, 1, 2, 2},  // sqrt 5 = 2.236
      {INT32_MAX, 0, INT32_MIN, 0, 1},                                     // differences wrap
      {0, 0, INT32_MAX, 0, INT32_MAX},
      {0, 0, INT32_MIN, INT32_MIN, INT32_MAX},  // 2^31 * sqrt 2 is held at 2^31 - 1
      {-1, 0, INT32_MAX, 0, INT32_MAX}};        // a difference of -2^31 is held too
  for (const auto& c : cases) {
    EXPECT_EQ(PointDistance(c.x1, c.y1, c.x2, c.y2), c.d) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    // Swapping the points must not matter, even where the difference wraps.
    EXPECT_EQ(PointDistance(c.x2, c.y2, c.x1, c.y1), c.d);
  }
}

// The integer root must agree with the extended-precision path for every
// distance below 2^25, above all next to the half-way points.
TEST(RoundedSqrt, AgreesWithExtendedPathBelowTwoTo25) {
  std::mt19937_64 gen(42);
  std::uniform_int_distribution<std::int32_t> diff(-23000000, 23000000);  // distances below 2^25
  for (int k = 0; k < 200000; ++k) {
    // Every third dy is 0, which makes d2 a perfect square with root |dx|.
    const std::int32_t dx = diff(gen), dy = k % 3 == 0 ? 0 : diff(gen);
    // Widened before multiplying: 23000000 squared is 5.29e14, far beyond 32 bits.
    const std::int64_t d2 = static_cast<std::int64_t>(dx) * dx + static_cast<std::int64_t>(dy) * dy;
    ASSERT_EQ(RoundedSqrt(d2), PointDistance(0, 0, dx, dy)) << dx << "," << dy;
  }
  std::uniform_int_distribution<std::int64_t> root(1, (1LL << 25) - 1);
  for (int k = 0; k < 200000; ++k) {
    const std::int64_t r = root(gen);
    // (r + 1/2)^2 is r*r + r + 1/4, so r*r + r must round to r and the next integer to r + 1. For
    // r = 3, 12 gives 3 (3.46) and 13 gives 4 (3.61). The last two values straddle the half-way
    // point below r in the same way.
    for (std::int64_t d2 : {r * r + r, r * r + r + 1, r * r, r * r - 1, r * r - r, r * r - r + 1}) {
      const long double extended = sqrtl(static_cast<long double>(d2));
      ASSERT_EQ(RoundedSqrt(d2), RoundHalfEven(static_cast<double>(extended))) << d2;
    }
  }
  // Beyond 2^25 the stored double can land on a half-way point: the integer
  // form must not be used there.
  const std::int64_t r = 45204117, d2 = r * r + r;
  // The root lies about 1/(8r) = 2.8e-9 below r + 1/2, but doubles of this size are 7.5e-9 apart.
  // It is stored as 45204117.5, and the tie goes to the even 45204118.
  EXPECT_EQ(RoundHalfEven(static_cast<double>(sqrtl(static_cast<long double>(d2)))), r + 1);
  EXPECT_EQ(RoundedSqrt(d2), r);
}

TEST(Errors, DisplayTextAddsFullStopOnlyAfterCharactersAboveDot) {
  // The last character decides by its code: '-' (45) and ')' (41) lie below '.' (46) and get
  // nothing, '/' (47) lies above and gets the stop.
  const struct { const char* in; const char* out; } cases[] = {
      {"Ungültige Gleitkommaoperation", "Ungültige Gleitkommaoperation."},
      {"Listenindex überschreitet das Maximum (120)", "Listenindex überschreitet das Maximum (120)"},
      {"", ""}, {"Ende.", "Ende."}, {"a-", "a-"}, {"x/", "x/."}};
  for (const auto& c : cases) EXPECT_EQ(ErrorDisplayText(c.in), c.out);
}

TEST(AgentList, BoundsAndCountErrors) {
  AgentList list;
  list.Add(std::make_unique<Agent>());
  EXPECT_NO_THROW(list.Get(0));
  // With one agent only index 0 is valid. The number in the text is the index asked for, not the
  // maximum.
  const struct { int index; const char* text; } bad[] = {
      {1, "Listenindex überschreitet das Maximum (1)"}, {-1, "Listenindex überschreitet das Maximum (-1)"}};
  for (const auto& b : bad) {
    try {
      list.Get(b.index);
      ADD_FAILURE();
    } catch (const PlateError& e) {
      EXPECT_STREQ(e.what(), b.text);
    }
  }
  try {
    list.SetCount(-70);
    ADD_FAILURE();
  } catch (const PlateError& e) {
    EXPECT_STREQ(e.what(), "Zu viele Einträge in der Liste (-70)");
  }
  // The refused SetCount must leave the list as it was.
  EXPECT_EQ(list.Count(), 1);
  list.SetCount(0);
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace
}  // namespace mp
