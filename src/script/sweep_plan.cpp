/*
 * Turns the words of a sweep (varied settings, seeds, a shard) into a SweepPlan, checks it, and
 * collects the series rows of a run. A run is only a number: SeedOf and ValuesOf work out its seed
 * and values from that number, and RunCommands builds its commands from them, so runs can be taken
 * alone or in any order. CheckSweepPlan has to pass before runs are counted or numbered, because
 * Runs and ValuesOf rely on its bounds; TakeShard comes after it. ProbeSweep tries shortened runs
 * to warn of settings that change nothing.
 */
#include "script/sweep_plan.h"

#include <algorithm>
#include <new>
#include <sstream>

#include "model/wide_int.h"
#include "model/clusters.h"
#include "plate/series.h"
#include "plate/stepping.h"
#include "script/parse.h"
#include "script/scenario_run.h"

namespace mp {

namespace {

// True only if the whole word is one 64-bit number. stoll stops at the first character that does
// not fit, so "12x" is refused by used (2) against the size (3); value then already holds 12, so
// use it only on true. A number too large throws and is refused as well.
bool ParseWhole(const std::string& word, std::int64_t& value) {
  if (word.empty()) return false;
  std::size_t used = 0;
  try {
    value = std::stoll(word, &used);
  } catch (const std::exception&) {
    return false;
  }
  return used == word.size();
}

std::vector<std::string> Split(const std::string& text, char by) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, by);) parts.push_back(part);
  // getline yields nothing after a final separator, so the empty last part is added here: "1,2,"
  // gives "1", "2" and "", and the stray comma is refused later as a bad value. An empty text
  // gives no parts at all.
  if (!text.empty() && text.back() == by) parts.emplace_back();
  return parts;
}

bool InRange(const Varied& varied, Reason& why) {
  const Variable& v = varied.variable;
  for (const std::int32_t value : varied.values)
    if (value < v.Least() || value > v.Most()) {
      // The field switch has only 0 and 1, so its message names the bad value without limits.
      why = v.setting ? Reason(ReasonCode::VaryOutside, {v.Word(), std::to_string(v.Least()), std::to_string(v.Most()),
                                                          std::to_string(value)})
                      : Reason(ReasonCode::VaryBadValue, {v.Word(), std::to_string(value)});
      return false;
    }
  return true;
}

}  // namespace

// A Variable without a setting stands for the field switch; the methods below all branch on that.
const char* Variable::Word() const { return setting ? SettingWord(*setting) : WordOf(Op::FieldSwitch); }

Command Variable::CommandFor(std::int32_t value) const {
  return setting ? Command::Set(*setting, value) : Command::Cells(value != 0);
}

// Gives the field switch the words ParseVaried reads, so a value looks the same in a row, a
// message and the sweep's own text.
std::string Variable::Text(std::int32_t value) const {
  if (!setting) return value ? "on" : "off";
  return std::to_string(value);
}

std::int32_t Variable::Least() const { return setting ? DefaultSetting(*setting).min : 0; }
std::int32_t Variable::Most() const { return setting ? DefaultSetting(*setting).max : 1; }

// Joins the words with ", " and puts beforeLast in front of the field switch, which comes last, so
// the caller picks the final joining word.
std::string VariableNames(const char* beforeLast) {
  std::string names;
  for (const SettingInfo& s : Settings()) names.append(names.empty() ? "" : ", ").append(s.word);
  return names.append(beforeLast).append(WordOf(Op::FieldSwitch));
}

std::optional<Variable> VariableNamed(const std::string& word) {
  if (const SettingInfo* s = FindSetting(word)) return Variable{s->id};
  if (word == WordOf(Op::FieldSwitch)) return Variable{};
  return std::nullopt;
}

std::int64_t SweepPlan::Seeds() const {
  // Widened before subtracting: seeds 0..4294967295 are 4294967296 seeds, one more than 32 bits
  // hold. A list, when there is one, takes precedence over the range.
  return seedList.empty() ? static_cast<std::int64_t>(lastSeed) - firstSeed + 1
                          : static_cast<std::int64_t>(seedList.size());
}

