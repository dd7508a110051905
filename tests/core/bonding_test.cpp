#include <gtest/gtest.h>

#include "model/agent_list.h"
#include "test_support.h"

namespace mp {
namespace {

using test::AddAgent;
using test::DrawsBetween;

TEST(NeigborCheck, AloneKeepsElementZeroAndState) {
  TAgentList list;
  TAgent* a = AddAgent(list, kRed, 100, 100, 80);
  a->CurDist = 77;
  a->BondState = 2;
  a->Links = {3};
  const std::uint32_t before = RandSeed;
  a->NeigborCheck(list, 0, 10);
  EXPECT_EQ(a->Neighbours, std::vector<std::int32_t>{0});
  EXPECT_TRUE(a->Links.empty());
  EXPECT_EQ(a->NearestDist, 1000.0);
  EXPECT_EQ(a->CurDist, 77);
  EXPECT_EQ(a->BondState, 2);
  EXPECT_EQ(RandSeed, before);
  a->Neighbours = {5, 6};
  a->NeigborCheck(list, 0, 10);
  EXPECT_EQ(a->Neighbours, std::vector<std::int32_t>{5});
}

TEST(NeigborCheck, BoundariesAreStrictAndTiesGoToTheLowerPosition) {
  TAgentList list;
  AddAgent(list, kBlue, 120, 100);            // 0: 20 away
  TAgent* a = AddAgent(list, kBlue, 100, 100, 20);
  AddAgent(list, kBlue, 80, 100);             // 2: 20 away too
  AddAgent(list, kBlue, 100, 1100);           // 3: 1000 away
  const std::uint32_t before = RandSeed;
  a->NeigborCheck(list, 1, 20);               // nearest exactly at minDist: no damping
  EXPECT_EQ(a->Neighbours, std::vector<std::int32_t>{0});  // exactly AttachDist is no neighbour
  EXPECT_EQ(a->NearestDist, 20.0);
  EXPECT_EQ(a->CurDist, 1000);                // the last examined
  EXPECT_EQ(RandSeed, before);
  a->NeigborCheck(list, 1, 21);               // now damped once
  EXPECT_EQ(DrawsBetween(before, RandSeed), 2);
}

TEST(NeigborCheck, NearestNeighbourStandsTwiceAndBondsOnce) {
  TAgentList list;
  TAgent* a = AddAgent(list, kBlue, 100, 100, 30);
  AddAgent(list, kRed, 110, 100, 80, 2.0, -1.0);
  a->NeigborCheck(list, 0, 5);
  EXPECT_EQ(a->Neighbours, (std::vector<std::int32_t>{1, 1}));
  EXPECT_EQ(a->Links, std::vector<std::int32_t>{1});
  EXPECT_EQ(a->BondsLeft, -1);
  EXPECT_EQ(a->VX, 2.0);
  EXPECT_EQ(a->VY, -1.0);
}

// Neighbours blue (2), red (5), yellow (7), red (9): one kick for 2, attach to
// 5 and 9, nothing for 7; the followed node is the lowest red one unless the
// nearest agent is red.
TEST(NeigborCheck, AttacherRulesInNeighbourOrder) {
  for (bool nearestIsNine : {false, true}) {
    TAgentList list;
    TAgent* a = AddAgent(list, kYellow, 100, 100, 30);
    for (int i = 1; i <= 9; ++i) AddAgent(list, kBlue, 400 + 20 * i, 400);  // far fillers
    auto place = [&](int i, int kind, int x, int y, double vx) {
      TAgent* o = list.Get(i);
      o->Kind = kind;
      o->X = x;
      o->Y = y;
      o->VX = vx;
    };
    place(2, kBlue, 110, 100, 0);
    place(5, kRed, 100, 112, 5.0);
    place(7, kYellow, 120, 100, 0);
    place(9, kRed, 100, nearestIsNine ? 105 : 115, 9.0);
    const std::uint32_t before = RandSeed;
    a->NeigborCheck(list, 0, 1);
    EXPECT_EQ(a->Neighbours, (std::vector<std::int32_t>{nearestIsNine ? 9 : 2, 2, 5, 7, 9}));
    EXPECT_EQ(a->Links, (std::vector<std::int32_t>{5, 9}));
    EXPECT_EQ(a->BondState, 1);
    EXPECT_EQ(a->BondsLeft, -2);
    EXPECT_EQ(a->VX, nearestIsNine ? 9.0 : 5.0);
    EXPECT_EQ(DrawsBetween(before, RandSeed), 2);
  }
}

TEST(NeigborCheck, RedNodeKickedByAttacherThenStoppedByRed) {
  TAgentList list;
  TAgent* a = AddAgent(list, kRed, 100, 100, 80, 3.0, 3.0);
  TAgent* blue = AddAgent(list, kBlue, 110, 100);
  TAgent* red = AddAgent(list, kRed, 100, 150, 80);
  red->BondsLeft = 4;
  a->BondsLeft = 4;
  const std::uint32_t before = RandSeed;
  a->NeigborCheck(list, 0, 5);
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

TEST(NeigborCheck, KicksOnlyWithoutBond) {
  const struct { int self, other, kicks; } cases[] = {
      {kRed, kBlue, 1}, {kRed, kYellow, 1}, {kBlue, kYellow, 1}, {kYellow, kBlue, 1}, {kBlue, kBlue, 1}};
  for (const auto& c : cases) {
    TAgentList list;
    TAgent* a = AddAgent(list, c.self, 100, 100, 30);
    AddAgent(list, c.other, 110, 100);
    AddAgent(list, c.other, 100, 110);
    const std::uint32_t before = RandSeed;
    a->NeigborCheck(list, 0, 5);
    EXPECT_EQ(DrawsBetween(before, RandSeed), 2 * 2 * c.kicks);
    EXPECT_EQ(a->BondState, 0);
    EXPECT_TRUE(a->Links.empty());
  }
}

// Both red nodes check in one step: each resets, bonds back, and loses two.
TEST(NeigborCheck, TwoRedNodesBondBothWays) {
  TAgentList list;
  TAgent* a = AddAgent(list, kRed, 100, 100, 80, 1.0, 1.0);
  TAgent* b = AddAgent(list, kRed, 150, 100, 80, -1.0, 0.0);
  a->BondsLeft = b->BondsLeft = 4;
  const std::uint32_t before = RandSeed;
  a->NeigborCheck(list, 0, 10);
  b->NeigborCheck(list, 1, 10);
  for (TAgent* x : {a, b}) {
    EXPECT_EQ(x->BondState, 2);
    EXPECT_EQ(x->BondsLeft, 2);
    EXPECT_EQ(x->VX, 0.0);
  }
  EXPECT_EQ(a->Links, std::vector<std::int32_t>{1});
  EXPECT_EQ(b->Links, std::vector<std::int32_t>{0});
  EXPECT_EQ(RandSeed, before);
}

TEST(NeigborCheck, FollowsLowerNodeAfterItsCheckAndHigherBefore) {
  TAgentList list;
  TAgent* red = AddAgent(list, kRed, 100, 100, 80, 4.0, 4.0);
  AddAgent(list, kRed, 100, 160, 80);  // bonds with 0, so 0 stops
  TAgent* blue = AddAgent(list, kBlue, 110, 100, 30, 7.0, 7.0);
  TAgent* later = AddAgent(list, kRed, 300, 300, 80, 6.0, 6.0);
  red->NeigborCheck(list, 0, 1);
  blue->NeigborCheck(list, 2, 1);
  EXPECT_EQ(blue->VX, 0.0);
  blue->X = 300;
  blue->Y = 310;
  blue->NeigborCheck(list, 2, 1);  // now next to the node at position 3, unchecked yet
  EXPECT_EQ(blue->VX, later->VX);
}

// Points 2^31 apart would turn negative in 32 bits; held at 2^31 - 1 they stay far.
TEST(NeigborCheck, FarAgentsAreNotNeighbours) {
  TAgentList list;
  TAgent* a = AddAgent(list, kRed, 0, 0, 80);
  AddAgent(list, kRed, INT32_MIN, INT32_MIN, 80);
  a->NeigborCheck(list, 0, 10);
  EXPECT_EQ(a->NearestDist, 1000.0);
  EXPECT_EQ(a->CurDist, INT32_MAX);
  EXPECT_EQ(a->Neighbours, std::vector<std::int32_t>{0});
  EXPECT_EQ(a->BondState, 0);
}

}  // namespace
}  // namespace mp
