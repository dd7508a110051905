// A sweep's runs on threads of this process (the plate is a value: each run
// has its own), for a front end that must stay responsive meanwhile: the
// window's experiments. The rows are those the runner's worker processes
// give; finished runs are taken as they come.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "model/reason.h"
#include "script/commands.h"
#include "script/sweep_plan.h"

namespace mp {

class SweepPool {
 public:
  // Starts `threads` threads (one step thread each), taking the plan's runs
  // in order. changed, when given, is called from a worker thread after each
  // run finishes or fails and when a thread ends (a front end posts itself a
  // look at the pool: it need not poll to learn the end at once).
  SweepPool(SweepPlan plan, std::vector<Command> scenario, int threads, std::function<void()> changed = {});
  // Cancels and waits for the runs under way to end after their step.
  ~SweepPool();
  SweepPool(const SweepPool&) = delete;
  SweepPool& operator=(const SweepPool&) = delete;

  // No run starts any more; those under way end after their step, unfinished.
  void Cancel();
  struct Finished {
    std::int64_t run;
    std::string rows;  // its CSV rows
  };
  // The runs finished since the last call.
  std::vector<Finished> TakeFinished();
  // Why the experiment stopped when a run failed: the first failing run's
  // settings and reason, as the runner names them. Runs after it stop.
  std::optional<Reason> Failure() const;
  // Whether every thread has ended (all runs done, cancelled, or failed).
  bool Ended() const { return running_.load() == 0; }
  const SweepPlan& Plan() const { return plan_; }

 private:
  void Work();

  const SweepPlan plan_;
  const std::vector<Command> scenario_;
  const std::function<void()> changed_;
  std::atomic<std::int64_t> next_;
  std::atomic<bool> cancelled_{false};
  std::atomic<std::int64_t> failedAt_{INT64_MAX};
  std::atomic<int> running_{0};
  mutable std::mutex mutex_;  // guards finished_ and failure_
  std::vector<Finished> finished_;
  std::optional<std::pair<std::int64_t, Reason>> failure_;
  std::vector<std::thread> threads_;
};

}  // namespace mp
