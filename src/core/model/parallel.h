// Where running side by side pays, said once. Below these sizes waking a
// second thread and waiting for it costs more than it saves.
#pragma once

#include <algorithm>
#include <cstdint>

#include "model/thread_count.h"

namespace mp::parallel {

// Passes over all agents that do little per agent (copies, tallies, covers).
inline constexpr int kAgentsPerPass = 2000;
// The neighbour scan and the drawing passes, which do far more per agent.
inline constexpr int kAgentsPerScan = 500;
// Passes over every pixel of a picture.
inline constexpr std::int64_t kPixelsPerPass = 100000;
// Queued lines or edge lines worth two painting threads.
inline constexpr std::size_t kLinesPerPass = 256;

// The threads a step of a plate is worth: one for every kAgentsPer...Thread
// agents. Measured on 15 cores (step_bench, painted and not): a thread
// woken for fewer agents costs more in waking and waiting than it takes
// off the step (1,000 agents: 0.51 ms on one thread, 0.72 on fifteen).
// Teams of changing sizes cost too: the OpenMP runtime ends the threads a
// smaller team leaves out and starts them again for the next larger one, so
// a large plate's painting takes the step's threads.
#ifdef __EMSCRIPTEN__
// A browser wakes a worker far more slowly, and the page's own threads (its
// picture painter, the page) share the cores: a thread pays from more agents.
inline constexpr int kAgentsPerStepThread = 1000, kAgentsPerPaintThread = 2500, kAgentsForStepThreads = 2000;
#else
inline constexpr int kAgentsPerStepThread = 250, kAgentsPerPaintThread = 1250, kAgentsForStepThreads = 750;
#endif
inline int ThreadsWorth(int agents, int perThread) { return std::max(1, agents / perThread); }
// A step pays a second thread only from kAgentsForStepThreads agents: at 500
// two threads were slower painted (0.22 ms against 0.19 on one) and no faster
// unpainted; from 750 on they were faster or even.
inline int StepThreadsWorth(int agents) {
  return agents < kAgentsForStepThreads ? 1 : ThreadsWorth(agents, kAgentsPerStepThread);
}

// Whether a pass runs on the calling thread alone or shares its work.
enum class Threads { One, Shared };
// The passes over the whole frame (cells, the copy onto the image) take about
// a twentieth of a millisecond on every plate. Sharing them pays only when the
// step already shares the work of its agents, so the second thread is awake;
// on a small plate waking it, or waiting for it on a busy machine, costs more.
inline Threads FramePasses(int agents) { return agents >= kAgentsPerScan ? Threads::Shared : Threads::One; }

// Threads for a pass cut into a fixed number of parts: no more than the parts,
// nor than the user allows (--threads, OMP_NUM_THREADS) or the system starts.
inline int ThreadsFor(int parts) { return std::max(1, std::min(parts, ThreadsInUse())); }

// Parts for a pass over a list of n agents cut into consecutive parts, each
// into results of its own: one part per thread in use, none smaller than half
// of kAgentsPerPass; a single part below kAgentsPerPass.
inline int ListParts(int n) { return n >= kAgentsPerPass ? ThreadsFor(n / (kAgentsPerPass / 2)) : 1; }

// Part p of a range of n items cut into parts nearly equal parts: p * n / parts
// up to (p + 1) * n / parts.
inline int PartBegin(int n, int p, int parts) { return static_cast<int>(static_cast<std::int64_t>(n) * p / parts); }
inline int PartEnd(int n, int p, int parts) { return PartBegin(n, p + 1, parts); }

}  // namespace mp::parallel
