/*
 * Walks the whole list once, keeping the closest agent so far by squared distance.
 */
#include "plate/inspect.h"

#include <cstdint>

#include "plate/plate.h"

namespace mp {

int AgentNear(const Plate& plate, int x, int y, int reach) {
  int best = -1;
  std::int64_t bestSquare = static_cast<std::int64_t>(reach) * reach;
  for (int i = 0; i < plate.Agents().Count(); ++i) {
    const Agent& a = *plate.Agents().Get(i);
    const std::int64_t dx = static_cast<std::int64_t>(a.x) - x, dy = static_cast<std::int64_t>(a.y) - y;
    const std::int64_t square = dx * dx + dy * dy;
    // Equality passes: with reach 5, an agent 3 and 4 pixels off (square 25) counts.
    if (square <= bestSquare) {
      best = i;
      bestSquare = square;
    }
  }
  return best;
}

}  // namespace mp
