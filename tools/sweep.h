// Parameter sweeps: one run of a scenario for every combination of varied
// settings and seeds, recorded into one CSV, on worker processes and, by
// shards, on many machines.
#pragma once

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace mp {

struct Command;

struct SweepOptions {
  std::vector<std::string> vary;  // NAME=V1,V2,... or NAME=FROM:TO:STEP
  std::string seeds = "0..0";     // A..B
  std::int64_t steps = -1;
  std::int64_t every = 1;
  std::string csv;
  int jobs = 0;  // 0: one per core
  std::string shard;  // K/M
  std::string scenario;
};

// One varied setting and the values it takes, as scenario words.
struct Varied {
  std::string name;
  std::vector<std::string> values;
};

// What a sweep runs, worked out from its options.
struct SweepPlan {
  std::vector<Varied> varied;
  std::uint32_t firstSeed = 0, lastSeed = 0;
  std::int64_t firstRun = 0, endRun = 0;  // this shard's runs
  std::int64_t Runs() const;              // in the whole sweep
  // Run r: its seed and the index of each varied value (the first varied
  // setting changes slowest, the seed fastest).
  std::uint32_t SeedOf(std::int64_t run) const;
  std::vector<std::size_t> ValuesOf(std::int64_t run) const;
};

// Checks the options and works out the plan; false with a message if they
// are malformed.
bool PlanSweep(const SweepOptions& options, SweepPlan& plan, std::string& why);

// The CSV rows of one run (run number, varied values, then the series
// columns), from a fresh plate: seed, the varied settings, the scenario, then
// steps recorded every so many. False with why ("line L: REASON") when the
// scenario fails as it would fail alone.
bool SweepRunRows(const SweepPlan& plan, std::int64_t run, const std::vector<Command>& scenario, std::int64_t steps,
                  std::int64_t every, std::string& rows, std::string& why);
std::string SweepHeader(const SweepPlan& plan);
// A run as messages name it: "sweep run K (NAME=V, ..., seed S)".
std::string SweepRunName(const SweepPlan& plan, std::int64_t run);

CLI::App* AddSweepCommand(CLI::App& app, SweepOptions& options);

// Runs the sweep; the exit status of the runner.
int RunSweep(const SweepOptions& options, const char* program, const volatile std::sig_atomic_t* stop);

}  // namespace mp