// A plain 64-bit product, so it holds only for a plan whose size CheckSweepPlan has bounded.
std::int64_t SweepPlan::Runs() const {
  std::int64_t runs = Seeds();
  for (const Varied& v : varied) runs *= static_cast<std::int64_t>(v.values.size());
  return runs;
}

// The seed changes fastest from run to run: with seeds 5..7, runs 0 to 3 take 5, 6, 7 and 5 again.
std::uint32_t SweepPlan::SeedOf(std::int64_t run) const {
  if (!seedList.empty()) return seedList[static_cast<std::size_t>(run % Seeds())];
  return static_cast<std::uint32_t>(firstSeed + run % Seeds());
}

// Reads the run number as digits, one per varied setting, the last setting changing fastest. With
// 3 seeds and settings of 2 and 4 values, run 17 leaves 17 / 3 = 5; 5 % 4 = 1 is the second
// setting's index, and the remaining 1 is the first's. A setting without values would divide by
// zero, hence the check in CheckSweepPlan.
std::vector<std::size_t> SweepPlan::ValuesOf(std::int64_t run) const {
  std::int64_t rest = run / Seeds();
  std::vector<std::size_t> index(varied.size());
  for (std::size_t k = varied.size(); k-- > 0;) {
    const auto n = static_cast<std::int64_t>(varied[k].values.size());
    index[k] = static_cast<std::size_t>(rest % n);
    rest /= n;
  }
  return index;
}

// Takes name=a,b,c or name=from:to:step. varied is overwritten once the name is known, so after a
// later failure it may be part filled; use it only on true.
bool ParseVaried(const std::string& text, Varied& varied, Reason& why) {
  const std::size_t eq = text.find('=');
  const std::string name = text.substr(0, eq);
  const std::optional<Variable> variable = eq == std::string::npos ? std::nullopt : VariableNamed(name);
  if (!variable) {
    why = Reason(ReasonCode::VaryForm, {text, VariableNames(", ")});
    return false;
  }
  varied = {*variable, {}};
  const std::string values = text.substr(eq + 1);
  const std::vector<std::string> range = Split(values, ':');
  std::vector<std::string> words;
  if (range.size() == 3) {
    std::int64_t from = 0, to = 0, step = 0;
    // The quotient is one less than the number of values, so a range may make up to 100000 of
    // them. This is settled before the first word is built.
    if (!ParseWhole(range[0], from) || !ParseWhole(range[1], to) || !ParseWhole(range[2], step) || step <= 0 ||
        to < from || (to - from) / step >= 100000) {
      why = Reason(ReasonCode::VaryRange, {name, text});
      return false;
    }
    // The upper end is included only if a step lands on it: 10:50:20 gives 10, 30, 50, but
    // 10:45:20 gives 10 and 30. The numbers become words again so that both forms pass the same
    // checks below.
    for (std::int64_t v = from; v <= to; v += step) words.push_back(std::to_string(v));
  } else {
    words = Split(values, ',');
  }
  if (words.empty()) {
    why = Reason(ReasonCode::VaryNoValues, {name, text});
    return false;
  }
  for (const std::string& word : words) {
    // Each value must be one a scenario line takes, and be what the run
    // uses: a scroll bar would clamp a value outside its limits.
    std::int32_t value = 0;
    const bool taken = variable->setting ? ParseInt32(word, value) : (word == "on" || word == "off");
    if (!taken) {
      why = Reason(ReasonCode::VaryBadValue, {name, word});
      return false;
    }
    if (!variable->setting) value = word == "on";
    if (value < variable->Least() || value > variable->Most()) {
      why = Reason(ReasonCode::VaryOutside,
                   {name, std::to_string(variable->Least()), std::to_string(variable->Most()), word});
      return false;
    }
    varied.values.push_back(value);
  }
  return true;
}

