// The scenario parser takes any bytes: either commands, or one clear error.
// What it accepts then runs on a fresh plate within a budget of agents and
// steps; the run must finish, with no error but the delete count's.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fresh_plate.h"
#include "script/parse.h"
#include "script/scenario_run.h"
#include "script/trace_lines.h"

namespace {

constexpr int kMostCreates = 10;  // at most 1,000 agents
constexpr int kMostSteps = 32;

// The commands within the budget. Files are never read or written: every
// command that names one is left out, whichever it is ('clusters FILE' too).
std::vector<mp::Command> WithinBudget(const std::vector<mp::Command>& commands) {
  std::vector<mp::Command> kept;
  int creates = 0, steps = 0;
  for (mp::Command c : commands) {
    const bool create = c.op == mp::Op::CreatePts || c.op == mp::Op::CreateBlues || c.op == mp::Op::CreateYellows;
    const mp::Args args = mp::InfoOf(c).args;
    const bool file = args == mp::Args::File || args == mp::Args::FileEvery ||
                      (args == mp::Args::OptionalFile && !c.file.empty());
    if (file || (create && ++creates > kMostCreates)) continue;
    if (c.op == mp::Op::Step) {
      c.count = std::min(c.count, kMostSteps - steps);
      steps += c.count;
    }
    kept.push_back(c);
  }
  return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const mp::ParseResult r = mp::ParseScenario(text);
  if (!r.ok()) {
    if (r.error.code != mp::ReasonCode::AtLine || r.error.English().rfind("line ", 0) != 0 || !r.commands.empty()) std::abort();
    return 0;
  }
  for (const mp::Command& c : r.commands)
    if (c.line < 1 || (c.op == mp::Op::Step && c.count < 0)) std::abort();

  mp::Plate& plate = mp::fuzz::FreshPlate();
  std::ostringstream trace;
  mp::Reason problem;
  if (mp::RunScenario(WithinBudget(r.commands), plate, trace, problem) != mp::RunEnd::Finished) std::abort();
  std::istringstream lines(trace.str());
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("error: ", 0) == 0 && line.rfind("error: Zu viele Einträge in der Liste (", 0) != 0) std::abort();
  return 0;
}
