/*
 * Turns the text of an experiment plan into an ExperimentPlan and back, and readies a plan for
 * running. ReadPlan fetches the text and hands it to ParsePlan with the plan's folder, so that
 * relative file names are joined to that folder; PlanText reverses this for the place it writes
 * to. PlanScenario comes after reading: it checks the scenario against the sweep and sets the
 * command that loads the start state. A function that fails returns false with the cause in why,
 * and may leave its plan partly filled.
 */
#include "script/experiment_plan.h"

#include <filesystem>
#include <set>
#include <sstream>

#include "plate/state_file.h"
#include "script/parse.h"
#include "script/printable.h"
#include "script/script_input.h"

namespace mp {

namespace {

namespace fs = std::filesystem;

constexpr const char* kHeader = "moveplate-plan 1";

// The '\r' goes too, so a plan with CRLF line ends reads the same. For a line of blanks the early
// return keeps npos out of the length sum.
std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// An empty name stays empty, and with an empty folder the name is left as written. Otherwise
// folder "runs" and name "../a.txt" give "a.txt".
std::string Beside(const std::string& folder, const std::string& name) {
  if (name.empty() || folder.empty()) return name;
  // Absolute names in their plain form too, as the plan writes them back.
  return (fs::path(name).is_absolute() ? fs::path(name) : fs::path(folder) / name).lexically_normal().string();
}

// A name as the plan at path writes it: relative to its folder when the file
// lies there or below, so plan and files move together.
std::string Relative(const std::string& name, const std::string& path) {
  std::error_code error;
  // Both are made absolute first, since lexically_relative gives an empty path when only one of
  // them is.
  const fs::path file = fs::absolute(name, error), folder = fs::absolute(path, error).parent_path();
  if (error) return name;
  const fs::path relative = file.lexically_relative(folder);
  // With the plan in /p, the file /p/a/s.txt becomes a/s.txt, while /q/s.txt would need ".." and
  // is written absolute.
  if (relative.empty() || *relative.begin() == "..") return file.lexically_normal().string();
  // A name that begins with a blank keeps it: the reader trims the line.
  const std::string text = relative.string();
  return text.find_first_of(" \t\r") == 0 ? "./" + text : text;
}

// stoll stops quietly at the first character that is no digit, so used has to reach the end: "12x"
// leaves it at 2 of 3 and is refused. A number beyond 64 bits throws and is refused too. value may
// be changed even when the answer is false.
bool ParseCount(const std::string& word, std::int64_t& value) {
  std::size_t used = 0;
  try {
    value = std::stoll(word, &used);
  } catch (const std::exception&) {
    return false;
  }
  return !word.empty() && used == word.size();
}

}  // namespace

bool ParsePlan(const std::string& text, const std::string& folder, ExperimentPlan& plan, Reason& why) {
  plan = {};
  std::istringstream in(text);
  std::string line;
  std::int64_t number = 0;
  // Refuses repeats, and after the loop tells whether steps was given at all, which the value
  // could not, as 0 is accepted.
  std::set<std::string> seen;
  bool header = false;
  while (std::getline(in, line)) {
    ++number;
    const std::string trimmed = Trimmed(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    if (!header) {
      if (trimmed != kHeader) {
        why = Reason(ReasonCode::PlanNotPlan);
        return false;
      }
      header = true;
      continue;
    }
    const std::size_t blank = trimmed.find_first_of(" \t");
    const std::string word = trimmed.substr(0, blank);
    const std::string rest = blank == std::string::npos ? "" : Trimmed(trimmed.substr(blank));
    const auto at = [&](Reason inner) { return inner.Within(ReasonCode::AtLine, {std::to_string(number)}); };
    const std::string name = word == "scenario:" ? "scenario" : word;  // a file or the lines: once
    // vary is the one keyword that may repeat, a line for each setting; the loop over
    // plan.sweep.varied below refuses the same setting twice.
    if (word != "vary" && !seen.insert(name).second) {
      why = at(Reason(ReasonCode::PlanTwice, {name}));
      return false;
    }
    // Only a bare "scenario:" opens the written-out lines. With words after it, it matches no
    // branch below and is refused as an unknown line.
    if (word == "scenario:" && rest.empty()) {
      // The rest of the file is the scenario, as written.
      std::ostringstream lines;
      // getline has already taken the line break, so the buffer stands at the first scenario line.
      // Blank lines and '#' lines from here on belong to the scenario and are kept.
      lines << in.rdbuf();
      plan.scenarioText = lines.str();
      // Its last line ended, as the plan is written back: the lines are the same.
      if (!plan.scenarioText.empty() && plan.scenarioText.back() != '\n') plan.scenarioText += '\n';
      break;
    }
    std::int64_t count = 0;
    if (word == "vary") {
      // "vary NAME VALUES", the runner's --vary NAME=VALUES.
      const std::size_t gap = rest.find_first_of(" \t");
      Varied varied;
      // "radius   5" becomes "radius=5", the form ParseVaried is given. Without a gap the word
      // goes through alone for it to judge.
      const std::string option = gap == std::string::npos ? rest : rest.substr(0, gap) + "=" + Trimmed(rest.substr(gap));
      if (!ParseVaried(option, varied, why)) {
        why = at(why);
        return false;
      }
      for (const Varied& earlier : plan.sweep.varied)
        if (earlier.variable.setting == varied.variable.setting) {
          why = at(Reason(ReasonCode::VaryTwice, {varied.variable.Word()}));
          return false;
        }
      plan.sweep.varied.push_back(std::move(varied));
    } else if (word == "seeds") {
      if (!ParseSeeds(rest, plan.sweep)) {
        why = at(Reason(ReasonCode::SeedsForm, {Printable(rest)}));
        return false;
      }
    } else if (word == "steps") {
      if (!ParseCount(rest, count) || count < 0) {
        why = at(Reason(ReasonCode::StepsCount));
        return false;
      }
      plan.sweep.steps = count;
    } else if (word == "every") {
      if (!ParseCount(rest, count) || count < 1) {
        why = at(Reason(ReasonCode::EveryCount));
        return false;
      }
      plan.sweep.every = count;
    } else if (word == "jobs") {
      // The upper limit also keeps the cast to int below within range.
      if (!ParseCount(rest, count) || count < 0 || count > 4096) {
        why = at(Reason(ReasonCode::PlanJobs, {Printable(rest)}));
        return false;
      }
      plan.jobs = static_cast<int>(count);
    } else if ((word == "start" || word == "scenario") && rest.find('\0') != std::string::npos) {
      why = at(Reason(ReasonCode::PathHasNul));  // the system would open the name cut at it
      return false;
    } else if (word == "start" && !rest.empty()) {
      plan.startState = Beside(folder, rest);
    } else if (word == "scenario" && !rest.empty()) {
      plan.scenarioFile = Beside(folder, rest);
    } else {
      why = Reason(ReasonCode::PlanLine, {std::to_string(number), Printable(trimmed)});
      return false;
    }
  }
  if (!header) {
    why = Reason(ReasonCode::PlanNotPlan);
    return false;
  }
  if (!seen.count("steps")) {
    why = Reason(ReasonCode::PlanMissing, {"steps"});
    return false;
  }
  // Either form counts, as both went into seen under the name without the colon.
  if (!seen.count("scenario")) {
    why = Reason(ReasonCode::PlanNoScenario);
    return false;
  }
  return CheckSweepPlan(plan.sweep, why);
}

// A path of "-" or a bare file name gives an empty folder, so Beside leaves the names in such a
// plan as written.
bool ReadPlan(const std::string& path, ExperimentPlan& plan, Reason& why) {
  std::string text;
  if (!ReadScenarioFile(path, text, why)) return false;
  return ParsePlan(text, path == "-" ? std::string() : fs::path(path).parent_path().string(), plan, why);
}

std::string PlanText(const ExperimentPlan& plan, const std::string& path) {
  std::string text = std::string("# MovePlate experiment: moveplate-script sweep --plan FILE --csv OUT.csv\n") + kHeader + "\n";
  if (!plan.startState.empty()) text += "start " + Relative(plan.startState, path) + "\n";
  for (const Varied& v : plan.sweep.varied) text += std::string("vary ") + v.variable.Word() + " " + VariedText(v) + "\n";
  text += "seeds " + SeedsText(plan.sweep) + "\n";
  text += "steps " + std::to_string(plan.sweep.steps) + "\n";
  text += "every " + std::to_string(plan.sweep.every) + "\n";
  text += "jobs " + std::to_string(plan.jobs) + "\n";
  // A scenario file wins over scenarioText, which is then left out: ParsePlan refuses a plan that
  // gives both.
  if (!plan.scenarioFile.empty()) return text + "scenario " + Relative(plan.scenarioFile, path) + "\n";
  // Has to come last, because the reader takes everything after it as scenario.
  text += "scenario:\n" + plan.scenarioText;
  if (!plan.scenarioText.empty() && plan.scenarioText.back() != '\n') text += "\n";
  return text;
}

// scenario is replaced once its own checks pass, so it may be set even when a start state that
// does not load then gives false.
bool PlanScenario(ExperimentPlan& plan, std::vector<Command>& scenario, Reason& why) {
  std::string text = plan.scenarioText;
  if (!plan.scenarioFile.empty() && !ReadScenarioFile(plan.scenarioFile, text, why)) {
    why = why.Within(ReasonCode::CannotLoad, {plan.scenarioFile});
    return false;
  }
  ParseResult parsed = ParseScenario(text, Placeholders::Allowed);
  if (!parsed.ok()) {
    // Named by its file: the line is the scenario's, not the plan's.
    why = plan.scenarioFile.empty() ? parsed.error
                                    : parsed.error.Within(ReasonCode::CannotLoad, {Printable(plan.scenarioFile)});
    return false;
  }
  if (!CheckSweepScenario(plan.sweep, parsed.commands, why)) return false;
  scenario = std::move(parsed.commands);
  if (!plan.scenarioFile.empty()) LoadBesideScenario(scenario, plan.scenarioFile);
  // Cleared so that readying the same plan twice does not load the start state twice.
  plan.sweep.before.clear();
  if (plan.startState.empty()) return true;
  // A start that cannot load is the plan's fault, said before any run.
  Plate probe(Plate::Headless);
  if (!LoadState(probe, plan.startState, why)) {
    why = why.Within(ReasonCode::CannotLoad, {plan.startState});
    return false;
  }
  plan.sweep.before.push_back(Command::WithFile(Op::Load, plan.startState));
  return true;
}

}  // namespace mp
