// The one way a pass shares its work between threads, as a physics engine's
// ParallelFor(items, minRange, task): the pass says how many items it has and
// whether they are worth sharing (the thresholds of parallel.h); the helper
// runs the task on every item and, once every thread is done, throws again
// the first exception a task threw (an exception must not leave an OpenMP
// region). Without OpenMP every loop runs on the calling thread.
#pragma once

#include "model/parallel.h"
#include "model/region_errors.h"

namespace mp::parallel {

// task(i) for every i in [0, n): in even blocks of consecutive items when shared.
template <typename Task>
void For(int n, [[maybe_unused]] bool shared, Task&& task) {
  RegionErrors errors;
#pragma omp parallel for schedule(static) num_threads(ThreadsInUse()) if (shared)
  for (int i = 0; i < n; ++i) errors.Guard([&] { task(i); });
  errors.Rethrow();
}

// task(i) for every i in [0, n), chunk items at a time to whichever thread
// comes free: for items whose cost varies.
template <typename Task>
void ForDynamic(int n, [[maybe_unused]] int chunk, [[maybe_unused]] bool shared, Task&& task) {
  RegionErrors errors;
#pragma omp parallel for schedule(dynamic, chunk) num_threads(ThreadsInUse()) if (shared)
  for (int i = 0; i < n; ++i) errors.Guard([&] { task(i); });
  errors.Rethrow();
}

// task(part) for every part in [0, parts), each part on a thread of its own
// as far as the user allows (ThreadsFor).
template <typename Task>
void ForParts(int parts, [[maybe_unused]] bool shared, Task&& task) {
  RegionErrors errors;
#pragma omp parallel for schedule(static, 1) num_threads(ThreadsFor(parts)) if (shared && parts > 1)
  for (int part = 0; part < parts; ++part) errors.Guard([&] { task(part); });
  errors.Rethrow();
}

}  // namespace mp::parallel
