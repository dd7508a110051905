/*
 * Turns the command list into a resumable loop: each Advance call picks up at the saved position,
 * runs other commands straight through, and returns after one step, a failure or the end.
 */
#include "scenario_player.h"

#include <utility>

ScenarioPlayer::ScenarioPlayer(mp::Plate& plate, std::vector<mp::Command> commands, std::ostream& trace)
    : run_(plate, trace, problem_), commands_(std::move(commands)) {
  for (const mp::Command& c : commands_) total_ += c.op == mp::Op::Step ? c.count : 1;
}

ScenarioPlayer::Result ScenarioPlayer::Advance() {
  for (;;) {
    if (stepsLeft_ > 0) {
      --stepsLeft_;
      ++done_;
      mp::Command one = step_;
      one.count = 1;
      return run_.One(one) == mp::RunEnd::Finished ? Result::Stepped : Result::Failed;
    }
    if (next_ == commands_.size()) return run_.Finish() == mp::RunEnd::Finished ? Result::Done : Result::Failed;
    const mp::Command& c = commands_[next_++];
    if (c.op == mp::Op::Step) {
      step_ = c;
      // A count of 0 falls through to the next command without running a step.
      stepsLeft_ = c.count;
      continue;
    }
    ++done_;
    if (run_.One(c) != mp::RunEnd::Finished) return Result::Failed;
    if (afterCommand) afterCommand(c.op);
  }
}
