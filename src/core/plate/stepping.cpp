/*
 * One helper runs either kind of step and turns a raised reason into a Failed outcome.
 */
#include "plate/stepping.h"

#include "model/errors.h"
#include "plate/plate.h"

namespace mp {

namespace {

template <typename F>
StepOutcome OutcomeOf(F&& step) {
  StepOutcome outcome;
  if (std::optional<Reason> why = RaisedReason([&] { outcome.kind = step(); })) {
    // The throw skipped the assignment, so kind still holds its default, Paused.
    outcome.kind = StepOutcome::Failed;
    outcome.shown = ErrorDisplayText(why->German());
    outcome.why = std::move(*why);
  }
  return outcome;
}

}  // namespace

StepOutcome TakeIdleStep(Plate& plate) {
  return OutcomeOf([&] { return plate.IdleStep() == Plate::Idle::Stepped ? StepOutcome::Stepped : StepOutcome::Paused; });
}

StepOutcome TakeStep(Plate& plate) {
  return OutcomeOf([&] {
    // At the step counter's limit this pauses the plate, then throws.
    plate.Step();
    return StepOutcome::Stepped;
  });
}

}  // namespace mp
