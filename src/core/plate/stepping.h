// How every front end steps a plate: one pass of the idle loop (or one step
// while paused), an error the step raises turned into the error box's text.
// The plate goes on after such an error, as the window's does. Memory
// running out is thrown on: each front end has its own way back from it.
#pragma once

#include <string>

#include "model/reason.h"

namespace mp {

class Plate;

struct StepOutcome {
  enum Kind { Stepped, Paused, Failed } kind = Paused;
  std::string shown;  // Failed: the error box's text
  Reason why;         // Failed: the same in words of either language
};

// A step unless paused.
StepOutcome TakeIdleStep(Plate& plate);
// A step whether paused or not (the window's Step button).
StepOutcome TakeStep(Plate& plate);

}  // namespace mp
