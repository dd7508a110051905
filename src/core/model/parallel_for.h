// The one way a pass shares its work between threads, as a physics engine's
// ParallelFor(items, minRange, task): the pass says how many items it has and
// whether they are worth sharing (the thresholds of parallel.h); the helper
// runs the task on every item on the pool's threads (worker_pool.h) and, once
// every item is done, throws again the first exception a task threw.
#pragma once

#include <algorithm>

#include "model/parallel.h"
#include "model/region_errors.h"
#include "model/worker_pool.h"

namespace mp::parallel {

namespace detail {

// Runs chunk(c) for c in [0, chunks) on `threads` threads; chunk throws nothing.
template <typename Chunk>
void Share(int chunks, int threads, Chunk& chunk) {
  RunChunks(chunks, threads - 1, [](void* c, int k) { (*static_cast<Chunk*>(c))(k); }, &chunk);
}

}  // namespace detail

// task(i) for every i in [0, n): in even blocks of consecutive items when
// shared, a few a thread, taken as threads come free.
template <typename Task>
void For(int n, bool shared, Task&& task) {
  const int threads = shared ? std::min(n, ThreadsInUse()) : 1;
  const int chunks = threads < 2 ? 1 : std::min({n, 4 * threads, kMostChunks});
  RegionErrors errors;
  auto chunk = [&](int c) {
    for (int i = PartBegin(n, c, chunks); i < PartEnd(n, c, chunks); ++i) errors.Guard([&] { task(i); });
  };
  detail::Share(chunks, threads, chunk);
  errors.Rethrow();
}

// task(i) for every i in [0, n), chunk items at a time to whichever thread
// comes free: for items whose cost varies.
template <typename Task>
void ForDynamic(int n, int chunk, bool shared, Task&& task) {
  const int threads = shared ? ThreadsInUse() : 1;
  const int size = threads < 2 ? std::max(n, 1) : std::max({chunk, 1, (n + kMostChunks - 1) / kMostChunks});
  const int chunks = (n + size - 1) / size;
  RegionErrors errors;
  auto run = [&](int c) {
    for (int i = c * size, end = std::min(n, i + size); i < end; ++i) errors.Guard([&] { task(i); });
  };
  detail::Share(chunks, std::min(threads, chunks), run);
  errors.Rethrow();
}

// task(part) for every part in [0, parts), each part on a thread of its own
// as far as the user allows (ThreadsFor).
template <typename Task>
void ForParts(int parts, bool shared, Task&& task) {
  const int threads = shared ? ThreadsFor(parts) : 1;
  RegionErrors errors;
  auto run = [&](int part) { errors.Guard([&] { task(part); }); };
  detail::Share(parts, threads, run);
  errors.Rethrow();
}

}  // namespace mp::parallel
