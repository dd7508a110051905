// The benchmarks' plates: "Create Pts" pressed agents / 100 times on a fresh
// plate with a fresh generator, then 20 warm-up steps.
#pragma once

#include <memory>

#include "plate/plate.h"

inline std::unique_ptr<mp::Plate> Population(int agents) {
  auto plate = std::make_unique<mp::Plate>();
  plate->Start();
  for (int i = 0; i < agents / 100; ++i) plate->CreatePoints();
  for (int i = 0; i < 20; ++i) plate->Step();
  return plate;
}
