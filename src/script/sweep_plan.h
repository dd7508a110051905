// Parameter sweeps: one run of a scenario for every combination of varied
// settings and seeds, each run's series rows in one CSV. The plan holds typed
// values; how runs are shared out (processes, threads, a cluster) is the
// front end's business.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/reason.h"
#include "plate/plate.h"
#include "plate/series_store.h"
#include "script/commands.h"
#include "script/scenario_run.h"

namespace mp {

// What a sweep may vary: a setting, or (none) the field switch "cells".
struct Variable {
  std::optional<SettingId> setting;
  const char* Word() const;
  // The command that gives a run this value.
  Command CommandFor(std::int32_t value) const;
  // A value as the CSV and messages show it ("on"/"off" for cells).
  std::string Text(std::int32_t value) const;
  // The smallest and largest value it takes.
  std::int32_t Least() const;
  std::int32_t Most() const;
};
// The variable a sweep names by this word, if any.
std::optional<Variable> VariableNamed(const std::string& word);
// Every name VariableNamed takes, in table order, the last after
// beforeLast: "radius, min-dist, dist-gelb, dist-blau" + beforeLast + "cells".
std::string VariableNames(const char* beforeLast);

// One varied setting and the values it takes (cells: 1 on, 0 off).
struct Varied {
  Variable variable;
  std::vector<std::int32_t> values;
};

// What a sweep runs.
struct SweepPlan {
  std::vector<Varied> varied;
  std::uint32_t firstSeed = 0, lastSeed = 0;
  std::vector<std::uint32_t> seedList;  // when given, these seeds in this order instead
  std::vector<Command> before;          // each run's first commands (a start state's load)
  std::int64_t steps = 0, every = 1;
  std::int64_t firstRun = 0, endRun = 0;  // this shard's runs
  std::int64_t Runs() const;              // in the whole sweep
  // Run r: its seed and the index of each varied value (the first varied
  // setting changes slowest, the seed fastest).
  std::uint32_t SeedOf(std::int64_t run) const;
  std::int64_t Seeds() const;
  std::vector<std::size_t> ValuesOf(std::int64_t run) const;
};

// The most runs a sweep may have: its run numbers, and every product of
// them the shards take, stay far inside 64 bits.
inline constexpr std::int64_t kMostRuns = 1'000'000'000'000;

// Checks a plan made from typed values (ranges, a name varied twice, counts,
// at most kMostRuns runs) and sets it to run every run; false with why.
bool CheckSweepPlan(SweepPlan& plan, Reason& why);
// Shard K of M: the K-th of M nearly equal blocks of runs, so the shards put
// together in order are the whole sweep in run order.
void TakeShard(SweepPlan& plan, std::int64_t shard, std::int64_t shards);

// The runner's option words: NAME=V1,V2,... or NAME=FROM:TO:STEP; A..B; K/M.
bool ParseVaried(const std::string& text, Varied& varied, Reason& why);
bool ParseSeeds(const std::string& text, SweepPlan& plan);
// The words that give these values back: V1,V2,... (FROM:TO:STEP when evenly spaced); A..B or S1,S2,...
std::string VariedText(const Varied& varied);
std::string SeedsText(const SweepPlan& plan);
bool ParseShard(const std::string& text, std::int64_t& shard, std::int64_t& shards);

// The commands of run r: the plan's first commands, its seed and varied
// settings, then the scenario. A varied setting the scenario places ('$')
// takes its value there instead, applied to the agents that exist then.
std::vector<Command> RunCommands(const SweepPlan& plan, std::int64_t run, const std::vector<Command>& scenario);
// Every value the scenario places is one the plan varies; false with why.
bool CheckSweepScenario(const SweepPlan& plan, const std::vector<Command>& scenario, Reason& why);
// What a sweep finds before any run, from its first run's plate when the
// recorded steps begin and a few steps on (files neither written nor read,
// but for loads): false with why when the plate is paused then, so no step
// would be recorded; warnings name each varied setting whose first two
// values leave the plate the same, with where to place it.
bool ProbeSweep(const SweepPlan& plan, const std::vector<Command>& scenario, std::vector<Reason>& warnings,
                Reason& why);
// The steps the probe looks at.
inline constexpr std::int64_t kProbeSteps = 20;
// The CSV rows of one run (run number, varied values, then the series
// columns), from a fresh plate: its commands, then the plan's steps recorded
// every so many. False with why (AtLine around the reason) when the scenario
// fails as it would fail alone, or Stopped when stop() asked (checked
// between steps).
bool SweepRunRows(const SweepPlan& plan, std::int64_t run, const std::vector<Command>& scenario, std::string& rows,
                  Reason& why, const StopAsked& stop = {});
// The same on a fresh plate of the caller's, with atRow(plate, values) after
// each row (values: the row's, as found for its text): a measure of the
// caller's own. false from atRow stops the run (why: Stopped).
bool SweepRunRowsOn(Plate& plate, const SweepPlan& plan, std::int64_t run, const std::vector<Command>& scenario,
                    std::string& rows, Reason& why, const StopAsked& stop,
                    const std::function<bool(const Plate&, const SeriesValues&)>& atRow);
std::string SweepHeader(const SweepPlan& plan);
// The fields every CSV row of run r starts with: "r,VALUE,...,".
std::string SweepRowPrefix(const SweepPlan& plan, std::int64_t run);
// A run as messages name it: why within "sweep run K (NAME=V, ..., seed S): ".
Reason SweepRunReason(const SweepPlan& plan, std::int64_t run, const Reason& why);

}  // namespace mp
