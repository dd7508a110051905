// The line rule: which pixels a segment covers. A segment's pixels do not
// depend on its direction: they are laid out from the lesser end point (by x,
// then y), the major coordinate moving by one per step and the minor one by
// the step's share of the minor extent, rounded half up. A line drawn from A
// to B covers them all but B.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "model/wide_int.h"

namespace mp {

namespace segment_detail {

// Ceiling of a / b for b > 0.
template <typename T>
std::int64_t CeilDiv(T a, std::int64_t b) {
  T q = a / b;
  if (a % b != 0 && a > 0) ++q;
  return static_cast<std::int64_t>(q);
}

constexpr std::int64_t kSmall = std::int64_t{1} << 28;  // products of two stay in 64 bits

}  // namespace segment_detail

// Where a segment's pixels within a clip rectangle begin, and how to step
// from one to the next: steps t0 .. t1 of the walk from the lesser end point.
struct SegmentWalk {
  bool xMajor;
  std::int64_t t0, t1;
  std::int64_t x, y;        // the pixel at step t0
  std::int64_t rem;         // twice-scaled remainder of the minor offset at t0
  std::int64_t den, step;   // the remainder wraps at den, growing by step
  int smaj, smin;           // directions along the major and minor axis
};

// The walk over the pixels of the line from (fromX, fromY) to (toX, toY) on a
// width x height bitmap within rows rowLo .. rowHi and columns colLo .. colHi;
// false if none lies there. Clipping is exact: far end points cost nothing.
inline bool ClipSegment(int width, int height, std::int32_t fromX, std::int32_t fromY, std::int32_t toX,
                        std::int32_t toY, int rowLo, int rowHi, int colLo, int colHi, SegmentWalk& walk) {
  using segment_detail::CeilDiv;
  using segment_detail::kSmall;
  const bool forward = fromX < toX || (fromX == toX && fromY <= toY);
  const std::int64_t x0 = forward ? fromX : toX, y0 = forward ? fromY : toY;
  const std::int64_t dx = (forward ? toX : fromX) - x0, dy = (forward ? toY : fromY) - y0;
  const std::int64_t adx = std::llabs(dx), ady = std::llabs(dy);
  const std::int64_t n = std::max(adx, ady);
  if (n == 0) return false;
  rowLo = std::max(rowLo, 0);
  rowHi = std::min(rowHi, height - 1);
  colLo = std::max(colLo, 0);
  colHi = std::min(colHi, width - 1);
  if (rowLo > rowHi || std::max(y0, y0 + dy) < rowLo || std::min(y0, y0 + dy) > rowHi) return false;
  if (colLo > colHi || x0 + dx < colLo || x0 > colHi) return false;
  const bool xMajor = adx >= ady;
  const std::int64_t major0 = xMajor ? x0 : y0, minor0 = xMajor ? y0 : x0;
  const int smaj = (xMajor ? dx : dy) < 0 ? -1 : 1, smin = (xMajor ? dy : dx) < 0 ? -1 : 1;
  const std::int64_t amin = xMajor ? ady : adx;
  const std::int64_t majLo = xMajor ? colLo : rowLo, majHi = xMajor ? colHi : rowHi;
  const std::int64_t minLo = xMajor ? rowLo : colLo, minHi = xMajor ? rowHi : colHi;
  // Steps t = 0 .. n; the end point is step n going forward, step 0 backward.
  std::int64_t t0 = forward ? 0 : 1, t1 = forward ? n - 1 : n;
  const std::int64_t den = 2 * n;
  std::int64_t q = 0, rem = n;  // minor offset and twice-scaled remainder at step t0
  const bool inside = x0 >= colLo && x0 + dx <= colHi && std::min(y0, y0 + dy) >= rowLo && std::max(y0, y0 + dy) <= rowHi;
  if (inside) {
    if (t0 == 1 && (rem += 2 * amin) >= den) {
      rem -= den;
      q = 1;
    }
  } else {
    // Steps whose major coordinate lies in range.
    if (smaj > 0) {
      t0 = std::max(t0, majLo - major0);
      t1 = std::min(t1, majHi - major0);
    } else {
      t0 = std::max(t0, major0 - majHi);
      t1 = std::min(t1, major0 - majLo);
    }
    // Steps whose minor offset k lies in range: the offset at step t is
    // floor((2t * amin + n) / 2n), which is at least k exactly when
    // t >= ceil((2nk - n) / 2amin).
    const std::int64_t kLo = smin > 0 ? minLo - minor0 : minor0 - minHi;
    const std::int64_t kHi = smin > 0 ? minHi - minor0 : minor0 - minLo;
    if (kHi < 0) return false;
    const bool small = n < kSmall && kHi < kSmall;
    if (amin == 0) {
      if (kLo > 0) return false;
    } else if (small) {
      if (kLo > 0) t0 = std::max(t0, CeilDiv<std::int64_t>(2 * n * kLo - n, 2 * amin));
      t1 = std::min(t1, CeilDiv<std::int64_t>(2 * n * (kHi + 1) - n, 2 * amin) - 1);
    } else {
      const Int128 twoN = Int128(2) * n;
      if (kLo > 0) t0 = std::max(t0, CeilDiv<Int128>(twoN * kLo - n, 2 * amin));
      t1 = std::min(t1, CeilDiv<Int128>(twoN * (kHi + 1) - n, 2 * amin) - 1);
    }
    if (t0 > t1) return false;
    if (small) {
      q = (2 * t0 * amin + n) / den;
      rem = (2 * t0 * amin + n) % den;
    } else {
      const Int128 num0 = Int128(2) * t0 * amin + n;
      q = static_cast<std::int64_t>(num0 / den);
      rem = static_cast<std::int64_t>(num0 % den);
    }
  }
  const std::int64_t major = major0 + smaj * t0, minor = minor0 + smin * q;
  walk = {xMajor, t0, t1, xMajor ? major : minor, xMajor ? minor : major, rem, den, 2 * amin, smaj, smin};
  return true;
}

// Calls plot(x, y, y * width + x) for every pixel of the line from (fromX, fromY) to (toX, toY)
// that lies on a width x height bitmap within rows rowLo .. rowHi and columns
// colLo .. colHi, in order from the lesser end point.
template <typename Plot>
void RasterizeSegment(int width, int height, std::int32_t fromX, std::int32_t fromY, std::int32_t toX,
                      std::int32_t toY, int rowLo, int rowHi, int colLo, int colHi, Plot&& plot) {
  SegmentWalk w;
  if (!ClipSegment(width, height, fromX, fromY, toX, toY, rowLo, rowHi, colLo, colHi, w)) return;
  std::int64_t x = w.x, y = w.y, at = y * width + x, rem = w.rem;
  const std::int64_t sx = w.xMajor ? w.smaj : w.smin, sy = w.xMajor ? w.smin : w.smaj;
  // One step moves along the major axis, and along the minor one on a carry.
  const std::int64_t majX = w.xMajor ? sx : 0, majY = w.xMajor ? 0 : sy, minX = w.xMajor ? 0 : sx, minY = w.xMajor ? sy : 0;
  const std::int64_t majAt = majY * width + majX, minAt = minY * width + minX;
  // A copy of our own, whose captures stay in registers: the pixels written
  // through it could otherwise be taken to change them.
  auto put = plot;
  const std::int64_t step = w.step, den = w.den;
  for (std::int64_t t = w.t0; t <= w.t1; ++t) {
    put(x, y, at);
    const std::int64_t next = rem + step;
    // Carries come at the slope's rhythm, which a branch keeps missing.
    const std::int64_t carry = -static_cast<std::int64_t>(next >= den);  // all ones on a carry
    rem = next - (den & carry);
    at += majAt + (minAt & carry);
    x += majX + (minX & carry);
    y += majY + (minY & carry);
  }
}

// The same pixels as RasterizeSegment, in the same order, as offsets
// y * width + x only, each worked out on its own rather than from the one
// before: a loop that tests many pixels need not wait for the walk. The minor
// offset after j steps is floor((rem + j * step) / den); with the numerator
// below 2^50 the double quotient of numerator + 1/2 floors to it exactly
// (the fraction is never within 1/(2 den) of the next integer).
template <typename Plot>
void PlotSegmentOffsets(int width, int height, std::int32_t fromX, std::int32_t fromY, std::int32_t toX,
                        std::int32_t toY, int rowLo, int rowHi, int colLo, int colHi, Plot&& plot) {
  SegmentWalk w;
  if (!ClipSegment(width, height, fromX, fromY, toX, toY, rowLo, rowHi, colLo, colHi, w)) return;
  const std::int64_t sx = w.xMajor ? w.smaj : w.smin, sy = w.xMajor ? w.smin : w.smaj;
  const std::int64_t majAt = w.xMajor ? sx : sy * width, minAt = w.xMajor ? sy * width : sx;
  const std::int64_t at0 = w.y * width + w.x, count = w.t1 - w.t0 + 1;
  auto put = plot;
  // Beyond any frame (and in doubles, which cannot overflow): step by step.
  if (static_cast<double>(w.rem) + static_cast<double>(count) * static_cast<double>(w.step) >= 0x1p50) {
    RasterizeSegment(width, height, fromX, fromY, toX, toY, rowLo, rowHi, colLo, colHi,
                     [&put](std::int64_t, std::int64_t, std::int64_t at) { put(at); });
    return;
  }
  const double inverse = 1.0 / static_cast<double>(w.den), step = static_cast<double>(w.step);
  const double first = static_cast<double>(w.rem) + 0.5;
  for (std::int64_t j = 0; j < count; ++j) {
    const auto carries = static_cast<std::int64_t>((first + static_cast<double>(j) * step) * inverse);
    put(at0 + j * majAt + carries * minAt);
  }
}

}  // namespace mp
