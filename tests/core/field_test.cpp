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
  const struct { std::int32_t p, index; } cases[] = {
      {10, 0}, {20, 2}, {30, 2}, {40, 4}, {15, 1}, {0, 0}, {779, 77}, {780, 78}, {450, 44}, {451, 45},
      {-1, -1}, {-5, -1}, {-6, -1}, {-15, -2}, {INT32_MIN, -214748365}, {INT32_MAX, 214748364}};
  for (const auto& c : cases) EXPECT_EQ(Plate::CellIndexOf(c.p), c.index) << c.p;
  for (std::int32_t p = -3000; p <= 3000; ++p)
    ASSERT_EQ(Plate::CellIndexOf(p), RoundHalfEven((static_cast<long double>(p) - 5) / 10)) << p;
}

class FieldTest : public ::testing::Test {
 protected:
  FieldTest() { plate.FormCreate(); }
  // One field phase and render, as the step runs them.
  void FieldAndRender() {
    plate.StampKinds();
    plate.ComputeField();
    plate.RenderCells(plate.FrameBitmap.Canvas());
  }
  std::int32_t State(int row, int col) const { return plate.Cells[row][col]->State; }
  TColor PixelAtCell(int row, int col) const { return plate.FrameBitmap.Canvas().Pixel(col * 10 + 5, row * 10 + 5); }
  Plate plate;
};

TEST_F(FieldTest, CreationBuildsTheGridAndBlackFrame) {
  EXPECT_EQ(plate.GridCols, 78);
  EXPECT_EQ(plate.GridRows, 45);
  EXPECT_EQ(plate.Cells[44][77]->PositionX, 775);
  EXPECT_EQ(plate.Cells[44][77]->PositionY, 445);
  EXPECT_EQ(plate.Cells[3][4]->Size, 6);
  for (int y = 0; y < 450; y += 7)
    for (int x = 0; x < 777; x += 7) ASSERT_EQ(plate.FrameBitmap.Canvas().Pixel(x, y), clBlack) << x << "," << y;
}

TEST_F(FieldTest, SingleAttacherFillsItsNeighbourhood) {
  for (int kind : {kBlue, kYellow}) {
    plate.Agents.SetCount(0);
    AddAgent(plate.Agents, kind, 205, 105);  // cell (10, 20)
    FieldAndRender();
    const std::int32_t value = kind == kBlue ? -55 : 50;
    const TColor colour = kind == kBlue ? RGBColor(0, 0, 55) : RGBColor(50, 50, 0);
    for (int r = 9; r <= 11; ++r)
      for (int c = 19; c <= 21; ++c) {
        EXPECT_EQ(State(r, c), value);
        EXPECT_EQ(PixelAtCell(r, c), colour);
      }
    EXPECT_EQ(State(8, 20), 0);
    EXPECT_EQ(PixelAtCell(8, 20), clBlack);
  }
}

TEST_F(FieldTest, LastAgentInACellDecidesItsStamp) {
  for (int i = 0; i < 3; ++i) AddAgent(plate.Agents, kBlue, 205 + i, 105);
  FieldAndRender();
  EXPECT_EQ(State(10, 20), -55);  // three blues weigh once
  AddAgent(plate.Agents, kRed, 206, 106);
  FieldAndRender();
  EXPECT_EQ(State(10, 20), 0);  // the later red removes the stamp
}

TEST_F(FieldTest, SumsKeepFullValueWhileColourIsLimited) {
  for (int r = 9; r <= 11; ++r)
    for (int c = 19; c <= 21; ++c) AddAgent(plate.Agents, (r - 9) * 3 + (c - 19) < 5 ? kBlue : kYellow, c * 10 + 5, r * 10 + 5);
  FieldAndRender();
  EXPECT_EQ(State(10, 20), -75);  // five blue, four yellow
  EXPECT_EQ(PixelAtCell(10, 20), RGBColor(0, 0, 75));
  plate.Agents.SetCount(0);
  for (int r = 9; r <= 11; ++r)
    for (int c = 19; c <= 21; ++c) AddAgent(plate.Agents, kBlue, c * 10 + 5, r * 10 + 5);
  FieldAndRender();
  EXPECT_EQ(State(10, 20), -495);
  EXPECT_EQ(PixelAtCell(10, 20), clBlue);
  for (const auto& row : plate.FieldSums)
    for (std::int32_t s : row) ASSERT_EQ(s, 0);  // cleared by the render
}

TEST_F(FieldTest, BorderCellsCountButPublishZero) {
  AddAgent(plate.Agents, kYellow, 205, 0);  // row 0
  AddAgent(plate.Agents, kBlue, 779, 450);  // cell (44, 77), the last one
  AddAgent(plate.Agents, kBlue, 780, 451);  // off the grid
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
  for (auto& row : plate.Cells)
    for (auto& cell : row) cell->SetState(static_cast<std::int32_t>(rng() % 8) - 3);
  plate.ComputeField();
  const auto sums = plate.FieldSums;
  for (int r = 0; r < plate.GridRows; ++r)
    for (int c = 0; c < plate.GridCols; ++c) {
      const bool interior = r > 0 && r < plate.GridRows - 1 && c > 0 && c < plate.GridCols - 1;
      if (!interior) {
        EXPECT_EQ(sums[r][c], 0) << r << "," << c;
        continue;
      }
      plate.FieldSums[r][c] = 12345;
      plate.FieldAt(r, c);
      ASSERT_EQ(plate.FieldSums[r][c], sums[r][c]) << r << "," << c;
    }
}

// Drawing each cell's visible part once gives the pixels of drawing every
// cell whole, in order, over the green background.
TEST_F(FieldTest, FastCellDrawingMatchesDrawingEachCell) {
  for (int i = 0; i < 400; ++i) AddAgent(plate.Agents, i % 3, (i * 37) % 777, (i * 91) % 450);
  plate.StampKinds();
  plate.ComputeField();
  const auto sums = plate.FieldSums;
  plate.RenderCells(plate.FrameBitmap.Canvas());
  plate.FieldSums = sums;
  TBitmap other;
  other.SetWidth(777);
  other.SetHeight(450);
  plate.RenderCells(other.Canvas());  // not the frame: each cell draws itself
  EXPECT_TRUE(std::equal(other.Bits(), other.Bits() + 777 * 450, plate.FrameBitmap.Bits()));
  EXPECT_EQ(other.Canvas().BrushColor, plate.FrameBitmap.Canvas().BrushColor);
}

TEST_F(FieldTest, EmptyListPublishesZeros) {
  AddAgent(plate.Agents, kBlue, 205, 105);
  FieldAndRender();
  plate.Agents.SetCount(0);
  FieldAndRender();
  for (const auto& row : plate.Cells)
    for (const auto& cell : row) ASSERT_EQ(cell->State, 0);
  EXPECT_EQ(PixelAtCell(10, 20), clBlack);
}

}  // namespace
}  // namespace mp
