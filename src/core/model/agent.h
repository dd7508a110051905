// An agent: one moving point of the plate, with its velocity, kind, bond
// budget and what its last neighbour check left, and the two primitives the
// rules apply to it (the distance to a point and the random kick).
#pragma once

#include <cstdint>

#include "model/neighbour_lists.h"
#include "model/numerics.h"

namespace mp {

enum class AgentKind : std::int32_t { Red = 0, Blue = 1, Yellow = 2 };

struct Pos {
  std::int32_t x, y;
};

struct Agent {
  std::int32_t x = 0, y = 0, radius = 0;
  double vx = 0.0, vy = 0.0;
  ColorRef color = 0;  // set from the kind each time the agent is drawn
  AgentKind kind = AgentKind::Red;
  std::int32_t attachDistance = 0;
  std::int32_t bondsLeft = 0;
  std::int32_t bondState = 0;  // 0 none, 1 attached to a red node, 2 bonded red node
  double nearestDistance = 0.0;
  std::int32_t lastDistance = 0;  // the distance to the last agent a check looked at
  NeighbourList neighbours;       // element 0: the nearest agent; then those within the attach distance
  LinkList links;                 // the red neighbours this agent bonded with

  std::int32_t DistanceTo(std::int32_t toX, std::int32_t toY) const { return PointDistance(x, y, toX, toY); }
  // A random kick: each component of the velocity becomes (r - 1 + v) * factor
  // with a fresh draw r of 0, 1 or 2 from the generator, worked out in
  // extended precision.
  void Jitter(double factor, std::uint32_t& generator);
  // The bond budget of a new agent: 4 for a red node, 5 for an attacher.
  void InitBonds();
  // Whether the agent is an attacher rather than a red node.
  bool Attaches() const { return kind > AgentKind::Red; }
};

// The colour of a kind, or the given colour for any other kind.
ColorRef KindColor(AgentKind kind, ColorRef otherwise);

}  // namespace mp