// Two dots make it a range, otherwise it is a comma list. The plan is changed only once the whole
// text has been accepted.
bool ParseSeeds(const std::string& text, SweepPlan& plan) {
  const std::size_t dots = text.find("..");
  std::int64_t a = 0, b = 0;
  if (dots == std::string::npos) {
    // A list: each seed once, at most as many as a range could name sensibly.
    const std::vector<std::string> words = Split(text, ',');
    std::vector<std::uint32_t> seeds;
    for (const std::string& word : words) {
      if (!ParseWhole(word, a) || a < 0 || a > UINT32_MAX || seeds.size() >= 1000000) return false;
      seeds.push_back(static_cast<std::uint32_t>(a));
    }
    if (seeds.empty()) return false;
    plan.seedList = std::move(seeds);
    plan.firstSeed = plan.lastSeed = 0;
    return true;
  }
  if (!ParseWhole(text.substr(0, dots), a) || !ParseWhole(text.substr(dots + 2), b)) return false;
  if (a < 0 || b < a || b > UINT32_MAX) return false;
  plan.firstSeed = static_cast<std::uint32_t>(a);
  plan.lastSeed = static_cast<std::uint32_t>(b);
  // A list left from an earlier call would win over the range in Seeds and SeedOf.
  plan.seedList.clear();
  return true;
}

std::string VariedText(const Varied& varied) {
  const std::vector<std::int32_t>& v = varied.values;
  // Three or more rising values with equal gaps are written as a range: 10, 20, 30 becomes
  // 10:30:10. The gaps are compared in 64 bits because two 32-bit values can lie further apart
  // than 32 bits hold; once three values are known to be even, the gap itself fits.
  const bool even = varied.variable.setting && v.size() >= 3 && v[1] > v[0] && [&] {
    for (std::size_t k = 1; k < v.size(); ++k)
      if (static_cast<std::int64_t>(v[k]) - v[k - 1] != static_cast<std::int64_t>(v[1]) - v[0]) return false;
    return true;
  }();
  if (even) return std::to_string(v.front()) + ":" + std::to_string(v.back()) + ":" + std::to_string(v[1] - v[0]);
  std::string text;
  for (const std::int32_t value : v) {
    if (!text.empty()) text += ',';
    text += varied.variable.Text(value);
  }
  return text;
}

std::string SeedsText(const SweepPlan& plan) {
  if (plan.seedList.empty()) return std::to_string(plan.firstSeed) + ".." + std::to_string(plan.lastSeed);
  std::string text;
  for (const std::uint32_t seed : plan.seedList) {
    if (!text.empty()) text += ',';
    text += std::to_string(seed);
  }
  return text;
}

// Shards count from 1, as in 2/4. The numbers may be written even when the text is refused, so use
// them only on true.
bool ParseShard(const std::string& text, std::int64_t& shard, std::int64_t& shards) {
  const std::vector<std::string> parts = Split(text, '/');
  return parts.size() == 2 && ParseWhole(parts[0], shard) && ParseWhole(parts[1], shards) && shards >= 1 &&
         shard >= 1 && shard <= shards;
}

