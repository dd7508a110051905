/*
 * Checks one agent on its own: its starting values, how drawing it updates its stored colour, how
 * a kick changes its velocity, and the bond budget each kind gets. Drawing is judged by reading
 * pixels back from a small bitmap. The kick tests pin the random draws through a chosen seed, so
 * the resulting velocities can be worked out by hand.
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
  EXPECT_EQ(a.Kind, AgentKind::Red);
  // The OR is zero only if each of these integers is zero.
  EXPECT_EQ(a.X | a.Y | a.Radius | a.AttachDistance | a.BondsLeft | a.BondState | a.LastDistance, 0);
  EXPECT_EQ(a.VX, 0.0);
  EXPECT_EQ(a.VY, 0.0);
  EXPECT_EQ(a.NearestDistance, 0.0);
  EXPECT_EQ(a.Color, 0u);
  EXPECT_TRUE(a.Neighbours.empty());
  EXPECT_TRUE(a.Links.empty());
}

TEST(Agent, FirstDrawingFillsBlackThenKindColour) {
  Bitmap b;
  b.SetWidth(20);
  b.SetHeight(20);
  Agent a;
  a.X = 10;
  a.Y = 10;
  a.Radius = 3;
  DrawAgent(b.GetCanvas(), a);
  EXPECT_EQ(b.GetCanvas().Pixel(10, 10), kBlack);
  EXPECT_EQ(b.GetCanvas().Pixel(7, 10), kGreen);
  EXPECT_EQ(a.Color, kRed);
  // The first call filled with the stored colour, still 0 (black), and only then stored red; this
  // second call fills with that red.
  DrawAgent(b.GetCanvas(), a);
  EXPECT_EQ(b.GetCanvas().Pixel(10, 10), kRed);
  EXPECT_EQ(b.GetCanvas().Pixel(12, 10), kGreen);
  EXPECT_EQ(b.GetCanvas().PenWidth, 1);
}

TEST(Agent, UnknownKindKeepsItsColour) {
  Bitmap b;
  b.SetWidth(20);
  b.SetHeight(20);
  Agent a;
  a.X = a.Y = 10;
  a.Radius = 3;
  a.Kind = static_cast<AgentKind>(3);
  a.Color = kSilver;
  DrawAgent(b.GetCanvas(), a);
  EXPECT_EQ(a.Color, kSilver);
  EXPECT_EQ(b.GetCanvas().Pixel(10, 10), kSilver);
}

TEST(Agent, JitterMovesThenScales) {
  Agent a;
  a.VX = 1.0;
  a.VY = 0.0;
  const std::uint32_t before = test::SeedForDraws({2, 0});
  std::uint32_t generator = before;
  // Each component becomes (draw - 1 + v) * scale, VX drawing first: (2 - 1 + 1) * 1.5 = 3 and (0
  // - 1 + 0) * 1.5 = -1.5.
  a.Jitter(1.5, generator);
  EXPECT_EQ(a.VX, 3.0);
  EXPECT_EQ(a.VY, -1.5);
  EXPECT_EQ(test::DrawsBetween(before, generator), 2);
}

TEST(Agent, JitterRoundsOnceFromExtendedPrecision) {
  Agent a;
  a.VX = 0.1;
  // A draw of 1 adds nothing, leaving just the scaling to be compared.
  std::uint32_t generator = test::SeedForDraws({1, 1});
  a.Jitter(1.1, generator);
  const long double exact = 0.1L * static_cast<long double>(1.1);
  EXPECT_EQ(a.VX, static_cast<double>(exact));
}

// A kick keeps large finite results (a later kick may damp them back into the
// range the motion rounds); only a result beyond the double range stops that
// component. Both draws are taken either way.
TEST(Agent, KickBeyondTheDoubleRangeStopsOnlyThatComponent) {
  Agent a;
  a.VX = 7e18;
  // Scaled by 1.5 this would be 2.4e308, past the largest double of about 1.8e308.
  a.VY = 1.6e308;
  const std::uint32_t before = test::SeedForDraws({1, 2});
  std::uint32_t generator = before;
  a.Jitter(1.5, generator);
  EXPECT_EQ(a.VX, static_cast<double>(7e18L * 1.5L));  // past 2^63, kept
  EXPECT_EQ(a.VY, 0.0);
  EXPECT_EQ(test::DrawsBetween(before, generator), 2);
  a.VX = -1.7e308;
  a.VY = 1.7e308;
  generator = test::SeedForDraws({1, 1});
  a.Jitter(0.8, generator);  // damping never overflows
  EXPECT_EQ(a.VX, static_cast<double>(-1.7e308L * static_cast<long double>(0.8)));
  EXPECT_EQ(a.VY, static_cast<double>(1.7e308L * static_cast<long double>(0.8)));
  a.VX = 1.7e308;
  generator = test::SeedForDraws({2, 1});
  a.Jitter(1.1, generator);
  EXPECT_EQ(a.VX, 0.0);
}

TEST(Agent, InitBondsByKind) {
  // Kind 3 starts at 17, not 0, to show that an unknown kind's budget is left alone.
  const struct { int kind, start, expected; } cases[] = {{0, 0, 4}, {1, 0, 5}, {2, 0, 5}, {3, 17, 17}};
  for (const auto& c : cases) {
    Agent a;
    a.Kind = static_cast<AgentKind>(c.kind);
    a.BondsLeft = c.start;
    a.InitBonds();
    EXPECT_EQ(a.BondsLeft, c.expected) << c.kind;
  }
}

}  // namespace
}  // namespace mp
