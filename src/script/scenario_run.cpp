/*
 * Carries out a scenario's commands on a plate and writes their trace. RunState does the work: One
 * notes the command's line and hands it to Dispatch, which uses the table's handler or, where
 * there is none, its own switch. RunScenario puts a whole list through All, while ScenarioRun
 * keeps a RunState for a caller that gives commands one by one and then calls Finish. An error the
 * plate raises goes into the trace and the run goes on; a failed file or lack of memory ends a
 * list, with the cause in problem.
 */
#include "script/scenario_run.h"

#include <optional>
#include <ostream>
#include <utility>

#include "io/output_file.h"
#include "model/errors.h"
#include "plate/plate.h"
#include "plate/series.h"
#include "plate/state_file.h"
#include "plate/stepping.h"
#include "raster/png.h"
#include "script/printable.h"
#include "script/trace_lines.h"
#include "video/video_writer.h"

namespace mp {

// One run of a scenario: the commands in order, and the recording they start.
class RunState {
 public:
  // The plate, the stream and the problem are held by reference and must outlive this object. With
  // an empty stop the run is not interrupted.
  RunState(Plate& plate, std::ostream& out, Reason& problem, StopAsked stop)
      : plate_(plate), out_(out), problem_(problem), stop_(std::move(stop)) {}

  RunEnd All(const std::vector<Command>& commands) {
    RunEnd end = RunEnd::Finished;
    for (const Command& c : commands) {
      if (Stopping()) {
        end = RunEnd::Stopped;
        break;
      }
      end = One(c);
      // Flushed after a command that went well, so a trace that can no longer be written ends the
      // run there. An earlier failure keeps its own result.
      if (end == RunEnd::Finished && !out_.flush()) end = RunEnd::TraceFailed;
      if (end != RunEnd::Finished) break;
    }
    return Finish(end);
  }

  // A recording still open is put in place, also when the run stopped early.
  RunEnd Finish(RunEnd end) {
    out_.flush();
    Reason why;
    // Close runs before end is looked at, so an open recording is closed after a failure too. A
    // failed close becomes the result only when no failure stands already, which keeps the first
    // cause in problem_.
    if (recorder_.IsOpen() && !recorder_.Close(why) && (end == RunEnd::Finished || end == RunEnd::Stopped))
      end = Failed(last_, ReasonCode::CannotWrite, recorder_.Path(), why);
    if (video_.IsOpen() && !video_.Close(why) && (end == RunEnd::Finished || end == RunEnd::Stopped))
      end = Failed(last_, ReasonCode::CannotWrite, videoPath_, why);
    return end;
  }

  RunEnd One(const Command& c) {
    // Kept for Finish, where a failed close has no command of its own to name.
    last_ = c.line;
    try {
      return Dispatch(c);
    } catch (const std::bad_alloc&) {
      Shown(ErrorDisplayText(kOutOfMemoryMessage));
      problem_ = Reason(ReasonCode::MemoryRanOutIn, {WordOf(c), std::to_string(plate_.Agents().Count())})
                     .Within(ReasonCode::AtLine, {std::to_string(c.line)});
      return RunEnd::OutOfMemory;
    }
  }

  std::function<void(const std::string&)> onError;

 private:
  bool Stopping() const { return stop_ && stop_(); }

  // The trace gets the text with its prefix, the listener without.
  void Shown(const std::string& text) {
    out_ << "error: " << text << '\n';
    if (onError) onError(text);
  }

  RunEnd Failed(std::int64_t line, ReasonCode what, const std::string& file, const Reason& why) {
    // Wraps from the inside out: the cause, then the file, then the line.
    problem_ = why.Within(what, {Printable(file)}).Within(ReasonCode::AtLine, {std::to_string(line)});
    return RunEnd::FileFailed;
  }

  // Runs f; an error the plate raises is part of the trace.
  template <typename F>
  void Guarded(F&& f) {
    if (const std::optional<std::string> shown = ShownError(f)) Shown(*shown);
  }

