// Which agent a point of the picture picks, for showing one agent's record.
#pragma once

namespace mp {

class Plate;

// The list position of the agent nearest to (x, y), at most reach pixels
// away; of agents equally near, the one painted last, which is the one the
// user sees. -1 when no agent is that near.
int AgentNear(const Plate& plate, int x, int y, int reach);

}  // namespace mp
