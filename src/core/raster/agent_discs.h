// Drawing the agents: each a disc of radius Radius, outlined in green and
// filled with the colour the agent had; drawing then sets the agent's colour
// from its kind, so a disc shows a change of kind one drawing late.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "model/agent.h"
#include "model/apart.h"
#include "raster/canvas.h"

namespace mp {

class AgentList;

// The box of an agent's disc.
struct Disc {
  std::int32_t x1, y1, x2, y2;
};
inline Disc DiscBox(const Agent& a) {
  return {WrapSub(a.X, a.Radius), WrapSub(a.Y, a.Radius), WrapAdd(a.X, a.Radius), WrapAdd(a.Y, a.Radius)};
}

// What drawing the agent does to the canvas (brush, pen) and to its colour,
// short of the disc itself; true when its colour changed.
bool PrepareDisc(Canvas& canvas, Agent& agent);
// One agent's disc, with the canvas's pen and brush as it leaves them; true
// when its colour changed.
bool DrawAgent(Canvas& canvas, Agent& agent);

// The discs of the agents from `from` on, in list order; many in two row bands
// side by side. Gives the first of them whose colour the drawing changed (the
// count when none did): from there on a disc shows a colour a second drawing
// would not.
class DiscDrawer {
 public:
  int Draw(Canvas& canvas, AgentList& agents, int from = 0);

 private:
  struct DiscDraw {
    Disc box;
    ColorRef pen, brush;
    int penWidth;
  };
  std::vector<DiscDraw> discs_;
  // Per half of the list and row band: the discs that reach the band.
  Apart<std::array<std::vector<std::int32_t>, 2>> bandDiscs_[2];
};

}  // namespace mp
