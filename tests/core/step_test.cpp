#include <gtest/gtest.h>

#include <algorithm>

#include "model/errors.h"
#include "plate/plate.h"
#include "raster/agent_discs.h"
#include "test_support.h"

namespace mp {
namespace {

using test::AddAgent;
using test::DrawsBetween;

class StepTest : public ::testing::Test {
 protected:
  StepTest() { plate.Start(); }
  void Step() { EXPECT_EQ(plate.IdleStep(), Plate::Idle::Stepped); }
  Plate plate;
};

TEST_F(StepTest, PausedPassChangesNothing) {
  Agent* a = AddAgent(plate.EditAgents(), AgentKind::Red, 100, 100, 80, 2.0, 0.0);
  plate.TogglePause();
  const auto version = plate.ImageVersion();
  const std::uint32_t seed = plate.Generator();
  EXPECT_EQ(plate.IdleStep(), Plate::Idle::Paused);
  EXPECT_EQ(a->x, 100);
  EXPECT_EQ(plate.ImageVersion(), version);
  EXPECT_EQ(plate.Generator(), seed);
  EXPECT_EQ(plate.Stats().steps, 0);
}

TEST_F(StepTest, MouseForceRoundsATenthOfTheOffsetHalfToEven) {
  plate.Set(SettingId::MouseRadius, 100);
  plate.MoveMouse(400, 200);
  const int offsets[] = {5, 14, 15, 16, 25, -5, -15, 0};
  const double expected[] = {0, 1, 2, 2, 2, 0, -2, 0};
  for (int sign : {1, -1}) {
    plate.EditAgents().SetCount(0);
    for (int off : offsets) AddAgent(plate.EditAgents(), AgentKind::Red, 400 + off, 200, 80, 9.0, 9.0);
    if (sign != plate.ForceSign()) plate.ToggleForce();
    plate.Move();
    for (std::size_t i = 0; i < std::size(offsets); ++i) {
      EXPECT_EQ(plate.Agents().Get(static_cast<int>(i))->vx, sign * expected[i]) << offsets[i];
      EXPECT_EQ(plate.Agents().Get(static_cast<int>(i))->vy, 0.0);
    }
  }
}

TEST_F(StepTest, MouseForceActsOnlyStrictlyInsideTheRadius) {
  plate.MoveMouse(400, 200);
  Agent* on = AddAgent(plate.EditAgents(), AgentKind::Red, 400, 200, 80, 3.0, 3.0);
  plate.Move();  // radius 0: never
  EXPECT_EQ(on->vx, 3.0);
  plate.Set(SettingId::MouseRadius, 30);
  Agent* edge = AddAgent(plate.EditAgents(), AgentKind::Red, 430, 200, 80, 3.0, 3.0);
  on->x = 400;
  plate.Move();
  EXPECT_EQ(on->vx, 0.0);
  EXPECT_EQ(edge->vx, 3.0);
  // A pointer 2^31 away must not act at radius 0 distance.
  plate.MoveMouse(INT32_MIN + 400, INT32_MIN + 200);
  edge->vx = 3.0;
  edge->x = 430;
  plate.Move();
  EXPECT_EQ(edge->vx, 3.0);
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
    plate.EditAgents().SetCount(0);
    Agent* a = AddAgent(plate.EditAgents(), AgentKind::Red, c.x, c.y, 80, c.vx, c.vy);
    plate.Move();
    EXPECT_EQ(a->x, c.nx) << c.x << "," << c.y;
    EXPECT_EQ(a->y, c.ny) << c.x << "," << c.y;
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
    p.Start();
    Agent* first = AddAgent(p.EditAgents(), AgentKind::Red, 500, 100, 5, 1.0, 0.0);
    Agent* a = AddAgent(p.EditAgents(), AgentKind::Red, 100, 300, 5, c.vx, c.vy);
    Agent* last = AddAgent(p.EditAgents(), AgentKind::Red, 500, 400, 5, 0.0, -1.0);
    p.IdleStep();
    EXPECT_EQ(a->x, c.x) << c.vx;
    EXPECT_EQ(a->y, c.y) << c.vy;
    EXPECT_EQ(a->vx, c.keptVx);
    EXPECT_EQ(a->vy, c.keptVy);
    EXPECT_EQ(first->x, 501);
    EXPECT_EQ(last->y, 399);
    EXPECT_EQ(p.Stats().steps, 1);
  }
}

// A kick can drive a velocity past 2^63 and the damping kick of the same check
// bring it back: the step succeeds and the node keeps its velocity.
TEST_F(StepTest, VelocityDampedBackBelowTwo63KeepsMoving) {
  for (const bool reference : {false, true}) {
    Plate p;
    p.UseReference(reference);
    p.Start();
    p.Set(SettingId::MinDistance, 50);
    Agent* red = AddAgent(p.EditAgents(), AgentKind::Red, 200, 200, 30, 8.5e18, 0.0);
    AddAgent(p.EditAgents(), AgentKind::Blue, 206, 200, 5);  // kicks the node; too short-sighted to attach
    test::SeedForDraws({2, 1, 1, 1});  // VX: the attacher's kick, then the damping
    const long double kicked = static_cast<double>((1.0L + 8.5e18L) * static_cast<long double>(1.1));
    ASSERT_GE(kicked, 9223372036854775808.0L);
    const double damped = static_cast<double>(kicked * static_cast<long double>(0.8));
    p.IdleStep();
    EXPECT_EQ(red->vx, damped) << reference;
    EXPECT_EQ(red->x, WrapAdd(200, static_cast<std::int32_t>(RoundHalfEven(damped))));
    EXPECT_EQ(p.Stats().steps, 1);
  }
}

TEST_F(StepTest, GateHoldsAttachersOverTheWrongField) {
  const struct { AgentKind kind; std::int32_t field; bool checked; } cases[] = {
      {AgentKind::Blue, 50, false}, {AgentKind::Blue, 0, true}, {AgentKind::Blue, -55, true}, {AgentKind::Yellow, -55, false},
      {AgentKind::Yellow, 0, true}, {AgentKind::Yellow, 50, true}, {AgentKind::Red, 50, true}, {AgentKind::Red, -55, true}};
  for (const auto& c : cases) {
    plate.EditAgents().SetCount(0);
    plate.EditGrid().At(10, 20).state = c.field;
    Agent* a = AddAgent(plate.EditAgents(), c.kind, 205, 105, 30);
    a->links = {7};
    a->bondState = 1;
    a->nearestDistance = 55;
    const std::uint32_t seed = plate.Generator();
    plate.Interact();
    EXPECT_EQ(a->nearestDistance, c.checked ? 1000.0 : 55.0) << static_cast<int>(c.kind) << " " << c.field;
    EXPECT_EQ(a->links.empty(), c.checked);
    EXPECT_EQ(a->bondState, c.checked ? 1 : 0);
    EXPECT_EQ(DrawsBetween(seed, plate.Generator()), c.checked ? 0 : 2);
  }
}

TEST_F(StepTest, OffGridAgentIsNeitherCheckedNorKickedButMoves) {
  Agent* a = AddAgent(plate.EditAgents(), AgentKind::Blue, 780, 100, 30, 1.0, 0.0);
  AddAgent(plate.EditAgents(), AgentKind::Blue, 770, 100, 30);
  a->nearestDistance = 55;
  const std::uint32_t seed = plate.Generator();
  plate.Interact();
  EXPECT_EQ(a->nearestDistance, 55.0);
  EXPECT_EQ(plate.Copies().positions[0].x, 780);
  plate.Move();
  EXPECT_EQ(a->x, 4);
  EXPECT_EQ(DrawsBetween(seed, plate.Generator()), 2);  // only the other one was kicked
}

TEST_F(StepTest, FieldOffPublishesZerosFromTheFirstStep) {
  AddAgent(plate.EditAgents(), AgentKind::Blue, 205, 105);
  Step();
  EXPECT_EQ(plate.Grid().At(10, 20).state, -55);
  plate.SetFieldOn(false);
  Step();
  for (int r = 0; r < plate.Grid().Rows(); ++r)
    for (int c = 0; c < plate.Grid().Cols(); ++c) ASSERT_EQ(plate.Grid().At(r, c).state, 0);
  plate.SetFieldOn(true);
  Step();
  EXPECT_EQ(plate.Grid().At(10, 20).state, -55);
}

// One frame: black cells, the bond line from the positions before the motion,
// and the discs at their new positions.
TEST_F(StepTest, FrameShowsCellsLinesBehindAndDiscs) {
  Agent* a = AddAgent(plate.EditAgents(), AgentKind::Red, 100, 100, 80, 0, 0);
  Agent* b = AddAgent(plate.EditAgents(), AgentKind::Red, 140, 100, 80, 0, 0);
  a->color = b->color = kRed;
  plate.Set(SettingId::MouseRadius, 100);
  plate.MoveMouse(120, 140);  // pushes both away downwards-outwards
  plate.Set(SettingId::MinDistance, 1);
  Step();
  ASSERT_EQ(a->links, std::vector<std::int32_t>{1});
  const Canvas& image = plate.ImageCanvas();
  EXPECT_EQ(a->x, 98);
  EXPECT_EQ(a->y, 96);
  EXPECT_EQ(image.Pixel(120, 100), kRed);    // line on the old positions
  EXPECT_EQ(image.Pixel(120, 96), kBlack);   // not on the new ones
  EXPECT_EQ(image.Pixel(98, 96), kRed);      // disc fill
  EXPECT_EQ(image.Pixel(95, 96), kGreen);    // disc outline
  EXPECT_EQ(image.Pixel(300, 300), kBlack);  // a cell
}

// Many discs go in row bands side by side; the pixels, colours and canvas
// are those of drawing each agent in list order, overlaps and edges included.
TEST_F(StepTest, DiscsInBandsMatchDrawingEachInOrder) {
  Plate other;
  other.Start();
  std::uint32_t seed = 5;
  auto next = [&seed](std::uint32_t m) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % m;
  };
  for (int i = 0; i < 900; ++i) {
    const auto kind = static_cast<AgentKind>(next(4));  // kind 3 keeps its own colour
    const std::int32_t x = static_cast<std::int32_t>(next(800)) - 10, y = static_cast<std::int32_t>(next(470)) - 10;
    for (Plate* p : {&plate, &other}) {
      Agent* a = AddAgent(p->EditAgents(), kind, x, y);
      a->color = static_cast<ColorRef>(0x10203 * (i % 50));
      a->radius = static_cast<std::int32_t>(i % 5);  // empty boxes too
    }
  }
  Canvas& banded = plate.EditFrame().GetCanvas();
  std::vector<ColorRef> fills;
  for (int i = 0; i < plate.Agents().Count(); ++i) fills.push_back(plate.Agents().Get(i)->color);
  DiscDrawer().Draw(banded, plate.Agents(), fills);
  plate.TakeKindColours();
  Canvas& inOrder = other.EditFrame().GetCanvas();
  for (int i = 0; i < other.Agents().Count(); ++i) DrawAgent(inOrder, *other.Agents().Get(i));
  const int w = plate.Frame().Width(), h = plate.Frame().Height();
  ASSERT_TRUE(std::equal(plate.Frame().Bits(), plate.Frame().Bits() + w * h, other.Frame().Bits()));
  for (int i = 0; i < plate.Agents().Count(); ++i) ASSERT_EQ(plate.Agents().Get(i)->color, other.Agents().Get(i)->color) << i;
  EXPECT_EQ(banded.penColor, inOrder.penColor);
  EXPECT_EQ(banded.brushColor, inOrder.brushColor);
  EXPECT_EQ(banded.penWidth, inOrder.penWidth);
}

TEST_F(StepTest, EmptyPlateStillRendersAndPresents) {
  const auto version = plate.ImageVersion();
  Step();
  EXPECT_GT(plate.ImageVersion(), version);
  EXPECT_EQ(plate.ImageCanvas().Pixel(0, 0), kBlack);
  EXPECT_EQ(plate.ImageCanvas().Pixel(776, 449), kBlack);
  EXPECT_EQ(plate.Stats().steps, 1);
}

}  // namespace
}  // namespace mp
