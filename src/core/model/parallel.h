// Where running side by side pays, said once. Below these sizes waking a
// second thread and waiting for it costs more than it saves.
#pragma once

#include <cstdint>

namespace mp::parallel {

// Passes over all agents that do little per agent (copies, tallies, covers).
inline constexpr int kAgentsPerPass = 2000;
// The neighbour scan and the drawing passes, which do far more per agent.
inline constexpr int kAgentsPerScan = 500;
// Passes over every pixel of the frame.
inline constexpr std::int64_t kPixelsPerPass = 100000;
// Queued lines or edge lines worth two painting threads.
inline constexpr std::size_t kLinesPerPass = 256;

// Part p of a range of n items cut into parts nearly equal parts: p * n / parts
// up to (p + 1) * n / parts.
inline int PartBegin(int n, int p, int parts) { return static_cast<int>(static_cast<std::int64_t>(n) * p / parts); }
inline int PartEnd(int n, int p, int parts) { return PartBegin(n, p + 1, parts); }

}  // namespace mp::parallel
