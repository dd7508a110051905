/*
 * Both entry points pass their step as a lambda to one wrapper, which returns its kind or the
 * error's text.
 */
#include "plate/stepping.h"

#include "model/errors.h"
#include "plate/plate.h"

namespace mp {

namespace {

template <typename F>
StepOutcome Taking(F&& step) {
  StepOutcome outcome;
  if (std::optional<std::string> shown = ShownError([&] { outcome.kind = step(); })) {
    // A throw skipped the assignment in the lambda, so kind still holds its default, Paused.
    outcome.kind = StepOutcome::Failed;
    outcome.shown = std::move(*shown);
  }
  return outcome;
}

}  // namespace

StepOutcome TakeIdleStep(Plate& plate) {
  return Taking([&] { return plate.IdleStep() == Plate::Idle::Stepped ? StepOutcome::Stepped : StepOutcome::Paused; });
}

StepOutcome TakeStep(Plate& plate) {
  return Taking([&] {
    plate.Step();
    return StepOutcome::Stepped;
  });
}

}  // namespace mp
