// The inner loops of the neighbour scan, over runs of an index layer (x, y
// and list position side by side). Runs may be read up to kPad entries past
// their end: layers keep that many spare entries. FindReds has a form for
// each instruction set, one file each (scan_reds_*.cpp), over one body
// (scan_reds_lanes.h) and held equal to the plain loop by kernels_test.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <span>

namespace mp {

constexpr std::size_t kPad = 8;

struct EntryRun {
  std::int32_t e0, e1;  // entries e0 .. e1 - 1
};

// One scan: the layer's columns, the runs of it to read, and the agent
// looking, at list position self (never its own neighbour).
struct ScanView {
  const std::int32_t *xs, *ys, *index;
  std::span<const EntryRun> runs;
  std::int32_t ax, ay, self;
  std::int32_t limit;  // the squared distance within which an agent counts
};

struct RunCounts {
  std::int32_t inside = 0, early = 0, minD2 = INT32_MAX;
};

// Counts the agents of the runs within the limit (but self), those of them
// before firstRed, and the least squared distance among them, into c. All
// runs of one scan go through one call, so the sums stay in registers.
void CountRuns(const ScanView& scan, std::int32_t firstRed, RunCounts& c);

// The least squared distance of any agent of the runs but self (INT32_MAX
// for none), whatever the limit.
std::int32_t LeastRuns(const ScanView& scan);

// What the red runs of a scan give: how many neighbours (written to out in
// run order), the least squared distance among them and the lowest position.
struct RedsFound {
  std::int32_t count = 0, minD2 = INT32_MAX, first = INT32_MAX;
};

// The agents of the runs within the limit (but self), in the fastest form
// the processor runs. out needs room for every entry of the runs and eight
// more.
void FindReds(const ScanView& scan, std::int32_t* out, RedsFound& f);

// Its forms: a scalar loop, and lanes of a vector with the neighbours
// packed by a lane permutation (eight with AVX2, four in WebAssembly).
void FindRedsPlain(const ScanView& scan, std::int32_t* out, RedsFound& f);
#if defined(__x86_64__) && defined(__GNUC__)
#define MP_AVX2_REDS 1
bool HasAvx2();
void FindRedsAvx2(const ScanView& scan, std::int32_t* out, RedsFound& f);
#endif
#if defined(__wasm_simd128__)
#define MP_WASM_REDS 1
void FindRedsWasm(const ScanView& scan, std::int32_t* out, RedsFound& f);
#endif

}  // namespace mp
