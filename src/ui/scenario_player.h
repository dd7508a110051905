// Plays a scenario in the window: its commands in order, one step of a
// `step N` at a time, so the window's Tempo paces them and Pause holds them.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "model/reason.h"
#include "script/scenario_run.h"

class ScenarioPlayer {
 public:
  ScenarioPlayer(mp::Plate& plate, std::vector<mp::Command> commands, std::ostream& trace);

  enum class Result { Stepped, Done, Failed };
  // Runs the commands up to and including the next step, or to the end.
  Result Advance();
  // Held by the window's Pause: no step runs until it is let go.
  bool held = false;
  // Why the scenario stopped when Advance failed.
  const mp::Reason& Problem() const { return problem_; }
  // Hears each error the plate raises, as the error box would show it.
  void OnError(std::function<void(const std::string& shown)> heard) { run_.OnError(std::move(heard)); }
  // After each command that is not a step.
  std::function<void(mp::Op)> afterCommand;
  // How far it has come: steps and other commands done, of all (each step of
  // a `step N` counts).
  double Progress() const { return total_ > 0 ? static_cast<double>(done_) / static_cast<double>(total_) : 1.0; }

 private:
  mp::Reason problem_;
  mp::ScenarioRun run_;
  std::vector<mp::Command> commands_;
  std::size_t next_ = 0;
  mp::Command step_;
  std::int32_t stepsLeft_ = 0;
  std::int64_t done_ = 0, total_ = 0;
};
