// Scenario files for the headless runner: parsing, running and the state dump.
#pragma once

#include <csignal>
#include <functional>
#include <memory>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace mp {

class Plate;
enum class SettingId;

enum class Op {
  CreatePts, CreateBlues, CreateYellows, Mouse, Click, Delete, Pause, AttractRepel,
  MouseRadius, MinDistance, YellowAttachDistance, BlueAttachDistance, FieldSwitch, Step, Dump, Png, Stats,
  Seed, Reset, Record, RecordOff, Save, Load, Video, VideoOff, Clusters,
};

struct Command {
  std::int64_t line = 0;
  Op op{};
  std::int32_t a = 0, b = 0;  // integer arguments; FieldSwitch: a = 1 for on; Record: a = every
  std::uint32_t seed = 0;     // Seed
  std::string file;           // Png, Record, Save, Load, Video, Clusters (empty: the trace line only)
};

struct ParseResult {
  std::vector<Command> commands;
  std::string error;  // "line L: WHAT" when the scenario is malformed
  bool ok() const { return error.empty(); }
};

ParseResult ParseScenario(std::string_view text);

// The runner's word for a setting's command ("radius", "min-dist", "dist-gelb", "dist-blau").
const char* SettingWord(SettingId id);
// Whether text can stand as one word of a scenario line: not empty, no
// blank, no line break, no '#'.
bool IsOneWord(std::string_view text);

// How a run ended. Errors the plate raises are part of the trace and do not
// end it; these do, with a message in problem.
enum class RunEnd {
  Finished,     // every command ran
  Stopped,      // stop was set: the run ended after the step or command under way
  FileFailed,   // a file could not be written
  OutOfMemory,  // a command or step ran out of memory; the plate is left as it failed
  TraceFailed,  // out could not take the trace
};

// Runs the commands on a created plate, writing the trace to out and flushing
// it after each command. stop, when given, is looked at between commands and
// between steps (a signal handler sets it).
RunEnd RunScenario(const std::vector<Command>& commands, Plate& plate, std::ostream& out, std::string& problem,
                   const volatile std::sig_atomic_t* stop = nullptr);

// A run taken one command at a time (the window plays a scenario this way):
// the same commands, trace and recordings as RunScenario. OnError, when set,
// also hears each error the plate raises, as the error box would show it.
class ScenarioRun {
 public:
  ScenarioRun(Plate& plate, std::ostream& out, std::string& problem);
  ~ScenarioRun();
  RunEnd One(const Command& command);
  // Puts a recording still open in place.
  RunEnd Finish();
  void OnError(std::function<void(const std::string& shown)> heard);

 private:
  std::unique_ptr<class RunState> run_;
};

std::string DumpState(const Plate& plate);
std::string StatsLine(const Plate& plate);
// "clusters step=S count=C largest=L clustered=K", and the CSV of the
// clusters themselves (step,cluster,size,red,blue,yellow; cluster 1 is the
// largest, ties by the lowest list position).
std::string ClustersLine(const Plate& plate);
std::string ClustersCsv(const Plate& plate);

}  // namespace mp
