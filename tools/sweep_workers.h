// The runner's sweep: its options, and the worker processes that run a plan
// (src/script/sweep_plan.h) one run at a time, gathered into one CSV.
#pragma once

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace mp {

struct SweepOptions {
  std::vector<std::string> vary;  // NAME=V1,V2,... or NAME=FROM:TO:STEP
  std::string seeds = "0..0";     // A..B or S1,S2,...
  std::int64_t steps = -1;
  std::int64_t every = 1;
  std::string plan;      // a plan file in place of the options above and the scenario
  std::string savePlan;  // write the plan instead of running it
  std::string csv;
  int jobs = 0;  // 0: one per core
  std::string shard;  // K/M
  std::string scenario;
};

CLI::App* AddSweepCommand(CLI::App& app, SweepOptions& options);

// Runs the sweep on worker processes; the exit status of the runner. stop is
// set by a signal handler.
int RunSweep(const SweepOptions& options, const volatile std::sig_atomic_t* stop);

}  // namespace mp
