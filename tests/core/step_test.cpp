#include <gtest/gtest.h>

#include <algorithm>

#include "model/errors.h"
#include "plate/plate.h"
#include "test_support.h"

namespace mp {
namespace {

using test::AddAgent;
using test::DrawsBetween;

class StepTest : public ::testing::Test {
 protected:
  StepTest() { plate.FormCreate(); }
  void Step() {
    bool done = true;
    plate.ApplicationEvents1Idle(done);
    EXPECT_FALSE(done);
  }
  Plate plate;
};

TEST_F(StepTest, PausedPassChangesNothing) {
  TAgent* a = AddAgent(plate.Agents, kRed, 100, 100, 80, 2.0, 0.0);
  plate.ButtonPauseClick();
  const auto version = plate.ImageVersion;
  const std::uint32_t seed = RandSeed;
  bool done = false;
  plate.ApplicationEvents1Idle(done);
  EXPECT_TRUE(done);
  EXPECT_EQ(a->X, 100);
  EXPECT_EQ(plate.ImageVersion, version);
  EXPECT_EQ(RandSeed, seed);
  EXPECT_EQ(plate.Stats().Steps, 0);
}

TEST_F(StepTest, MouseForceRoundsATenthOfTheOffsetHalfToEven) {
  plate.UserMovesScrollBar(ScrollBarId::Radius, 100);
  plate.ImagePaintMouseMove(400, 200);
  const int offsets[] = {5, 14, 15, 16, 25, -5, -15, 0};
  const double expected[] = {0, 1, 2, 2, 2, 0, -2, 0};
  for (int sign : {1, -1}) {
    plate.Agents.SetCount(0);
    for (int off : offsets) AddAgent(plate.Agents, kRed, 400 + off, 200, 80, 9.0, 9.0);
    if (sign != plate.ForceSign) plate.Button2MouseUp();
    plate.MoveAgents();
    for (std::size_t i = 0; i < std::size(offsets); ++i) {
      EXPECT_EQ(plate.Agents.Get(static_cast<int>(i))->VX, sign * expected[i]) << offsets[i];
      EXPECT_EQ(plate.Agents.Get(static_cast<int>(i))->VY, 0.0);
    }
  }
}

TEST_F(StepTest, MouseForceActsOnlyStrictlyInsideTheRadius) {
  plate.ImagePaintMouseMove(400, 200);
  TAgent* on = AddAgent(plate.Agents, kRed, 400, 200, 80, 3.0, 3.0);
  plate.MoveAgents();  // radius 0: never
  EXPECT_EQ(on->VX, 3.0);
  plate.UserMovesScrollBar(ScrollBarId::Radius, 30);
  TAgent* edge = AddAgent(plate.Agents, kRed, 430, 200, 80, 3.0, 3.0);
  on->X = 400;
  plate.MoveAgents();
  EXPECT_EQ(on->VX, 0.0);
  EXPECT_EQ(edge->VX, 3.0);
  // A pointer 2^31 away must not act at radius 0 distance.
  plate.ImagePaintMouseMove(INT32_MIN + 400, INT32_MIN + 200);
  edge->VX = 3.0;
  edge->X = 430;
  plate.MoveAgents();
  EXPECT_EQ(edge->VX, 3.0);
}

TEST_F(StepTest, WrapAroundThenIntegration) {
  const struct { std::int32_t x, y; double vx, vy; std::int32_t nx, ny; } cases[] = {
      {2, 100, 1, 0, 773, 100}, {773, 100, 0, 0, 3, 100}, {3, 100, 0, 0, 3, 100}, {772, 100, 0, 0, 772, 100},
      {100, 2, 0, 0, 100, 445}, {100, 446, 0, 0, 100, 3}, {100, 100, 0.5, 1.5, 100, 102},
      {100, 100, 2.5, -0.5, 102, 100}, {100, 100, -1.5, 0, 98, 100}, {-900000, 100, 0, 0, 772, 100},
      {100, 100, 4294967301.0, 0, 105, 100},              // only the low 32 bits are added
      {100, 100, 2147483648.0, 0, INT32_MIN + 100, 100},   // and the sum wraps
      {100, 100, 1125899906842624.5, -1125899906842625.5, 100, 98},  // ties to even far out
      {100, 100, 4503599627370497.0, 0, 101, 100}};        // beyond 2^52
  for (const auto& c : cases) {
    plate.Agents.SetCount(0);
    TAgent* a = AddAgent(plate.Agents, kRed, c.x, c.y, 80, c.vx, c.vy);
    plate.MoveAgents();
    EXPECT_EQ(a->X, c.nx) << c.x << "," << c.y;
    EXPECT_EQ(a->Y, c.ny) << c.x << "," << c.y;
  }
}

// A velocity component that cannot be rounded to 64 bits stops: it becomes 0
// and moves the agent by 0, and the step goes on with the other component and
// the other agents. A component in range moves by its low 32 bits as always.
TEST_F(StepTest, ComponentBeyondTheIntegerRangeStopsAndTheStepGoesOn) {
  constexpr double kTwo63 = 9223372036854775808.0;
  const struct {
    double vx, vy;
    int x, y;  // after the step, from (100, 300)
    double keptVx, keptVy;
  } cases[] = {
      {kTwo63, 1.0, 100, 301, 0.0, 1.0},
      {-2.0, -1e19, 98, 300, -2.0, 0.0},
      {1e300, -1e300, 100, 300, 0.0, 0.0},
      {-kTwo63, 0.0, 100, 300, -kTwo63, 0.0},                 // -2^63 itself rounds
      {4611686018427387904.0 + 3072.0, 0.0, 3172, 300, 4611686018427387904.0 + 3072.0, 0.0},
  };
  for (const auto& c : cases) {
    Plate p;
    p.FormCreate();
    TAgent* first = AddAgent(p.Agents, kRed, 500, 100, 5, 1.0, 0.0);
    TAgent* a = AddAgent(p.Agents, kRed, 100, 300, 5, c.vx, c.vy);
    TAgent* last = AddAgent(p.Agents, kRed, 500, 400, 5, 0.0, -1.0);
    bool done = true;
    p.ApplicationEvents1Idle(done);
    EXPECT_EQ(a->X, c.x) << c.vx;
    EXPECT_EQ(a->Y, c.y) << c.vy;
    EXPECT_EQ(a->VX, c.keptVx);
    EXPECT_EQ(a->VY, c.keptVy);
    EXPECT_EQ(first->X, 501);
    EXPECT_EQ(last->Y, 399);
    EXPECT_EQ(p.Stats().Steps, 1);
  }
}

// A kick can drive a velocity past 2^63 and the damping kick of the same check
// bring it back: the step succeeds and the node keeps its velocity.
TEST_F(StepTest, VelocityDampedBackBelowTwo63KeepsMoving) {
  for (const bool reference : {false, true}) {
    Plate p;
    p.UseReference = reference;
    p.FormCreate();
    p.UserMovesScrollBar(ScrollBarId::MinDist, 50);
    TAgent* red = AddAgent(p.Agents, kRed, 200, 200, 30, 8.5e18, 0.0);
    AddAgent(p.Agents, kBlue, 206, 200, 5);  // kicks the node; too short-sighted to attach
    test::SeedForDraws({2, 1, 1, 1});  // VX: the attacher's kick, then the damping
    const long double kicked = static_cast<double>((1.0L + 8.5e18L) * static_cast<long double>(1.1));
    ASSERT_GE(kicked, 9223372036854775808.0L);
    const double damped = static_cast<double>(kicked * static_cast<long double>(0.8));
    bool done = true;
    p.ApplicationEvents1Idle(done);
    EXPECT_EQ(red->VX, damped) << reference;
    EXPECT_EQ(red->X, WrapAdd(200, static_cast<std::int32_t>(RoundHalfEven(damped))));
    EXPECT_EQ(p.Stats().Steps, 1);
  }
}

TEST_F(StepTest, GateHoldsAttachersOverTheWrongField) {
  const struct { int kind; std::int32_t field; bool checked; } cases[] = {
      {kBlue, 50, false}, {kBlue, 0, true}, {kBlue, -55, true}, {kYellow, -55, false},
      {kYellow, 0, true}, {kYellow, 50, true}, {kRed, 50, true}, {kRed, -55, true}};
  for (const auto& c : cases) {
    plate.Agents.SetCount(0);
    plate.Cells[10][20]->State = c.field;
    TAgent* a = AddAgent(plate.Agents, c.kind, 205, 105, 30);
    a->Links = {7};
    a->BondState = 1;
    a->NearestDist = 55;
    const std::uint32_t seed = RandSeed;
    plate.UpdateNeighbours();
    EXPECT_EQ(a->NearestDist, c.checked ? 1000.0 : 55.0) << c.kind << " " << c.field;
    EXPECT_EQ(a->Links.empty(), c.checked);
    EXPECT_EQ(a->BondState, c.checked ? 1 : 0);
    EXPECT_EQ(DrawsBetween(seed, RandSeed), c.checked ? 0 : 2);
  }
}

TEST_F(StepTest, OffGridAgentIsNeitherCheckedNorKickedButMoves) {
  TAgent* a = AddAgent(plate.Agents, kBlue, 780, 100, 30, 1.0, 0.0);
  AddAgent(plate.Agents, kBlue, 770, 100, 30);
  a->NearestDist = 55;
  const std::uint32_t seed = RandSeed;
  plate.UpdateNeighbours();
  EXPECT_EQ(a->NearestDist, 55.0);
  EXPECT_EQ(plate.PosSnapshot[0].X, 780);
  plate.MoveAgents();
  EXPECT_EQ(a->X, 4);
  EXPECT_EQ(DrawsBetween(seed, RandSeed), 2);  // only the other one was kicked
}

TEST_F(StepTest, FieldOffPublishesZerosFromTheFirstStep) {
  AddAgent(plate.Agents, kBlue, 205, 105);
  Step();
  EXPECT_EQ(plate.Cells[10][20]->State, -55);
  plate.CheckB_Zellen = false;
  Step();
  for (const auto& row : plate.Cells)
    for (const auto& cell : row) ASSERT_EQ(cell->State, 0);
  plate.CheckB_Zellen = true;
  Step();
  EXPECT_EQ(plate.Cells[10][20]->State, -55);
}

// One frame: black cells, the bond line from the positions before the motion,
// and the discs at their new positions.
TEST_F(StepTest, FrameShowsCellsLinesBehindAndDiscs) {
  TAgent* a = AddAgent(plate.Agents, kRed, 100, 100, 80, 0, 0);
  TAgent* b = AddAgent(plate.Agents, kRed, 140, 100, 80, 0, 0);
  a->Color = b->Color = clRed;
  plate.UserMovesScrollBar(ScrollBarId::Radius, 100);
  plate.ImagePaintMouseMove(120, 140);  // pushes both away downwards-outwards
  plate.UserMovesScrollBar(ScrollBarId::MinDist, 1);
  Step();
  ASSERT_EQ(a->Links, std::vector<std::int32_t>{1});
  const TCanvas& image = plate.ImagePaintCanvas();
  EXPECT_EQ(a->X, 98);
  EXPECT_EQ(a->Y, 96);
  EXPECT_EQ(image.Pixel(120, 100), clRed);    // line on the old positions
  EXPECT_EQ(image.Pixel(120, 96), clBlack);   // not on the new ones
  EXPECT_EQ(image.Pixel(98, 96), clRed);      // disc fill
  EXPECT_EQ(image.Pixel(95, 96), clGreen);    // disc outline
  EXPECT_EQ(image.Pixel(300, 300), clBlack);  // a cell
}

// Many discs go in row bands side by side; the pixels, colours and canvas
// are those of drawing each agent in list order, overlaps and edges included.
TEST_F(StepTest, DiscsInBandsMatchDrawingEachInOrder) {
  Plate other;
  other.FormCreate();
  std::uint32_t seed = 5;
  auto next = [&seed](std::uint32_t m) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % m;
  };
  for (int i = 0; i < 900; ++i) {
    const std::int32_t kind = static_cast<std::int32_t>(next(4));  // kind 3 keeps its own colour
    const std::int32_t x = static_cast<std::int32_t>(next(800)) - 10, y = static_cast<std::int32_t>(next(470)) - 10;
    for (Plate* p : {&plate, &other}) {
      TAgent* a = AddAgent(p->Agents, kind, x, y);
      a->Color = static_cast<TColor>(0x10203 * (i % 50));
      a->Radius = static_cast<std::int32_t>(i % 5);  // empty boxes too
    }
  }
  TCanvas& banded = plate.FrameBitmap.Canvas();
  plate.DrawAgents(banded);
  TCanvas& inOrder = other.FrameBitmap.Canvas();
  for (int i = 0; i < other.Agents.Count(); ++i) other.Agents.Get(i)->Draw(inOrder);
  const int w = plate.FrameBitmap.Width(), h = plate.FrameBitmap.Height();
  ASSERT_TRUE(std::equal(plate.FrameBitmap.Bits(), plate.FrameBitmap.Bits() + w * h, other.FrameBitmap.Bits()));
  for (int i = 0; i < plate.Agents.Count(); ++i) ASSERT_EQ(plate.Agents.Get(i)->Color, other.Agents.Get(i)->Color) << i;
  EXPECT_EQ(banded.PenColor, inOrder.PenColor);
  EXPECT_EQ(banded.BrushColor, inOrder.BrushColor);
  EXPECT_EQ(banded.PenWidth, inOrder.PenWidth);
}

TEST_F(StepTest, EmptyPlateStillRendersAndPresents) {
  const auto version = plate.ImageVersion;
  Step();
  EXPECT_GT(plate.ImageVersion, version);
  EXPECT_EQ(plate.ImagePaintCanvas().Pixel(0, 0), clBlack);
  EXPECT_EQ(plate.ImagePaintCanvas().Pixel(776, 449), clBlack);
  EXPECT_EQ(plate.Stats().Steps, 1);
}

}  // namespace
}  // namespace mp
