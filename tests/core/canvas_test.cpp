#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <random>
#include <vector>
#include <set>
#include <tuple>
#include <utility>

#include "raster/canvas.h"
#include "raster/line_rule.h"

namespace mp {
namespace {

class CanvasTest : public ::testing::Test {
 protected:
  CanvasTest() {
    bitmap.SetWidth(20);
    bitmap.SetHeight(20);
  }
  // Pixels that are not white, as a picture with one letter per colour.
  std::set<std::pair<int, int>> Painted(ColorRef colour) const {
    std::set<std::pair<int, int>> s;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x)
        if (canvas().Pixel(x, y) == colour) s.insert({x, y});
    return s;
  }
  Canvas& canvas() const { return const_cast<Bitmap&>(bitmap).GetCanvas(); }
  Bitmap bitmap;
};

TEST_F(CanvasTest, RectangleLeavesOutRightAndBottomEdges) {
  canvas().penColor = kRed;
  canvas().brushColor = kBlue;
  canvas().Rectangle(6, 5, 2, 2);  // corners in any order
  std::set<std::pair<int, int>> outline, fill;
  for (int y = 2; y <= 4; ++y)
    for (int x = 2; x <= 5; ++x) (x == 2 || x == 5 || y == 2 || y == 4 ? outline : fill).insert({x, y});
  EXPECT_EQ(Painted(kRed), outline);
  EXPECT_EQ(Painted(kBlue), fill);
  EXPECT_EQ(canvas().Pixel(6, 3), kWhite);
  EXPECT_EQ(canvas().Pixel(3, 5), kWhite);
}

TEST_F(CanvasTest, RectangleClipsAtTheBitmapEdge) {
  canvas().penColor = kRed;
  canvas().brushColor = kBlue;
  canvas().Rectangle(-5, -5, 3, 3);
  EXPECT_EQ(canvas().Pixel(0, 0), kBlue);  // the outline lies outside
  EXPECT_EQ(canvas().Pixel(2, 1), kRed);
  EXPECT_EQ(canvas().Pixel(3, 3), kWhite);
}

// A radius-3 agent box is a 6 x 6 disc: four corners cut, a ring of 16
// outline pixels around 16 fill pixels.
TEST_F(CanvasTest, EllipseInBoxIsDiscWithOnePixelOutline) {
  canvas().penColor = kGreen;
  canvas().brushColor = kRed;
  canvas().Ellipse(7, 7, 13, 13);
  std::set<std::pair<int, int>> fill;
  for (int y = 8; y <= 11; ++y)
    for (int x = 8; x <= 11; ++x) fill.insert({x, y});
  EXPECT_EQ(Painted(kRed), fill);
  const auto outline = Painted(kGreen);
  EXPECT_EQ(outline.size(), 16u);
  for (auto corner : {std::pair{7, 7}, {12, 7}, {7, 12}, {12, 12}}) EXPECT_EQ(outline.count(corner), 0u);
  EXPECT_EQ(outline.count({7, 8}), 1u);
  EXPECT_EQ(outline.count({9, 12}), 1u);
  EXPECT_EQ(canvas().Pixel(13, 10), kWhite);
}

// The ellipse rule stated directly: a pixel is inside when its centre lies in
// the ellipse inscribed in the box, and outline when a 4-neighbour is not.
TEST_F(CanvasTest, EllipsesFollowThePixelCentreRuleForAllSmallSizes) {
  for (int w = 1; w <= 18; ++w) {
    for (int h : {1, 2, 3, 6, 7, 12, 17, 18}) {
      for (int x0 : {-4, 3}) {
        Bitmap b;
        b.SetWidth(20);
        b.SetHeight(24);
        b.GetCanvas().penColor = kGreen;
        b.GetCanvas().brushColor = kRed;
        b.GetCanvas().Ellipse(x0, 2, x0 + w, 2 + h);
        auto inside = [&](int x, int y) {
          const double dx = (x - x0 + 0.5) - w / 2.0, dy = (y - 2 + 0.5) - h / 2.0;
          return x >= x0 && x < x0 + w && y >= 2 && y < 2 + h &&
                 (dx * dx) / (w * w / 4.0) + (dy * dy) / (h * h / 4.0) <= 1.0;
        };
        for (int y = 0; y < 24; ++y)
          for (int x = 0; x < 20; ++x) {
            const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
            const ColorRef expected = !inside(x, y) ? kWhite : edge ? kGreen : kRed;
            ASSERT_EQ(b.GetCanvas().Pixel(x, y), expected) << w << "x" << h << " at " << x0 << ": " << x << "," << y;
          }
        // The runs handed out for small boxes are the same pixels.
        if (w > kSmallEllipse || h > kSmallEllipse) continue;
        const std::vector<PixelRun>& runs = EllipseRuns(w, h);
        ASSERT_EQ(runs.size(), static_cast<std::size_t>(h));
        for (int r = 0; r < h; ++r)
          for (int x = 0; x < w; ++x)
            ASSERT_EQ(inside(x0 + x, 2 + r), x >= runs[r].lo && x <= runs[r].hi) << w << "x" << h << ": " << x << "," << r;
      }
    }
  }
}

TEST_F(CanvasTest, HugeEllipseIsClippedAndFinishes) {
  canvas().penColor = kGreen;
  canvas().brushColor = kRed;
  canvas().Ellipse(INT32_MIN + 10, INT32_MIN + 10, INT32_MAX - 10, INT32_MAX - 10);
  EXPECT_EQ(canvas().Pixel(10, 10), kRed);  // deep inside a giant disc
}

TEST_F(CanvasTest, LineLeavesOutItsEndPoint) {
  canvas().penColor = kRed;
  canvas().MoveTo(0, 0);
  canvas().LineTo(5, 2);
  const std::set<std::pair<int, int>> expected = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}};
  EXPECT_EQ(Painted(kRed), expected);
  canvas().penColor = kBlue;
  canvas().LineTo(5, 6);  // continues from the last end point
  const std::set<std::pair<int, int>> vertical = {{5, 2}, {5, 3}, {5, 4}, {5, 5}};
  EXPECT_EQ(Painted(kBlue), vertical);
}

