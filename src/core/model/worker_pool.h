// The threads a pass shares its work with: started once, waiting between
// passes (a short spin, a millisecond of yielding, then asleep), and woken
// only as many as a pass uses.
// A pass is cut into chunks that its threads claim one at a time, each from
// a stretch of its own first (the same part of a list in every pass, warm in
// its core's cache), then from the others'. The caller claims chunks too and
// then waits only for chunks someone has claimed: a
// helper that a busy machine has not run yet holds no one up, it finds the
// pass done when it wakes. (A fork-join team waits for every member to
// arrive, which on a loaded machine costs a time slice a pass.)
#pragma once

#include <cstddef>

namespace mp::parallel {

// Each helper's stack: OMP_STACKSIZE where set (a size with B, K, M or G; K
// when bare), as OpenMP programs take it, else 2 MiB. A pass needs a few
// kilobytes (they run with 64 KiB); the system's default, 8 MiB a thread,
// would use up an address-space limit.
std::size_t HelperStackBytes();

using ChunkTask = void (*)(void* context, int chunk);

// The most chunks a pass may have.
inline constexpr int kMostChunks = 65535;

// task(context, c) for every c in [0, chunks), on the calling thread and up to
// `helpers` threads of the pool. A pass started from within a task, or while
// another thread's pass holds the pool, runs on its caller alone. Where the
// system cannot start a helper the pass runs on those that started.
void RunChunks(int chunks, int helpers, ChunkTask task, void* context);

// Whether this build runs passes on more than one thread.
bool PoolBuilt();

}  // namespace mp::parallel
