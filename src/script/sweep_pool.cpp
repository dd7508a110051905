#include "script/sweep_pool.h"

#include <algorithm>
#include <utility>

#include "model/thread_count.h"

namespace mp {

SweepPool::SweepPool(SweepPlan plan, std::vector<Command> scenario, int threads, std::function<void()> changed)
    : plan_(std::move(plan)), scenario_(std::move(scenario)), changed_(std::move(changed)), next_(plan_.firstRun) {
  const std::int64_t runs = plan_.endRun - plan_.firstRun;
  const int count = static_cast<int>(std::clamp<std::int64_t>(runs, 0, std::max(threads, 1)));
  running_ = count;
  for (int k = 0; k < count; ++k) threads_.emplace_back([this] { Work(); });
}

SweepPool::~SweepPool() {
  Cancel();
  for (std::thread& t : threads_) t.join();
}

void SweepPool::Cancel() { cancelled_ = true; }

void SweepPool::Work() {
  UseOneThread();  // runs go side by side, one thread each
  for (;;) {
    const std::int64_t run = next_++;
    if (run >= plan_.endRun || cancelled_ || run > failedAt_) break;
    Finished done{run, {}};
    Reason why;
    // Runs before a failed one go on: the first failing run is the one named.
    const auto stop = [this, run] { return cancelled_.load() || run > failedAt_.load(); };
    if (SweepRunRows(plan_, run, scenario_, done.rows, why, stop)) {
      const std::lock_guard<std::mutex> hold(mutex_);
      finished_.push_back(std::move(done));
    } else if (why.code != ReasonCode::Stopped) {
      const std::lock_guard<std::mutex> hold(mutex_);
      // The earliest failing run is the one named, as the runner names it.
      if (!failure_ || run < failure_->first) failure_ = {run, SweepRunReason(plan_, run, why)};
      if (run < failedAt_) failedAt_ = run;
    }
    if (changed_) changed_();
  }
  --running_;
  if (changed_) changed_();
}

std::vector<SweepPool::Finished> SweepPool::TakeFinished() {
  const std::lock_guard<std::mutex> hold(mutex_);
  return std::exchange(finished_, {});
}

std::optional<Reason> SweepPool::Failure() const {
  const std::lock_guard<std::mutex> hold(mutex_);
  if (!failure_) return std::nullopt;
  return failure_->second;
}

}  // namespace mp