// Reference rule without clipping: from the lesser end point, step t along the
// major axis with the minor offset t * minor / n rounded half up; the line's
// own end point is left out.
std::set<std::pair<int, int>> NaiveLine(long long ax, long long ay, long long bx, long long by) {
  std::set<std::pair<int, int>> s;
  const bool forward = ax < bx || (ax == bx && ay <= by);
  const long long x0 = forward ? ax : bx, y0 = forward ? ay : by;
  const long long dx = (forward ? bx : ax) - x0, dy = (forward ? by : ay) - y0;
  const long long n = std::max(std::llabs(dx), std::llabs(dy));
  for (long long t = forward ? 0 : 1; t <= (forward ? n - 1 : n); ++t) {
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const long long amin = xMajor ? std::llabs(dy) : std::llabs(dx);
    const long long off = (2 * t * amin + n) / (2 * n);
    const long long x = xMajor ? x0 + (dx < 0 ? -t : t) : x0 + (dx < 0 ? -off : off);
    const long long y = xMajor ? y0 + (dy < 0 ? -off : off) : y0 + (dy < 0 ? -t : t);
    if (x >= 0 && x < 20 && y >= 0 && y < 20) s.insert({static_cast<int>(x), static_cast<int>(y)});
  }
  return s;
}

TEST_F(CanvasTest, ClippedLinesMatchTheUnclippedRule) {
  const struct { int x0, y0, x1, y1; } lines[] = {
      {-1000000, 5, 1000000, 13}, {25, -300000, 3, 400000}, {19, 19, -7, -30}, {-50, 60, 70, -40}, {3, 3, 3, 3},
      {1000000, 13, -1000000, 5}, {3, 400000, 25, -300000}, {2, 2, 17, 9}, {17, 9, 2, 2}, {0, 0, 5, 5},
      {5, 0, 0, 5}, {4, 1, 4, 15}, {4, 15, 4, 1}, {1, 2, 7, 5}, {7, 5, 1, 2}};
  for (const auto& l : lines) {
    Bitmap b;
    b.SetWidth(20);
    b.SetHeight(20);
    b.GetCanvas().penColor = kRed;
    b.GetCanvas().MoveTo(l.x0, l.y0);
    b.GetCanvas().LineTo(l.x1, l.y1);
    std::set<std::pair<int, int>> got;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x)
        if (b.GetCanvas().Pixel(x, y) == kRed) got.insert({x, y});
    EXPECT_EQ(got, NaiveLine(l.x0, l.y0, l.x1, l.y1)) << l.x0 << "," << l.y0 << " -> " << l.x1 << "," << l.y1;
  }
}

// Both directions cover the same pixels but for their own end points, so a
// line drawn back over itself in the same colour covers the first one.
TEST_F(CanvasTest, LinePixelsDoNotDependOnDirection) {
  for (auto [x0, y0, x1, y1] : {std::array{1, 2, 7, 5}, {2, 1, 5, 7}, {3, 3, 13, 4}, {12, 0, 0, 6}, {0, 6, 12, 0}}) {
    auto forward = NaiveLine(x0, y0, x1, y1), backward = NaiveLine(x1, y1, x0, y0);
    forward.insert({x1, y1});
    backward.insert({x0, y0});
    EXPECT_EQ(forward, backward);
  }
}

// Drawn band by band, a line gives the pixels it gives in one go.
TEST_F(CanvasTest, LineDrawnInBandsMatchesTheWholeLine) {
  const struct { int x0, y0, x1, y1; } lines[] = {
      {1, 2, 17, 9}, {17, 19, 2, 0}, {5, -400000, 9, 300000}, {-900000, 3, 900000, 17}, {0, 0, 19, 19}, {6, 2, 6, 18}};
  for (const auto& l : lines) {
    Bitmap whole, banded;
    for (Bitmap* b : {&whole, &banded}) {
      b->SetWidth(20);
      b->SetHeight(20);
    }
    DrawSegment(whole, l.x0, l.y0, l.x1, l.y1, PixelOf(kRed), 0, 19);
    for (int lo : {0, 7, 8, 13}) DrawSegment(banded, l.x0, l.y0, l.x1, l.y1, PixelOf(kRed), lo, lo == 0 ? 6 : lo == 7 ? 7 : lo == 8 ? 12 : 19);
    EXPECT_TRUE(std::equal(whole.Bits(), whole.Bits() + 400, banded.Bits())) << l.x0 << "," << l.y0;
  }
}

