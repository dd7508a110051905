// Numeric helpers shared by every part of the simulation.
#pragma once

#include <cstdint>

// A double operation rounds once, to a double. Where the compiler keeps
// doubles in x87 registers (32-bit x86 without SSE2 arithmetic) they round
// twice, and the rule's exact roundings (ties to even at 2^52) are lost.
#if defined(__FLT_EVAL_METHOD__) && __FLT_EVAL_METHOD__ != 0
#error "doubles must be computed as doubles (FLT_EVAL_METHOD 0): on 32-bit x86 build with -msse2 -mfpmath=sse"
#endif

namespace mp {

using ColorRef = std::uint32_t;  // 0x00BBGGRR, red in the low byte

constexpr ColorRef kBlack = 0x000000;
constexpr ColorRef kRed = 0x0000FF;
constexpr ColorRef kGreen = 0x008000;
constexpr ColorRef kBlue = 0xFF0000;
constexpr ColorRef kYellow = 0x00FFFF;
constexpr ColorRef kWhite = 0xFFFFFF;
constexpr ColorRef kSilver = 0xC0C0C0;

constexpr ColorRef RGBColor(int r, int g, int b) {
  return static_cast<ColorRef>(r) | (static_cast<ColorRef>(g) << 8) | (static_cast<ColorRef>(b) << 16);
}

// Nearest integer, ties to even; NaN or a value outside the 64-bit range raises
// the invalid-operation error. Every value rounded is a double, so this is
// the same on every platform.
std::int64_t RoundHalfEven(double v);
// Whether RoundHalfEven(v) succeeds.
bool RoundsToInt64(double v);
// A tenth of v, rounded half to even, in integers: what the original
// computes as v / 10 in extended precision and rounds (exact for every v,
// as a tie v / 10 = k + 1/2 is exact there too).
inline std::int64_t RoundedTenth(std::int64_t v) {
  std::int64_t q = v / 10, r = v % 10;
  if (r < 0) {
    r += 10;
    --q;
  }
  if (r > 5 || (r == 5 && (q & 1))) ++q;
  return q;
}

// 32-bit two's-complement difference, as the original integer arithmetic wraps.
inline std::int32_t WrapSub(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
inline std::int32_t WrapAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// Rounded distance between two integer points in extended precision. Results of
// 2^31 and more are held at 2^31 - 1 so far points never look near.
std::int32_t PointDistance(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);

// Integer form of the rounded square root: the same as the extended path for
// every distance below 2^25 (not beyond, where the stored double can tie).
std::int32_t RoundedSqrt(std::int64_t d2);

// The generator is a 32-bit state that every draw advances; each plate owns
// one (the original program's never-seeded one starts at 0). A draw of
// 0 .. n - 1 from the given state.
std::int32_t RandomInt(std::int32_t n, std::uint32_t& seed);
// The state the generator reaches from seed after draws draws.
std::uint32_t SeedAfter(std::uint32_t seed, std::uint64_t draws);

}  // namespace mp
