#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "model/agent_list.h"
#include "plate/plate.h"
#include "test_support.h"

namespace mp {
namespace {

using test::AddAgent;
using test::DrawsBetween;

// One agent's check, the others placed around it. The agent stands at (0, y)
// on the grid's first column and the others at x < 0, off the grid, so that in
// a plate's interaction phase only this agent checks: each case runs through
// the plain check and through both searches, with the same results.
struct Other {
  AgentKind kind;
  std::int32_t x, y;
  double vx = 0.0, vy = 0.0;
  std::int32_t bondsLeft = 0;
};
struct CheckCase {
  const char* name;
  // the checking agent, at list position index
  AgentKind kind;
  std::int32_t attach, y = 100;
  double vx = 0.0, vy = 0.0;
  std::int32_t bondsLeft = 0, bondState = 0, lastDistance = 0;
  std::vector<std::int32_t> neighboursBefore = {};
  std::int32_t index = 0;
  std::vector<Other> others = {};
  std::int32_t minDistance = 10;
  // what the check leaves
  std::vector<std::int32_t> neighbours, links;
  std::int32_t bondStateAfter, bondsLeftAfter;
  double vxAfter = 0.0, vyAfter = 0.0;  // not compared after two kicks in a row
  double nearest;
  std::int32_t lastDistanceAfter;
  int draws;
  std::optional<std::int32_t> partner = {};  // a red partner's position, its bond state and budget after
  std::int32_t partnerBondState = 0, partnerBondsLeft = 0;
};

// Far fillers at positions 1 ... 9, then some of them moved close.
std::vector<Other> AttacherNeighbours(bool nearestIsNine) {
  std::vector<Other> o;
  for (int i = 1; i <= 9; ++i) o.push_back({AgentKind::Blue, -500 - 20 * i, 400});
  o[1] = {AgentKind::Blue, -10, 100};                                   // 2: 10 away
  o[4] = {AgentKind::Red, -1, 112, 5.0};                                // 5: 12 away
  o[6] = {AgentKind::Yellow, -20, 100};                                 // 7: 20 away
  o[8] = {AgentKind::Red, -1, nearestIsNine ? 105 : 115, 9.0};          // 9: 5 or 15 away
  return o;
}

std::vector<CheckCase> Cases() {
  std::vector<CheckCase> cases = {
      {.name = "alone: element 0, distance and state stay", .kind = AgentKind::Red, .attach = 80, .bondState = 2,
       .lastDistance = 77, .neighbours = {0}, .links = {}, .bondStateAfter = 2, .bondsLeftAfter = 0, .vxAfter = 0,
       .vyAfter = 0, .nearest = 1000, .lastDistanceAfter = 77, .draws = 0},
      {.name = "alone: element 0 from the last check survives", .kind = AgentKind::Red, .attach = 80,
       .neighboursBefore = {5, 6}, .neighbours = {5}, .links = {}, .bondStateAfter = 0, .bondsLeftAfter = 0,
       .vxAfter = 0, .vyAfter = 0, .nearest = 1000, .lastDistanceAfter = 0, .draws = 0},
      // Exactly the attach distance is no neighbour, ties go to the lower
      // position, exactly the minimum distance damps nothing.
      {.name = "strict boundaries", .kind = AgentKind::Blue, .attach = 20, .index = 1,
       .others = {{AgentKind::Blue, -20, 100}, {AgentKind::Blue, -12, 116}, {AgentKind::Blue, -1, 1100}},
       .minDistance = 20, .neighbours = {0}, .links = {}, .bondStateAfter = 0, .bondsLeftAfter = 0, .vxAfter = 0,
       .vyAfter = 0, .nearest = 20, .lastDistanceAfter = 1000, .draws = 0},
      {.name = "one more than the nearest damps", .kind = AgentKind::Blue, .attach = 20, .index = 1,
       .others = {{AgentKind::Blue, -20, 100}, {AgentKind::Blue, -12, 116}, {AgentKind::Blue, -1, 1100}},
       .minDistance = 21, .neighbours = {0}, .links = {}, .bondStateAfter = 0, .bondsLeftAfter = 0, .vxAfter = -0.8,
       .vyAfter = -0.8, .nearest = 20, .lastDistanceAfter = 1000, .draws = 2},
      {.name = "the nearest stands twice and bonds once", .kind = AgentKind::Blue, .attach = 30,
       .others = {{AgentKind::Red, -10, 100, 2.0, -1.0}}, .minDistance = 5, .neighbours = {1, 1}, .links = {1},
       .bondStateAfter = 1, .bondsLeftAfter = -1, .vxAfter = 2.0, .vyAfter = -1.0, .nearest = 10,
       .lastDistanceAfter = 10, .draws = 0},
      // Blue (2), red (5), yellow (7), red (9): one kick for 2, attach to 5
      // and 9, nothing for 7; the lowest red is followed unless the nearest is red.
      {.name = "attacher follows the lowest red", .kind = AgentKind::Yellow, .attach = 30,
       .others = AttacherNeighbours(false), .minDistance = 1, .neighbours = {2, 2, 5, 7, 9}, .links = {5, 9},
       .bondStateAfter = 1, .bondsLeftAfter = -2, .vxAfter = 5.0, .vyAfter = 0, .nearest = 10,
       .lastDistanceAfter = 15, .draws = 2},
      {.name = "attacher follows the nearest red", .kind = AgentKind::Yellow, .attach = 30,
       .others = AttacherNeighbours(true), .minDistance = 1, .neighbours = {9, 2, 5, 7, 9}, .links = {5, 9},
       .bondStateAfter = 1, .bondsLeftAfter = -2, .vxAfter = 9.0, .vyAfter = 0, .nearest = 5,
       .lastDistanceAfter = 5, .draws = 2},
      // Of the kick only the draws remain: the bond stops the node.
      {.name = "red node kicked by an attacher, then stopped by red", .kind = AgentKind::Red, .attach = 80, .vx = 3.0,
       .vy = 3.0, .bondsLeft = 4, .others = {{AgentKind::Blue, -10, 100}, {AgentKind::Red, -1, 150, 0, 0, 4}},
       .minDistance = 5, .neighbours = {1, 1, 2}, .links = {2}, .bondStateAfter = 2, .bondsLeftAfter = 3,
       .vxAfter = 0, .vyAfter = 0, .nearest = 10, .lastDistanceAfter = 50, .draws = 2, .partner = 2,
       .partnerBondState = 2, .partnerBondsLeft = 3},
      // Points 2^31 apart would turn negative in 32 bits; held at 2^31 - 1 they stay far.
      {.name = "far agents are no neighbours", .kind = AgentKind::Red, .attach = 80,
       .others = {{AgentKind::Red, INT32_MIN, INT32_MIN}}, .neighbours = {0}, .links = {}, .bondStateAfter = 0,
       .bondsLeftAfter = 0, .vxAfter = 0, .vyAfter = 0, .nearest = 1000, .lastDistanceAfter = INT32_MAX, .draws = 0},
  };
  // Meetings that give no bond kick the agent, one Jitter a neighbour.
  const std::pair<AgentKind, AgentKind> kicking[] = {{AgentKind::Red, AgentKind::Blue}, {AgentKind::Red, AgentKind::Yellow},
                                                     {AgentKind::Blue, AgentKind::Yellow}, {AgentKind::Yellow, AgentKind::Blue},
                                                     {AgentKind::Blue, AgentKind::Blue}};
  for (const auto& [self, other] : kicking)
    cases.push_back({.name = "kicks without a bond", .kind = self, .attach = 30,
                     .others = {{other, -10, 100}, {other, -1, 110}}, .minDistance = 5, .neighbours = {1, 1, 2},
                     .links = {}, .bondStateAfter = 0, .bondsLeftAfter = 0, .nearest = 10,
                     .lastDistanceAfter = 10, .draws = 4});
  return cases;
}

// The list of a case, the checking agent at its position.
void Populate(AgentList& list, const CheckCase& c) {
  std::size_t next = 0;
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(c.others.size()) + 1; ++i) {
    if (i == c.index) {
      Agent* a = AddAgent(list, c.kind, 0, c.y, c.attach, c.vx, c.vy);
      a->bondsLeft = c.bondsLeft;
      a->bondState = c.bondState;
      a->lastDistance = c.lastDistance;
      a->links = {3};
      if (!c.neighboursBefore.empty()) a->neighbours = {c.neighboursBefore[0], c.neighboursBefore[1]};
      continue;
    }
    const Other& o = c.others[next++];
    AddAgent(list, o.kind, o.x, o.y, 30, o.vx, o.vy)->bondsLeft = o.bondsLeft;
  }
}

TEST(NeighbourCheck, CasesAgreeInThePlainCheckAndBothSearches) {
  for (const CheckCase& c : Cases()) {
    for (const int way : {0, 1, 2}) {  // the plain check, the all-pairs search, the banded index
      SCOPED_TRACE(std::string(c.name) + (way == 0 ? " (plain)" : way == 1 ? " (all pairs)" : " (banded)"));
      Plate plate;
      plate.Start();
      plate.UseReference(way == 1);
      plate.Set(SettingId::MinDistance, c.minDistance);
      Populate(plate.EditAgents(), c);
      // A kick makes each component (r - 1 + v) scaled: the draws are pinned
      // (r = 0 first) so kicked velocities are known.
      const std::uint32_t before = test::SeedForDraws({0, 0, 0, 0, 1, 1});
      plate.Generator() = before;
      if (way == 0) NeighbourCheck(plate.Agents(), c.index, c.minDistance, plate.Generator());
      else plate.Interact();
      const Agent& a = *plate.Agents().Get(c.index);
      EXPECT_EQ(a.neighbours, c.neighbours);
      EXPECT_EQ(a.links, c.links);
      EXPECT_EQ(a.bondState, c.bondStateAfter);
      EXPECT_EQ(a.bondsLeft, c.bondsLeftAfter);
      if (c.draws < 4) {  // two kicks in a row scale the first: checked below by the draws alone
        EXPECT_EQ(a.vx, c.vxAfter);
        EXPECT_EQ(a.vy, c.vyAfter);
      }
      EXPECT_EQ(a.nearestDistance, c.nearest);
      EXPECT_EQ(a.lastDistance, c.lastDistanceAfter);
      EXPECT_EQ(DrawsBetween(before, plate.Generator()), c.draws);
      if (c.partner) {
        const Agent& p = *plate.Agents().Get(*c.partner);
        EXPECT_EQ(p.bondState, c.partnerBondState);
        EXPECT_EQ(p.bondsLeft, c.partnerBondsLeft);
      }
      for (std::int32_t i = 0; i < plate.Agents().Count(); ++i)
        if (i != c.index && i != c.partner.value_or(-1)) {
          EXPECT_EQ(plate.Agents().Get(i)->bondState, 0) << i;
        }
    }
  }
}

// Both red nodes check in one step: each resets, bonds back, and loses two.
TEST(NeighbourCheck, TwoRedNodesBondBothWays) {
  AgentList list;
  Agent* a = AddAgent(list, AgentKind::Red, 100, 100, 80, 1.0, 1.0);
  Agent* b = AddAgent(list, AgentKind::Red, 150, 100, 80, -1.0, 0.0);
  a->bondsLeft = b->bondsLeft = 4;
  std::uint32_t generator = 77;
  NeighbourCheck(list, 0, 10, generator);
  NeighbourCheck(list, 1, 10, generator);
  for (Agent* x : {a, b}) {
    EXPECT_EQ(x->bondState, 2);
    EXPECT_EQ(x->bondsLeft, 2);
    EXPECT_EQ(x->vx, 0.0);
  }
  EXPECT_EQ(a->links, std::vector<std::int32_t>{1});
  EXPECT_EQ(b->links, std::vector<std::int32_t>{0});
  EXPECT_EQ(generator, 77u);
}

TEST(NeighbourCheck, FollowsLowerNodeAfterItsCheckAndHigherBefore) {
  AgentList list;
  AddAgent(list, AgentKind::Red, 100, 100, 80, 4.0, 4.0);
  AddAgent(list, AgentKind::Red, 100, 160, 80);  // bonds with 0, so 0 stops
  Agent* blue = AddAgent(list, AgentKind::Blue, 110, 100, 30, 7.0, 7.0);
  Agent* later = AddAgent(list, AgentKind::Red, 300, 300, 80, 6.0, 6.0);
  std::uint32_t generator = 0;
  NeighbourCheck(list, 0, 1, generator);
  NeighbourCheck(list, 2, 1, generator);
  EXPECT_EQ(blue->vx, 0.0);
  blue->x = 300;
  blue->y = 310;
  NeighbourCheck(list, 2, 1, generator);  // now next to the node at position 3, unchecked yet
  EXPECT_EQ(blue->vx, later->vx);
}

}  // namespace
}  // namespace mp
