#include <gtest/gtest.h>

#include "model/agent_list.h"
#include "test_support.h"

namespace mp {
namespace {

using test::AddAgent;
using test::DrawsBetween;

TEST(NeighbourCheck, AloneKeepsElementZeroAndState) {
  AgentList list;
  Agent* a = AddAgent(list, AgentKind::Red, 100, 100, 80);
  a->LastDistance = 77;
  a->BondState = 2;
  a->Links = {3};
  const std::uint32_t before = RandSeed;
  NeighbourCheck(list, 0, 10);
  EXPECT_EQ(a->Neighbours, std::vector<std::int32_t>{0});
  EXPECT_TRUE(a->Links.empty());
  EXPECT_EQ(a->NearestDistance, 1000.0);
  EXPECT_EQ(a->LastDistance, 77);
  EXPECT_EQ(a->BondState, 2);
  EXPECT_EQ(RandSeed, before);
  a->Neighbours = {5, 6};
  NeighbourCheck(list, 0, 10);
  EXPECT_EQ(a->Neighbours, std::vector<std::int32_t>{5});
}

TEST(NeighbourCheck, BoundariesAreStrictAndTiesGoToTheLowerPosition) {
  AgentList list;
  AddAgent(list, AgentKind::Blue, 120, 100);            // 0: 20 away
  Agent* a = AddAgent(list, AgentKind::Blue, 100, 100, 20);
  AddAgent(list, AgentKind::Blue, 80, 100);             // 2: 20 away too
  AddAgent(list, AgentKind::Blue, 100, 1100);           // 3: 1000 away
  const std::uint32_t before = RandSeed;
  NeighbourCheck(list, 1, 20);               // nearest exactly at minDist: no damping
  EXPECT_EQ(a->Neighbours, std::vector<std::int32_t>{0});  // exactly AttachDistance is no neighbour
  EXPECT_EQ(a->NearestDistance, 20.0);
  EXPECT_EQ(a->LastDistance, 1000);                // the last examined
  EXPECT_EQ(RandSeed, before);
  NeighbourCheck(list, 1, 21);               // now damped once
  EXPECT_EQ(DrawsBetween(before, RandSeed), 2);
}

TEST(NeighbourCheck, NearestNeighbourStandsTwiceAndBondsOnce) {
  AgentList list;
  Agent* a = AddAgent(list, AgentKind::Blue, 100, 100, 30);
  AddAgent(list, AgentKind::Red, 110, 100, 80, 2.0, -1.0);
  NeighbourCheck(list, 0, 5);
  EXPECT_EQ(a->Neighbours, (std::vector<std::int32_t>{1, 1}));
  EXPECT_EQ(a->Links, std::vector<std::int32_t>{1});
  EXPECT_EQ(a->BondsLeft, -1);
  EXPECT_EQ(a->VX, 2.0);
  EXPECT_EQ(a->VY, -1.0);
}

// Neighbours blue (2), red (5), yellow (7), red (9): one kick for 2, attach to
// 5 and 9, nothing for 7; the followed node is the lowest red one unless the
// nearest agent is red.
TEST(NeighbourCheck, AttacherRulesInNeighbourOrder) {
  for (bool nearestIsNine : {false, true}) {
    AgentList list;
    Agent* a = AddAgent(list, AgentKind::Yellow, 100, 100, 30);
    for (int i = 1; i <= 9; ++i) AddAgent(list, AgentKind::Blue, 400 + 20 * i, 400);  // far fillers
    auto place = [&](int i, AgentKind kind, int x, int y, double vx) {
      Agent* o = list.Get(i);
      o->Kind = kind;
      o->X = x;
      o->Y = y;
      o->VX = vx;
    };
    place(2, AgentKind::Blue, 110, 100, 0);
    place(5, AgentKind::Red, 100, 112, 5.0);
    place(7, AgentKind::Yellow, 120, 100, 0);
    place(9, AgentKind::Red, 100, nearestIsNine ? 105 : 115, 9.0);
    const std::uint32_t before = RandSeed;
    NeighbourCheck(list, 0, 1);
    EXPECT_EQ(a->Neighbours, (std::vector<std::int32_t>{nearestIsNine ? 9 : 2, 2, 5, 7, 9}));
    EXPECT_EQ(a->Links, (std::vector<std::int32_t>{5, 9}));
    EXPECT_EQ(a->BondState, 1);
    EXPECT_EQ(a->BondsLeft, -2);
    EXPECT_EQ(a->VX, nearestIsNine ? 9.0 : 5.0);
    EXPECT_EQ(DrawsBetween(before, RandSeed), 2);
  }
}

TEST(NeighbourCheck, RedNodeKickedByAttacherThenStoppedByRed) {
  AgentList list;
  Agent* a = AddAgent(list, AgentKind::Red, 100, 100, 80, 3.0, 3.0);
  Agent* blue = AddAgent(list, AgentKind::Blue, 110, 100);
  Agent* red = AddAgent(list, AgentKind::Red, 100, 150, 80);
  red->BondsLeft = 4;
  a->BondsLeft = 4;
  const std::uint32_t before = RandSeed;
  NeighbourCheck(list, 0, 5);
  EXPECT_EQ(DrawsBetween(before, RandSeed), 2);
  EXPECT_EQ(a->VX, 0.0);
  EXPECT_EQ(a->VY, 0.0);
  EXPECT_EQ(a->BondState, 2);
  EXPECT_EQ(red->BondState, 2);
  EXPECT_EQ(a->BondsLeft, 3);
  EXPECT_EQ(red->BondsLeft, 3);
  EXPECT_EQ(blue->BondState, 0);
  EXPECT_EQ(a->Links, std::vector<std::int32_t>{2});
}

TEST(NeighbourCheck, KicksOnlyWithoutBond) {
  const struct { AgentKind self, other; int kicks; } cases[] = {
      {AgentKind::Red, AgentKind::Blue, 1}, {AgentKind::Red, AgentKind::Yellow, 1}, {AgentKind::Blue, AgentKind::Yellow, 1}, {AgentKind::Yellow, AgentKind::Blue, 1}, {AgentKind::Blue, AgentKind::Blue, 1}};
  for (const auto& c : cases) {
    AgentList list;
    Agent* a = AddAgent(list, c.self, 100, 100, 30);
    AddAgent(list, c.other, 110, 100);
    AddAgent(list, c.other, 100, 110);
    const std::uint32_t before = RandSeed;
    NeighbourCheck(list, 0, 5);
    EXPECT_EQ(DrawsBetween(before, RandSeed), 2 * 2 * c.kicks);
    EXPECT_EQ(a->BondState, 0);
    EXPECT_TRUE(a->Links.empty());
  }
}

// Both red nodes check in one step: each resets, bonds back, and loses two.
TEST(NeighbourCheck, TwoRedNodesBondBothWays) {
  AgentList list;
  Agent* a = AddAgent(list, AgentKind::Red, 100, 100, 80, 1.0, 1.0);
  Agent* b = AddAgent(list, AgentKind::Red, 150, 100, 80, -1.0, 0.0);
  a->BondsLeft = b->BondsLeft = 4;
  const std::uint32_t before = RandSeed;
  NeighbourCheck(list, 0, 10);
  NeighbourCheck(list, 1, 10);
  for (Agent* x : {a, b}) {
    EXPECT_EQ(x->BondState, 2);
    EXPECT_EQ(x->BondsLeft, 2);
    EXPECT_EQ(x->VX, 0.0);
  }
  EXPECT_EQ(a->Links, std::vector<std::int32_t>{1});
  EXPECT_EQ(b->Links, std::vector<std::int32_t>{0});
  EXPECT_EQ(RandSeed, before);
}

TEST(NeighbourCheck, FollowsLowerNodeAfterItsCheckAndHigherBefore) {
  AgentList list;
  Agent* red = AddAgent(list, AgentKind::Red, 100, 100, 80, 4.0, 4.0);
  AddAgent(list, AgentKind::Red, 100, 160, 80);  // bonds with 0, so 0 stops
  Agent* blue = AddAgent(list, AgentKind::Blue, 110, 100, 30, 7.0, 7.0);
  Agent* later = AddAgent(list, AgentKind::Red, 300, 300, 80, 6.0, 6.0);
  NeighbourCheck(list, 0, 1);
  NeighbourCheck(list, 2, 1);
  EXPECT_EQ(blue->VX, 0.0);
  blue->X = 300;
  blue->Y = 310;
  NeighbourCheck(list, 2, 1);  // now next to the node at position 3, unchecked yet
  EXPECT_EQ(blue->VX, later->VX);
}

// Points 2^31 apart would turn negative in 32 bits; held at 2^31 - 1 they stay far.
TEST(NeighbourCheck, FarAgentsAreNotNeighbours) {
  AgentList list;
  Agent* a = AddAgent(list, AgentKind::Red, 0, 0, 80);
  AddAgent(list, AgentKind::Red, INT32_MIN, INT32_MIN, 80);
  NeighbourCheck(list, 0, 10);
  EXPECT_EQ(a->NearestDistance, 1000.0);
  EXPECT_EQ(a->LastDistance, INT32_MAX);
  EXPECT_EQ(a->Neighbours, std::vector<std::int32_t>{0});
  EXPECT_EQ(a->BondState, 0);
}

}  // namespace
}  // namespace mp
