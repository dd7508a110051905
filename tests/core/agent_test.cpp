/*
 * Checks a single agent apart from any plate: its zero state, how it is drawn, its random kicks
 * and its starting bond budget. The drawing tests read pixels back from a small bitmap. The kick
 * tests pick a seed that yields chosen draws, so the velocities can be worked out by hand and the
 * number of draws taken can be counted.
 */
#include <gtest/gtest.h>

#include "model/agent.h"
#include "raster/agent_discs.h"
#include "raster/canvas.h"
#include "test_support.h"

namespace mp {
namespace {

TEST(Agent, NewAgentIsAllZero) {
  const Agent a;
  EXPECT_EQ(a.kind, AgentKind::Red);
  // The OR is zero only if every one of these integers is.
  EXPECT_EQ(a.x | a.y | a.radius | a.attachDistance | a.bondsLeft | a.bondState | a.lastDistance, 0);
  EXPECT_EQ(a.vx, 0.0);
  EXPECT_EQ(a.vy, 0.0);
  EXPECT_EQ(a.nearestDistance, 0.0);
  EXPECT_EQ(a.color, 0u);
  EXPECT_TRUE(a.neighbours.empty());
  EXPECT_TRUE(a.links.empty());
}

TEST(Agent, FirstDrawingFillsBlackThenKindColour) {
  Bitmap b;
  b.SetWidth(20);
  b.SetHeight(20);
  Agent a;
  a.x = 10;
  a.y = 10;
  a.radius = 3;
  // The disc is filled with the colour held before the call, and the kind's colour is stored for
  // the next one, so red shows only on the second drawing.
  DrawAgent(b.GetCanvas(), a);
  EXPECT_EQ(b.GetCanvas().Pixel(10, 10), kBlack);
  EXPECT_EQ(b.GetCanvas().Pixel(7, 10), kGreen);
  EXPECT_EQ(a.color, kRed);
  DrawAgent(b.GetCanvas(), a);
  EXPECT_EQ(b.GetCanvas().Pixel(10, 10), kRed);
  EXPECT_EQ(b.GetCanvas().Pixel(12, 10), kGreen);
  EXPECT_EQ(b.GetCanvas().penWidth, 1);
}

TEST(Agent, UnknownKindKeepsItsColour) {
  Bitmap b;
  b.SetWidth(20);
  b.SetHeight(20);
  Agent a;
  a.x = a.y = 10;
  a.radius = 3;
  a.kind = static_cast<AgentKind>(3);
  a.color = kSilver;
  DrawAgent(b.GetCanvas(), a);
  EXPECT_EQ(a.color, kSilver);
  EXPECT_EQ(b.GetCanvas().Pixel(10, 10), kSilver);
}

TEST(Agent, JitterMovesThenScales) {
  Agent a;
  a.vx = 1.0;
  a.vy = 0.0;
  const std::uint32_t before = test::SeedForDraws({2, 0});
  std::uint32_t generator = before;
  // The x draw comes first: (2 - 1 + 1.0) * 1.5 = 3.0, then y: (0 - 1 + 0.0) * 1.5 = -1.5.
  a.Jitter(1.5, generator);
  EXPECT_EQ(a.vx, 3.0);
  EXPECT_EQ(a.vy, -1.5);
  EXPECT_EQ(test::DrawsBetween(before, generator), 2);
}

TEST(Agent, JitterRoundsOnceFromExtendedPrecision) {
  Agent a;
  a.vx = 0.1;
  // A draw of 1 adds 1 - 1 = 0, leaving only the scaling to round.
  std::uint32_t generator = test::SeedForDraws({1, 1});
  a.Jitter(1.1, generator);
  const long double exact = 0.1L * static_cast<long double>(1.1);
  EXPECT_EQ(a.vx, static_cast<double>(exact));
}

// A kick keeps large finite results (a later kick may damp them back into the
// range the motion rounds); only a result beyond the double range stops that
// component. Both draws are taken either way.
TEST(Agent, KickBeyondTheDoubleRangeStopsOnlyThatComponent) {
  Agent a;
  a.vx = 7e18;
  a.vy = 1.6e308;
  const std::uint32_t before = test::SeedForDraws({1, 2});
  std::uint32_t generator = before;
  a.Jitter(1.5, generator);
  EXPECT_EQ(a.vx, static_cast<double>(7e18L * 1.5L));  // past 2^63, kept
  EXPECT_EQ(a.vy, 0.0);
  EXPECT_EQ(test::DrawsBetween(before, generator), 2);
  a.vx = -1.7e308;
  a.vy = 1.7e308;
  generator = test::SeedForDraws({1, 1});
  a.Jitter(0.8, generator);  // damping never overflows
  EXPECT_EQ(a.vx, static_cast<double>(-1.7e308L * static_cast<long double>(0.8)));
  EXPECT_EQ(a.vy, static_cast<double>(1.7e308L * static_cast<long double>(0.8)));
  a.vx = 1.7e308;
  // 1.7e308 * 1.1 = 1.87e308, just past the largest double of about 1.8e308.
  generator = test::SeedForDraws({2, 1});
  a.Jitter(1.1, generator);
  EXPECT_EQ(a.vx, 0.0);
}

TEST(Agent, InitBondsByKind) {
  // Kind 3 starts at 17 to show that an unknown kind's budget is left alone, not reset.
  const struct { int kind, start, expected; } cases[] = {{0, 0, 4}, {1, 0, 5}, {2, 0, 5}, {3, 17, 17}};
  for (const auto& c : cases) {
    Agent a;
    a.kind = static_cast<AgentKind>(c.kind);
    a.bondsLeft = c.start;
    a.InitBonds();
    EXPECT_EQ(a.bondsLeft, c.expected) << c.kind;
  }
}

}  // namespace
}  // namespace mp