// Besides checking, this sets the plan to all its runs, so a shard has to be taken after this
// call, or it is lost.
bool CheckSweepPlan(SweepPlan& plan, Reason& why) {
  for (std::size_t k = 0; k < plan.varied.size(); ++k) {
    const Varied& v = plan.varied[k];
    if (v.values.empty()) {
      why = Reason(ReasonCode::VaryNoValues, {v.variable.Word(), ""});
      return false;
    }
    if (!InRange(v, why)) return false;
    for (std::size_t e = 0; e < k; ++e)
      if (plan.varied[e].variable.setting == v.variable.setting) {
        why = Reason(ReasonCode::VaryTwice, {v.variable.Word()});
        return false;
      }
  }
  // A reversed range would make Seeds zero or negative: 5..3 gives -1.
  if (plan.seedList.empty() && plan.lastSeed < plan.firstSeed) {
    why = Reason(ReasonCode::SeedsForm, {SeedsText(plan)});
    return false;
  }
  if (plan.steps < 0) {
    why = Reason(ReasonCode::StepsCount);
    return false;
  }
  // SweepRunRowsOn takes the step count modulo every, which zero would break.
  if (plan.every < 1) {
    why = Reason(ReasonCode::EveryCount);
    return false;
  }
  // Counted without wrapping: each factor is below 2^33, so a product kept
  // under the bound times one more factor fits 128 bits.
  std::string factors = std::to_string(plan.Seeds()) + (plan.varied.empty() ? "" : " seeds");
  UInt128 runs = static_cast<std::uint64_t>(plan.Seeds());
  bool tooMany = runs > static_cast<std::uint64_t>(kMostRuns);
  for (const Varied& v : plan.varied) {
    factors += " x " + std::to_string(v.values.size()) + " " + v.variable.Word();
    // Multiplying stops once the bound is passed, but the loop goes on so that the message names
    // every factor.
    if (!tooMany) runs = runs * static_cast<std::uint64_t>(v.values.size());
    tooMany = tooMany || runs > static_cast<std::uint64_t>(kMostRuns);
  }
  if (tooMany) {
    why = Reason(ReasonCode::TooManyRuns, {factors, std::to_string(kMostRuns)});
    return false;
  }
  TakeShard(plan, 1, 1);
  return true;
}

// Sets the half-open range from firstRun up to, but not including, endRun. Each shard ends where
// the next begins, so no run is lost or done twice: 10 runs in 3 shards give 0 to 3, 3 to 6 and 6
// to 10. With more shards than runs, some are empty.
void TakeShard(SweepPlan& plan, std::int64_t shard, std::int64_t shards) {
  // runs * shard may pass 64 bits for a sweep near the bound.
  const Int128 runs = plan.Runs();
  plan.firstRun = static_cast<std::int64_t>(runs * (shard - 1) / shards);
  plan.endRun = static_cast<std::int64_t>(runs * shard / shards);
}

Reason SweepRunReason(const SweepPlan& plan, std::int64_t run, const Reason& why) {
  std::string settings;
  const std::vector<std::size_t> values = plan.ValuesOf(run);
  for (std::size_t k = 0; k < plan.varied.size(); ++k) {
    const Variable& v = plan.varied[k].variable;
    settings += std::string(v.Word()) + "=" + v.Text(plan.varied[k].values[values[k]]) + ", ";
  }
  return why.Within(ReasonCode::SweepRun, {std::to_string(run), settings, std::to_string(plan.SeedOf(run))});
}

// Ends in a comma so that a series row can follow directly. The columns follow the order of
// plan.varied, as in SweepHeader; change both together.
std::string SweepRowPrefix(const SweepPlan& plan, std::int64_t run) {
  std::string prefix = std::to_string(run);
  const std::vector<std::size_t> values = plan.ValuesOf(run);
  for (std::size_t k = 0; k < plan.varied.size(); ++k) {
    prefix += ',';
    prefix += plan.varied[k].variable.Text(plan.varied[k].values[values[k]]);
  }
  prefix += ',';
  return prefix;
}

std::string SweepHeader(const SweepPlan& plan) {
  std::string header = "run";
  for (const Varied& v : plan.varied) header += std::string(",set_") + v.variable.Word();
  return header + "," + SeriesHeader();
}

namespace {

// Whether c is a '$' that takes v's value.
bool Places(const Command& c, const Variable& v) {
  if (!c.placed) return false;
  return v.setting ? c.op == Op::Set && c.setting == *v.setting : c.op == Op::FieldSwitch;
}

}  // namespace

