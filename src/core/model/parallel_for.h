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

// Every shared pass asks the runtime for the same team, ThreadsInUse(): a
// team smaller than the last makes the OpenMP runtime end the threads it
// leaves out, and the next larger one start them again, every step. A pass
// with fewer parts than threads leaves the rest idle instead; a pass not
// worth sharing runs on the calling thread without entering the runtime.

// task(i) for every i in [0, n): in even blocks of consecutive items when shared.
template <typename Task>
void For(int n, bool shared, Task&& task) {
  RegionErrors errors;
  if (!shared || ThreadsInUse() < 2) {
    for (int i = 0; i < n; ++i) errors.Guard([&] { task(i); });
    return errors.Rethrow();
  }
#pragma omp parallel for schedule(static) num_threads(ThreadsInUse())
  for (int i = 0; i < n; ++i) errors.Guard([&] { task(i); });
  errors.Rethrow();
}

// task(i) for every i in [0, n), chunk items at a time to whichever thread
// comes free: for items whose cost varies.
template <typename Task>
void ForDynamic(int n, [[maybe_unused]] int chunk, bool shared, Task&& task) {
  RegionErrors errors;
  if (!shared || ThreadsInUse() < 2) {
    for (int i = 0; i < n; ++i) errors.Guard([&] { task(i); });
    return errors.Rethrow();
  }
#pragma omp parallel for schedule(dynamic, chunk) num_threads(ThreadsInUse())
  for (int i = 0; i < n; ++i) errors.Guard([&] { task(i); });
  errors.Rethrow();
}

// task(part) for every part in [0, parts), each part on a thread of its own
// as far as the user allows (ThreadsFor); threads beyond the parts idle.
template <typename Task>
void ForParts(int parts, bool shared, Task&& task) {
  RegionErrors errors;
  if (!shared || parts < 2 || ThreadsInUse() < 2) {
    for (int part = 0; part < parts; ++part) errors.Guard([&] { task(part); });
    return errors.Rethrow();
  }
#pragma omp parallel for schedule(static, 1) num_threads(ThreadsInUse())
  for (int part = 0; part < parts; ++part) errors.Guard([&] { task(part); });
  errors.Rethrow();
}

}  // namespace mp::parallel
