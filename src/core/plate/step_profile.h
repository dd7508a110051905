// Where the last step's time went, phase by phase (seconds of wall time), for
// benchmarks and for anyone asking why a plate runs slowly.
#pragma once

#include <chrono>

namespace mp {

struct StepProfile {
  // Publish: the field published, the bonds counted, the colours taken.
  // Cells, Lines, Discs: painting, where the step painted.
  double interact = 0, move = 0, field = 0, publish = 0, cells = 0, lines = 0, discs = 0, present = 0;
};

// Times consecutive phases: each Lap gives the time since the one before.
class PhaseClock {
 public:
  void Start() { last_ = std::chrono::steady_clock::now(); }
  void Lap(double& into) {
    const auto now = std::chrono::steady_clock::now();
    into = std::chrono::duration<double>(now - last_).count();
    last_ = now;
  }

 private:
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

}  // namespace mp