// Order matters: the plan's own commands, the seed, the varied values without a '$', then the
// scenario. As the scenario runs last, a line of its own that sets the same setting overrides the
// varied value.
std::vector<Command> RunCommands(const SweepPlan& plan, std::int64_t run, const std::vector<Command>& scenario) {
  std::vector<Command> commands = plan.before;
  commands.push_back(Command::SeedTo(plan.SeedOf(run)));
  // A copy, because each run fills the '$' places with its own values.
  std::vector<Command> lines = scenario;
  const std::vector<std::size_t> values = plan.ValuesOf(run);
  for (std::size_t k = 0; k < plan.varied.size(); ++k) {
    const Variable& variable = plan.varied[k].variable;
    const std::int32_t value = plan.varied[k].values[values[k]];
    bool placed = false;
    for (Command& c : lines)
      if (Places(c, variable)) {
        c.value = value;
        placed = true;
      }
    if (!placed) commands.push_back(variable.CommandFor(value));
  }
  commands.insert(commands.end(), lines.begin(), lines.end());
  return commands;
}

// Only this direction is checked: a '$' needs a varied setting, while a varied setting without a
// '$' is set ahead of the scenario.
bool CheckSweepScenario(const SweepPlan& plan, const std::vector<Command>& scenario, Reason& why) {
  for (const Command& c : scenario) {
    if (!c.placed) continue;
    if (std::none_of(plan.varied.begin(), plan.varied.end(), [&c](const Varied& v) { return Places(c, v.variable); })) {
      why = Reason(ReasonCode::PlaceholderNotVaried, {WordOf(c)}).Within(ReasonCode::AtLine, {std::to_string(c.line)});
      return false;
    }
  }
  return true;
}

namespace {

// What two trial runs are compared by. The agents are laid out flat, five numbers each, in the
// plate's order.
struct Probe {
  bool ran = false;
  bool paused = false;
  std::vector<std::int64_t> agents;  // each agent's place, kind, attach distance and bonds after the steps
};

// Run `commands` as a run would, writing no file, then a few recorded steps.
Probe ProbeRun(const std::vector<Command>& commands, std::int64_t steps) {
  std::vector<Command> quiet;
  for (const Command& c : commands) {
    const bool writes = c.op == Op::Png || c.op == Op::Save || c.op == Op::Record || c.op == Op::RecordOff ||
                        c.op == Op::Video || c.op == Op::VideoOff || (c.op == Op::Clusters && !c.file.empty());
    if (!writes) quiet.push_back(c);
  }
  Probe probe;
  Plate plate(Plate::Headless);
  std::ostringstream trace;
  Reason why;
  try {
    if (RunScenario(quiet, plate, trace, why) != RunEnd::Finished) return probe;
    probe.ran = true;
    probe.paused = plate.Paused();
    for (std::int64_t k = 0; k < steps; ++k) TakeIdleStep(plate);
  } catch (const std::bad_alloc&) {
    // The scenario may have finished before a step ran out of memory, so ran has to be taken back.
    probe.ran = false;  // the runs will say it
    return probe;
  }
  for (int i = 0; i < plate.Agents().Count(); ++i) {
    const Agent& a = *plate.Agents().Get(i);
    probe.agents.insert(probe.agents.end(), {a.x, a.y, static_cast<std::int64_t>(a.kind), a.attachDistance,
                                             static_cast<std::int64_t>(a.links.size())});
  }
  return probe;
}

}  // namespace

