// Looking at one agent: which agent lies under a point of the plate.
#pragma once

namespace mp {

class Plate;

// The list position of the agent nearest to (x, y) within reach pixels (the
// later in the list on a tie, as it is drawn on top); -1 when none is.
int AgentNear(const Plate& plate, int x, int y, int reach);

}  // namespace mp