// Offsets worked out each on its own are the pixels of the walk, in its
// order and clipped alike: steep and flat, both directions, near and far end
// points.
TEST(LineOffsets, AreThePixelsOfTheWalk) {
  std::mt19937 random(7);
  auto coordinate = [&](int far) {
    const int c = std::uniform_int_distribution<int>(-12, 52)(random);
    return random() % 40 == 0 ? (random() % 8 == 0 ? (c < 20 ? INT32_MIN : INT32_MAX) : c * far) : c;
  };
  // 196 times the double nearest 1/196 is just below 1: the line from
  // (0, 0) to (98, 49) carries exactly there, first at step 1.
  const std::array<int, 4> exact[] = {{0, 0, 98, 49}, {-20, -10, 78, 39}, {78, 39, -20, -10}, {10, 0, -39, 98}};
  for (int i = 0; i < 20000; ++i) {
    int x0 = coordinate(40000), y0 = coordinate(-30000), x1 = coordinate(-50000), y1 = coordinate(70000);
    int rowLo = static_cast<int>(random() % 44) - 2, colLo = static_cast<int>(random() % 44) - 2;
    int rowHi = rowLo + static_cast<int>(random() % 44), colHi = colLo + static_cast<int>(random() % 44);
    if (i < 4) {
      std::tie(x0, y0, x1, y1) = std::tuple{exact[i][0], exact[i][1], exact[i][2], exact[i][3]};
      std::tie(rowLo, rowHi, colLo, colHi) = std::tuple{0, 39, 0, 39};
    }
    std::vector<std::int64_t> walked, offsets;
    RasterizeSegment(40, 40, x0, y0, x1, y1, rowLo, rowHi, colLo, colHi,
                     [&](std::int64_t, std::int64_t, std::int64_t at) { walked.push_back(at); });
    PlotSegmentOffsets(40, 40, x0, y0, x1, y1, rowLo, rowHi, colLo, colHi,
                       [&](std::int64_t at) { offsets.push_back(at); });
    ASSERT_EQ(walked, offsets) << x0 << "," << y0 << " -> " << x1 << "," << y1 << " rows " << rowLo << ".." << rowHi
                               << " columns " << colLo << ".." << colHi;
  }
}

// Lines between far points across a huge picture (only offsets, no pixels):
// numerators near 2^50, where the quotients still floor exactly, and beyond,
// where the offsets are walked step by step.
TEST(LineOffsets, FarLinesAcrossAHugePicture) {
  constexpr int kSide = 200000;
  const std::array<int, 4> lines[] = {{INT32_MIN, INT32_MIN + 5, INT32_MAX, INT32_MAX},
                                      {INT32_MAX - 3, INT32_MAX, INT32_MIN + 7, INT32_MIN},
                                      {-1000, INT32_MIN, 3000, INT32_MAX}};
  for (const auto& l : lines)
    for (const int last : {60000, kSide - 1}) {
      std::vector<std::int64_t> walked, offsets;
      RasterizeSegment(kSide, kSide, l[0], l[1], l[2], l[3], 0, last, 0, last,
                       [&](std::int64_t, std::int64_t, std::int64_t at) { walked.push_back(at); });
      PlotSegmentOffsets(kSide, kSide, l[0], l[1], l[2], l[3], 0, last, 0, last,
                         [&](std::int64_t at) { offsets.push_back(at); });
      EXPECT_FALSE(walked.empty());
      EXPECT_EQ(walked, offsets) << l[0] << "," << l[1] << " -> " << l[2] << "," << l[3] << " up to " << last;
    }
}

TEST_F(CanvasTest, LineBetweenFarPointsFinishes) {
  canvas().penColor = kRed;
  canvas().MoveTo(INT32_MIN, INT32_MIN);
  canvas().LineTo(INT32_MAX, INT32_MAX);
  EXPECT_EQ(canvas().Pixel(10, 10), kRed);
}

TEST_F(CanvasTest, BitBltCopiesAClippedBlock) {
  Bitmap src;
  src.SetWidth(4);
  src.SetHeight(4);
  src.GetCanvas().penColor = kRed;
  src.GetCanvas().brushColor = kRed;
  src.GetCanvas().Rectangle(0, 0, 4, 4);
  BitBlt(canvas(), -1, 18, 4, 4, src.GetCanvas(), 0, 0);
  const std::set<std::pair<int, int>> expected = {{0, 18}, {1, 18}, {2, 18}, {0, 19}, {1, 19}, {2, 19}};
  EXPECT_EQ(Painted(kRed), expected);
}

}  // namespace
}  // namespace mp
