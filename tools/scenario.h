// Scenario files for the headless runner: parsing, running and the state dump.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace mp {

class Plate;

enum class Op {
  CreatePts, CreateBlues, CreateYellows, Mouse, Click, Delete, Pause, AttractRepel,
  Radius, MinDist, DistGelb, DistBlau, Cells, Step, Dump, Png, Stats,
};

struct Command {
  int line = 0;
  Op op{};
  std::int32_t a = 0, b = 0;  // integer arguments; Cells: a = 1 for on
  std::string file;           // Png
};

struct ParseResult {
  std::vector<Command> commands;
  std::string error;  // "line L: WHAT" when the scenario is malformed
  bool ok() const { return error.empty(); }
};

ParseResult ParseScenario(std::string_view text);

// Runs the commands on a created plate, writing the trace to out. Returns false
// (with a message in problem) only when a file cannot be written.
bool RunScenario(const std::vector<Command>& commands, Plate& plate, std::ostream& out, std::string& problem);

std::string DumpState(const Plate& plate);
std::string StatsLine(const Plate& plate);

}  // namespace mp
