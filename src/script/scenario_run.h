// Running a scenario's commands on a plate: one command at a time, with one
// policy for the plate's errors (part of the trace), and the recordings the
// commands start (series, video) kept until the run finishes.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "model/reason.h"
#include "script/commands.h"

namespace mp {

class Plate;

// How a run ended. Errors the plate raises are part of the trace and do not
// end it; these do, with a reason in problem.
enum class RunEnd {
  Finished,     // every command ran
  Stopped,      // stop asked: the run ended after the step or command under way
  FileFailed,   // a file could not be written or loaded
  OutOfMemory,  // a command or step ran out of memory; the plate is left as it failed
  TraceFailed,  // out could not take the trace
};

// Asked between commands and between steps: true ends the run there.
using StopAsked = std::function<bool()>;

// Runs the commands on a plate, writing the trace to out and flushing it
// after each command.
RunEnd RunScenario(const std::vector<Command>& commands, Plate& plate, std::ostream& out, Reason& problem,
                   const StopAsked& stop = {});

// A run taken one command at a time (the window plays a scenario this way):
// the same commands, trace and recordings as RunScenario. OnError, when set,
// also hears each error the plate raises, as the error box would show it.
class ScenarioRun {
 public:
  ScenarioRun(Plate& plate, std::ostream& out, Reason& problem);
  ~ScenarioRun();
  RunEnd One(const Command& command);
  // Puts a recording still open in place.
  RunEnd Finish();
  void OnError(std::function<void(const std::string& shown)> heard);

 private:
  std::unique_ptr<class RunState> run_;
};

}  // namespace mp
