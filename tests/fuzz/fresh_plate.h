// One plate for all of a fuzzer's inputs, made fresh before each (as a new
// plate: the simulation reset, every setting, switch and the seed back to
// their start), so a crash reproduces from its input alone.
#pragma once

#include "plate/plate.h"

namespace mp::fuzz {

inline Plate& FreshPlate() {
  static Plate* plate = [] {
    auto* p = new Plate;
    p->Start();
    return p;
  }();
  Plate& p = *plate;
  p.StartAfresh();
  p.UseReference(false);
  return p;
}

}  // namespace mp::fuzz
