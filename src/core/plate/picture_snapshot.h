// A step's picture painted somewhere else: what painting it reads of a plate
// whose picture is not painted yet (the cells as published, every agent's
// disc and links, the step's copies and the search's boxes) as flat words,
// and a painter that paints from them the very frame the plate would. The
// page paints this way in a worker of its own while its plate steps on.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "model/rules.h"
#include "plate/plate.h"

namespace mp {

// The words of the picture the plate's last step left unpainted; empty when
// there is none, or when its frame would keep pixels of an earlier one (cells
// off their usual layout do not cover it): the plate paints such a picture
// itself.
std::vector<std::int32_t> TakePictureSnapshot(const Plate& plate);
// The same into words, whose room is kept: a window taking one a picture
// reuses the last one's.
void TakePictureSnapshot(const Plate& plate, std::vector<std::int32_t>& words);

class PicturePainter {
 public:
  // Paints the snapshot. False, painting nothing, when the words are not a
  // whole snapshot for a plate of this size.
  bool Paint(std::span<const std::int32_t> words);
  const Bitmap& Picture() const { return plate_.Frame(); }

 private:
  Plate plate_{Plate::Headless};  // its agents and cells are the snapshot's
  std::vector<BondingPlan> plans_;
};

}  // namespace mp
