// How many threads a step may use. More threads than a few per core only
// take turns and cost a stack each; thousands of them exhaust memory, and
// the OpenMP runtime ends the process when it cannot start one. So a count
// is capped, and tried before the runtime is told.
#pragma once

#include "model/reason.h"

namespace mp {

// The cap: kThreadsPerCore threads for each core the system has online.
inline constexpr int kThreadsPerCore = 4;
int MostThreads();
// What steps use unless told: OMP_NUM_THREADS, else one per core.
int DefaultThreads();

// Steps on this thread use `asked` threads from now on, or MostThreads() if
// asked is above it (lowered then holds the reason ThreadsLowered, else it
// is left empty). False, with nothing changed, when the system cannot start
// that many threads.
bool UseThreads(int asked, Reason& lowered, Reason& why);

}  // namespace mp
