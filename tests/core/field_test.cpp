/*
 * Checks the path from agent positions to coloured cells: a coordinate is rounded to a cell index,
 * an occupied cell stamps a value on the 3 by 3 block around it, overlapping stamps add up, and
 * the sum becomes the cell's state and colour. The fixture starts a plate for each test and runs
 * the phases in order, as publishing needs the new sums and painting the published states.
 * Expected values rest on stamps of -55 for blue, 50 for yellow and 0 for red.
 */
#include <gtest/gtest.h>

#include <random>

#include <algorithm>
#include <cmath>

#include "plate/plate.h"
#include "test_support.h"

namespace mp {
namespace {

using test::AddAgent;

TEST(CellIndexOf, HalfWayCoordinatesGoToTheEvenIndex) {
  // The index is (p - 5) / 10 with halves going to the even side: 20 gives 1.5 and so 2, 30 gives
  // 2.5 and so 2 again. At INT32_MIN, subtracting 5 in 32 bits would overflow.
  const struct { std::int32_t p, index; } cases[] = {
      {10, 0}, {20, 2}, {30, 2}, {40, 4}, {15, 1}, {0, 0}, {779, 77}, {780, 78}, {450, 44}, {451, 45},
      {-1, -1}, {-5, -1}, {-6, -1}, {-15, -2}, {INT32_MIN, -214748365}, {INT32_MAX, 214748364}};
  for (const auto& c : cases) EXPECT_EQ(CellGrid::IndexOf(c.p), c.index) << c.p;
  // Working in long double keeps the fraction that integer division would drop: 20 must reach the
  // rounding as 1.5, not 1.
  for (std::int32_t p = -3000; p <= 3000; ++p)
    ASSERT_EQ(CellGrid::IndexOf(p), RoundHalfEven((static_cast<long double>(p) - 5) / 10)) << p;
}

class FieldTest : public ::testing::Test {
 protected:
  FieldTest() { plate.Start(); }
  // One field phase and render, as the step runs them.
  void FieldAndRender() {
    plate.UpdateField();
    plate.PublishField();
    plate.PaintCells(plate.EditFrame().GetCanvas());
  }
  std::int32_t State(int row, int col) const { return plate.Grid().At(row, col).state; }
  // Reads the centre pixel of a cell, 10 pixels to a side: column 20 is read at x = 205.
  ColorRef PixelAtCell(int row, int col) const { return plate.Frame().GetCanvas().Pixel(col * 10 + 5, row * 10 + 5); }
  Plate plate;
};

TEST_F(FieldTest, CreationBuildsTheGridAndBlackFrame) {
  EXPECT_EQ(plate.Grid().Cols(), 78);
  EXPECT_EQ(plate.Grid().Rows(), 45);
  EXPECT_EQ(plate.Grid().At(44, 77).positionX, 775);
  EXPECT_EQ(plate.Grid().At(44, 77).positionY, 445);
  EXPECT_EQ(plate.Grid().At(3, 4).size, 6);
  for (int y = 0; y < 450; y += 7)
    for (int x = 0; x < 777; x += 7) ASSERT_EQ(plate.Frame().GetCanvas().Pixel(x, y), kBlack) << x << "," << y;
}

TEST_F(FieldTest, SingleAttacherFillsItsNeighbourhood) {
  for (AgentKind kind : {AgentKind::Blue, AgentKind::Yellow}) {
    // The blue must go before the yellow is placed in the same cell. The states of the first pass
    // stay, so this also shows that publishing replaces them: the yellow gives 50, not -5.
    plate.EditAgents().SetCount(0);
    AddAgent(plate.EditAgents(), kind, 205, 105);  // cell (10, 20)
    FieldAndRender();
    const std::int32_t value = kind == AgentKind::Blue ? -55 : 50;
    const ColorRef colour = kind == AgentKind::Blue ? RGBColor(0, 0, 55) : RGBColor(50, 50, 0);
    for (int r = 9; r <= 11; ++r)
      for (int c = 19; c <= 21; ++c) {
        EXPECT_EQ(State(r, c), value);
        EXPECT_EQ(PixelAtCell(r, c), colour);
      }
    // Two rows above the agent, just outside its block.
    EXPECT_EQ(State(8, 20), 0);
    EXPECT_EQ(PixelAtCell(8, 20), kBlack);
  }
}

TEST_F(FieldTest, LastAgentInACellDecidesItsStamp) {
  // x = 205, 206 and 207 give 20, 20.1 and 20.2, so all three agents share column 20.
  for (int i = 0; i < 3; ++i) AddAgent(plate.EditAgents(), AgentKind::Blue, 205 + i, 105);
  FieldAndRender();
  EXPECT_EQ(State(10, 20), -55);  // three blues weigh once
  AddAgent(plate.EditAgents(), AgentKind::Red, 206, 106);
  FieldAndRender();
  EXPECT_EQ(State(10, 20), 0);  // the later red removes the stamp
}

TEST_F(FieldTest, SumsKeepFullValueWhileColourIsLimited) {
  // One agent in each cell of the block, numbered 0 to 8 by row; 0 to 4 are blue. Cell (10, 20)
  // lies within reach of all nine, so its sum is 5 * -55 + 4 * 50 = -75.
  for (int r = 9; r <= 11; ++r)
    for (int c = 19; c <= 21; ++c) AddAgent(plate.EditAgents(), (r - 9) * 3 + (c - 19) < 5 ? AgentKind::Blue : AgentKind::Yellow, c * 10 + 5, r * 10 + 5);
  FieldAndRender();
  EXPECT_EQ(State(10, 20), -75);  // five blue, four yellow
  EXPECT_EQ(PixelAtCell(10, 20), RGBColor(0, 0, 75));
  plate.EditAgents().SetCount(0);
  for (int r = 9; r <= 11; ++r)
    for (int c = 19; c <= 21; ++c) AddAgent(plate.EditAgents(), AgentKind::Blue, c * 10 + 5, r * 10 + 5);
  FieldAndRender();
  // Nine blues give 9 * -55 = -495. The state keeps that, while the blue channel stops at 255.
  EXPECT_EQ(State(10, 20), -495);
  EXPECT_EQ(PixelAtCell(10, 20), kBlue);
  for (int r = 0; r < plate.Grid().Rows(); ++r)
    for (int c = 0; c < plate.Grid().Cols(); ++c) ASSERT_EQ(plate.Grid().Sum(r, c), 0);  // cleared by the render
}

TEST_F(FieldTest, BorderCellsCountButPublishZero) {
  // y = 0 gives -0.5, which rounds to row 0. The stamp still reaches row 1, although row 0 itself
  // publishes 0.
  AddAgent(plate.EditAgents(), AgentKind::Yellow, 205, 0);  // row 0
  AddAgent(plate.EditAgents(), AgentKind::Blue, 779, 450);  // cell (44, 77), the last one
  AddAgent(plate.EditAgents(), AgentKind::Blue, 780, 451);  // off the grid
  FieldAndRender();
  EXPECT_EQ(State(0, 20), 0);
  EXPECT_EQ(State(1, 20), 50);
  EXPECT_EQ(State(1, 21), 50);
  EXPECT_EQ(State(43, 76), -55);
  EXPECT_EQ(State(44, 77), 0);
}

// The sums of the whole grid are each interior cell's own FieldAt, whatever
// the cells hold: kinds, last step's published sums or other values.
TEST_F(FieldTest, GridSumsAreEachCellsFieldAt) {
  std::mt19937 rng(3);
  for (int r = 0; r < plate.Grid().Rows(); ++r)
    for (int c = 0; c < plate.Grid().Cols(); ++c) plate.EditGrid().At(r, c).state = static_cast<std::int32_t>(rng() % 8) - 3;
  plate.EditGrid().ComputeField();
  // A copy, because the loop below overwrites the plate's own sums one by one.
  const CellGrid sums = plate.Grid();
  for (int r = 0; r < plate.Grid().Rows(); ++r)
    for (int c = 0; c < plate.Grid().Cols(); ++c) {
      const bool interior = r > 0 && r < plate.Grid().Rows() - 1 && c > 0 && c < plate.Grid().Cols() - 1;
      if (!interior) {
        EXPECT_EQ(sums.Sum(r, c), 0) << r << "," << c;
        continue;
      }
      // A marker that FieldAt has to overwrite; if it added to the old sum or left it alone, the
      // comparison would fail.
      plate.EditGrid().Sum(r, c) = 12345;
      plate.EditGrid().FieldAt(r, c);
      ASSERT_EQ(plate.Grid().Sum(r, c), sums.Sum(r, c)) << r << "," << c;
    }
}

// Drawing each cell's visible part once gives the pixels of drawing every
// cell whole, in order, over the green background.
TEST_F(FieldTest, FastCellDrawingMatchesDrawingEachCell) {
  // 777 is 21 * 37, so the agents stand in just 21 columns of x while their y values all differ;
  // blocks overlap often.
  for (int i = 0; i < 400; ++i) AddAgent(plate.EditAgents(), static_cast<AgentKind>(i % 3), (i * 37) % 777, (i * 91) % 450);
  plate.UpdateField();
  plate.PublishField();
  plate.PaintCells(plate.EditFrame().GetCanvas());
  Bitmap other;
  other.SetWidth(777);
  other.SetHeight(450);
  plate.PaintCells(other.GetCanvas());  // not the frame: each cell draws itself
  EXPECT_TRUE(std::equal(other.Bits(), other.Bits() + 777 * 450, plate.Frame().Bits()));
  // Painting also leaves a brush colour in the canvas, and both ways must leave the same one.
  EXPECT_EQ(other.GetCanvas().brushColor, plate.Frame().GetCanvas().brushColor);
}

TEST_F(FieldTest, EmptyListPublishesZeros) {
  AddAgent(plate.EditAgents(), AgentKind::Blue, 205, 105);
  FieldAndRender();
  // With no agents left, the field phase must still write every cell, or (10, 20) would keep its
  // -55 and its colour.
  plate.EditAgents().SetCount(0);
  FieldAndRender();
  for (int r = 0; r < plate.Grid().Rows(); ++r)
    for (int c = 0; c < plate.Grid().Cols(); ++c) ASSERT_EQ(State(r, c), 0);
  EXPECT_EQ(PixelAtCell(10, 20), kBlack);
}

}  // namespace
}  // namespace mp
