// Drawing the agents: each a disc of radius Radius, outlined in green and
// filled with the colour the agent had before it took its kind's colour, so
// a disc shows a change of kind one drawing late. Drawing reads the agents;
// taking the colour is the step's phase (and a command's, after it draws the
// agents it added).
#pragma once

#include <cstdint>
#include <span>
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
  return {WrapSub(a.x, a.radius), WrapSub(a.y, a.radius), WrapAdd(a.x, a.radius), WrapAdd(a.y, a.radius)};
}

// One agent's disc filled with fill, with the canvas's pen and brush as it
// leaves them.
void DrawDisc(Canvas& canvas, const Agent& agent, ColorRef fill);
// The agent takes its kind's colour (an unknown kind keeps its own); true
// when the colour changed.
bool TakeKindColour(Agent& agent);
// The two together, as the original drawing of one agent did them.
bool DrawAgent(Canvas& canvas, Agent& agent);

// The discs of the agents from `from` on, in list order, agent i filled with
// fills[i]; many in row bands side by side.
class DiscDrawer {
 public:
  void Draw(Canvas& canvas, const AgentList& agents, std::span<const ColorRef> fills, int from = 0);

 private:
  // A disc as its band draws it: the pen is green and one wide for all.
  struct BandDisc {
    Disc box;
    ColorRef brush;
  };
  // Per part of the list and row band: the discs that reach the band, in
  // list order. Kept whole, not by position: a band then reads its discs in
  // a row instead of one here and one there from lines other cores wrote.
  std::vector<Apart<std::vector<std::vector<BandDisc>>>> bandDiscs_;
  static constexpr int kBandRows = 16;  // the fewest rows a band has
};

}  // namespace mp