// Returns false only for a sweep that would start paused; whatever else it notices becomes a
// warning. It costs one trial run, plus one for each setting that has a second value and no '$'.
bool ProbeSweep(const SweepPlan& plan, const std::vector<Command>& scenario, std::vector<Reason>& warnings,
                Reason& why) {
  warnings.clear();
  if (plan.Runs() == 0) return true;
  // Run 0 has every setting's first value: it is the plate each second value is held against.
  const std::int64_t steps = std::min(plan.steps, kProbeSteps);
  const Probe first = ProbeRun(RunCommands(plan, 0, scenario), steps);
  if (!first.ran) return true;  // the runs fail with their reason
  if (first.paused && plan.steps > 0) {
    why = Reason(ReasonCode::SweepStartsPaused);
    return false;
  }
  if (steps == 0) return true;
  // Create Pts gives its agents fixed attach distances (the others take the setting's).
  const bool createsPoints =
      std::any_of(scenario.begin(), scenario.end(), [](const Command& c) { return c.op == Op::CreatePts; });
  for (std::size_t k = 0; k < plan.varied.size(); ++k) {
    const Varied& v = plan.varied[k];
    if (v.values.size() < 2) continue;
    if (std::any_of(scenario.begin(), scenario.end(), [&v](const Command& c) { return Places(c, v.variable); }))
      continue;
    // The first run with this setting's second value in place of its first.
    SweepPlan second = plan;
    // With the second value as the only one, run 0 of this copy differs from the first trial in
    // this setting alone: 10, 20, 30 becomes just 20, while the seed and the other settings stay
    // at their first.
    second.varied[k].values = {v.values[1]};
    // Any difference shows that the setting matters. Equal agents prove it only for these few
    // steps, hence a warning and not a refusal.
    if (ProbeRun(RunCommands(second, 0, scenario), steps).agents != first.agents) continue;
    const bool attach = v.variable.setting == SettingId::YellowAttachDistance ||
                        v.variable.setting == SettingId::BlueAttachDistance;
    warnings.push_back(Reason(attach && createsPoints ? ReasonCode::VariedBeforeCreations : ReasonCode::VariedChangesNothing,
                              {v.variable.Word(), std::to_string(steps)}));
  }
  return true;
}

bool SweepRunRows(const SweepPlan& plan, std::int64_t run, const std::vector<Command>& scenario, std::string& rows,
                  Reason& why, const StopAsked& stop) {
  // A new plate for each run, so nothing carries over from the run before.
  Plate plate(Plate::Headless);  // a sweep looks at no picture unless its scenario does
  return SweepRunRowsOn(plate, plan, run, scenario, rows, why, stop, {});
}

// Runs on the plate as the caller hands it over, which must be fresh for the rows to match
// SweepRunRows. rows is replaced only after the scenario finishes and may be incomplete if a later
// step fails or is stopped, so use it only on true.
bool SweepRunRowsOn(Plate& plate, const SweepPlan& plan, std::int64_t run, const std::vector<Command>& scenario,
                    std::string& rows, Reason& why, const StopAsked& stop,
                    const std::function<bool(const Plate&, const SeriesValues&)>& atRow) {
  std::ostringstream trace;  // a sweep keeps the series only
  // A run that fails alone fails in the sweep: its rows would start from
  // the wrong state.
  switch (RunScenario(RunCommands(plan, run, scenario), plate, trace, why, stop)) {
    case RunEnd::Finished: break;
    case RunEnd::Stopped: why = Reason(ReasonCode::Stopped); return false;
    // The other ends keep the reason RunScenario put in why.
    default: return false;
  }
  const std::string prefix = SweepRowPrefix(plan, run);
  rows.clear();
  std::int64_t recorded = 0;
  for (std::int64_t k = 0; k < plan.steps; ++k) {
    if (stop && stop()) {
      why = Reason(ReasonCode::Stopped);
      return false;
    }
    StepOutcome outcome;
    try {
      outcome = TakeIdleStep(plate);  // a failed step is part of the run, as in its trace
    } catch (const std::bad_alloc&) {
      why = Reason(ReasonCode::MemoryRanOutInStep,
                   {std::to_string(k + 1), std::to_string(plan.steps), std::to_string(plate.Agents().Count())});
      return false;
    }
    // Only steps that succeed are counted, so a failed step uses up one of plan.steps but does not
    // bring a row nearer. With every 3, 10 steps and the second failing, rows come after steps 4,
    // 7 and 10.
    if (outcome.kind == StepOutcome::Stepped && ++recorded % plan.every == 0) {
      const SeriesValues values = SeriesValuesOf(plate, SummariseClusters(plate.Agents()));
      rows += prefix + SeriesRow(values);
      // The row is already in rows when atRow sees the plate; returning false ends the run as
      // stopped.
      if (atRow && !atRow(plate, values)) {
        why = Reason(ReasonCode::Stopped);
        return false;
      }
    }
  }
  return true;
}

}  // namespace mp
