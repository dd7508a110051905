// How many threads a step may use. The default is what this process may run
// on, not what the machine has: a job pinned to two cores, or given a CPU
// quota, gets that many. More threads than a few per core only take turns and
// cost a stack each; thousands of them exhaust memory. So a count is capped,
// and tried before passes use it.
#pragma once

#include <string>

#include "model/reason.h"

namespace mp {

// The CPUs this process may run on: its affinity mask, lowered to a cgroup's
// CPU quota where one is set. At least 1.
int UsableCores();
// The cores a cgroup's cpu.max ("200000 100000", "max 100000") allows, rounded
// up; 0 when it sets no quota or cannot be read.
int CoresOfQuota(const std::string& cpuMax);

// The cap: kThreadsPerCore threads for each usable core.
inline constexpr int kThreadsPerCore = 4;
int MostThreads();

// What steps use on a thread that was told nothing: OMP_NUM_THREADS, else one
// per usable core; lowered once, for the life of the process, to the most the
// system can start (an address-space or process limit) when that is fewer.
int DefaultThreads();
// Why DefaultThreads() is below what was wanted (ThreadsFellBack), or empty.
// Front ends say it once.
Reason DefaultThreadsNotice();

// The threads a pass started on this thread shares its work between: those
// allowed, and no more than the work at hand is worth (WorkThreads).
int ThreadsInUse();

// While one lives, passes on this thread use at most `worth` threads however
// many are allowed: a small plate's step wakes no threads it cannot keep
// busy. Nested, the inner one holds.
class WorkThreads {
 public:
  explicit WorkThreads(int worth);
  ~WorkThreads();
  WorkThreads(const WorkThreads&) = delete;
  WorkThreads& operator=(const WorkThreads&) = delete;

 private:
  int before_;
};

// While a thread outside the passes keeps a core busy (the window's picture
// thread as it paints), passes that would take every core leave it one, on
// every thread of the process: a pass waits for its slowest thread, and one
// sharing a core with the painter is slow. Each pass asks anew, so a step
// takes the core back as soon as the painting ends. On two or three cores
// the passes keep them all. Held on one thread, let go on any.
void HoldCoreBeside();
void LetGoCoreBeside();

// Passes started on this thread use `asked` threads from now on, or
// MostThreads() if asked is above it (lowered then holds the reason
// ThreadsLowered, else it is left empty). False, with nothing changed, when
// the system cannot start that many threads, or this build has no threads.
bool UseThreads(int asked, Reason& lowered, Reason& why);
// Back to DefaultThreads() on this thread.
void UseDefaultThreads();
// Passes on this thread run on it alone: a sweep's runs go side by side.
void UseOneThread();

}  // namespace mp