  RunEnd Dispatch(const Command& c) {
    Plate& plate = plate_;
    Reason why;
    // The trace so far goes out before a file is written: the file may be
    // the one the trace goes to.
    if (!c.file.empty()) out_.flush();
    // A command on the plate alone: its row's handler.
    if (const auto run = InfoOf(c).run) {
      Guarded([&] { run(plate, c); });
      return RunEnd::Finished;
    }
    switch (c.op) {
      case Op::Step:
        for (std::int32_t k = 0; k < c.count; ++k) {
          // All has asked before the first step; asking again between steps lets a long step
          // command end partway.
          if (k > 0 && Stopping()) return RunEnd::Stopped;
          const StepOutcome outcome = TakeIdleStep(plate);
          if (outcome.kind == StepOutcome::Failed) Shown(outcome.shown);
          // A step that was not taken still uses up one of count, but it reaches neither the
          // recorder nor the video's counter.
          if (outcome.kind != StepOutcome::Stepped) continue;
          if (!recorder_.AfterStep(plate, why)) return Failed(c.line, ReasonCode::CannotWrite, recorder_.Path(), why);
          // The counter runs on over several step commands: with videoEvery_ at 3, pictures are
          // added after steps 3, 6 and 9 of the video.
          if (video_.IsOpen() && ++videoSteps_ % videoEvery_ == 0 && !video_.Add(plate.Image().Bits(), why))
            return Failed(c.line, ReasonCode::CannotWrite, videoPath_, why);
        }
        break;
      case Op::Dump: out_ << DumpState(plate); break;
      case Op::Stats: out_ << StatsLine(plate); break;
      case Op::Clusters:
        out_ << ClustersLine(plate);
        if (!c.file.empty()) {
          // The trace line was written after the flush at the top, so it needs one of its own
          // before the file is opened.
          out_.flush();
          const std::string csv = ClustersCsv(plate);
          if (!WriteOutputFile(c.file, csv.data(), csv.size(), &why)) return Failed(c.line, ReasonCode::CannotWrite, c.file, why);
        }
        break;
      case Op::Png:
        if (!WritePng(plate.Image(), c.file, &why)) return Failed(c.line, ReasonCode::CannotWrite, c.file, why);
        break;
      case Op::Record:
        if (!recorder_.Open(c.file, c.count, why)) return Failed(c.line, ReasonCode::CannotWrite, c.file, why);
        break;
      case Op::RecordOff:
        if (!recorder_.Close(why)) return Failed(c.line, ReasonCode::CannotWrite, recorder_.Path(), why);
        break;
      case Op::Video:
        if (!video_.Open(c.file, plate.Image().Width(), plate.Image().Height(), 30, why))
          return Failed(c.line, ReasonCode::CannotWrite, c.file, why);
        // Kept because VideoOff and Finish have no file name at hand for their messages.
        videoPath_ = c.file;
        // Used as a divisor in Step, so it must be 1 or more; ParseLine sees to that for a
        // scenario's text.
        videoEvery_ = c.count;
        videoSteps_ = 0;
        break;
      case Op::VideoOff:
        if (!video_.Close(why)) return Failed(c.line, ReasonCode::CannotWrite, videoPath_, why);
        break;
      case Op::Save:
        if (!SaveState(plate, c.file, why)) return Failed(c.line, ReasonCode::CannotSave, c.file, why);
        break;
      case Op::Load:
        if (!LoadState(plate, c.file, why)) return Failed(c.line, ReasonCode::CannotLoad, c.file, why);
        break;
      default: break;  // ran by its row above
    }
    return RunEnd::Finished;
  }

  Plate& plate_;
  std::ostream& out_;
  Reason& problem_;
  mp::StopAsked stop_;
  SeriesRecorder recorder_;
  VideoWriter video_;
  std::string videoPath_;
  std::int64_t videoEvery_ = 1, videoSteps_ = 0;
  std::int64_t last_ = 0;
};

// With no stop to ask, a step command given here runs its full count.
ScenarioRun::ScenarioRun(Plate& plate, std::ostream& out, Reason& problem)
    : run_(std::make_unique<RunState>(plate, out, problem, StopAsked())) {}

// Defined here because deleting run_ needs RunState's full type.
ScenarioRun::~ScenarioRun() = default;

RunEnd ScenarioRun::One(const Command& command) { return run_->One(command); }

// One does not close an open recording when it fails, so the caller calls this after a failure as
// well.
RunEnd ScenarioRun::Finish() { return run_->Finish(RunEnd::Finished); }

void ScenarioRun::OnError(std::function<void(const std::string& shown)> heard) { run_->onError = std::move(heard); }

RunEnd RunScenario(const std::vector<Command>& commands, Plate& plate, std::ostream& out, Reason& problem,
                   const StopAsked& stop) {
  // All calls Finish itself, so a recording still open is closed before the temporary goes.
  return RunState(plate, out, problem, stop).All(commands);
}

}  // namespace mp
