// The inner loops of the neighbour scan, over runs of an index layer (x, y
// and list position side by side). Runs may be read up to kPad entries past
// their end: layers keep that many spare entries.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>

namespace mp {

constexpr std::size_t kPad = 8;

struct EntryRun {
  std::int32_t e0, e1;  // entries e0 .. e1 - 1
};

struct RunCounts {
  std::int32_t inside = 0, early = 0, minD2 = INT32_MAX;
};

// Counts the agents of the runs within squared distance limit of (ax, ay)
// (but self), those of them before firstRed, and the least squared distance
// among them, into c. All runs of one scan go through one call, so the sums
// stay in registers.
void CountRuns(const std::int32_t* xs, const std::int32_t* ys, const std::int32_t* index, const EntryRun* runs,
               std::size_t count, std::int32_t ax, std::int32_t ay, std::int32_t limit, std::int32_t self,
               std::int32_t firstRed, RunCounts& c);

// The least squared distance of any agent of the runs but self (INT32_MAX
// for none).
std::int32_t LeastRuns(const std::int32_t* xs, const std::int32_t* ys, const std::int32_t* index, const EntryRun* runs,
                       std::size_t count, std::int32_t ax, std::int32_t ay, std::int32_t self);

// What the red runs of a scan give: how many neighbours (written to out in
// run order), the least squared distance among them and the lowest position.
struct RedsFound {
  std::int32_t count = 0, minD2 = INT32_MAX, first = INT32_MAX;
};

// The agents of the runs within the limit (but self). out needs room for
// every entry of the runs and eight more.
void FindReds(const std::int32_t* xs, const std::int32_t* ys, const std::int32_t* index, const EntryRun* runs,
              std::size_t count, std::int32_t ax, std::int32_t ay, std::int32_t limit, std::int32_t self,
              std::int32_t* out, RedsFound& f);

// FindReds' two ways, one a scalar loop, the other eight lanes at a time with
// the neighbours packed by a lane permutation (where the processor has AVX2).
void FindRedsPlain(const std::int32_t* xs, const std::int32_t* ys, const std::int32_t* index, const EntryRun* runs,
                   std::size_t count, std::int32_t ax, std::int32_t ay, std::int32_t limit, std::int32_t self,
                   std::int32_t* out, RedsFound& f);
#if defined(__x86_64__) && defined(__GNUC__)
#define MP_AVX2_REDS 1
bool HasAvx2();
void FindRedsAvx2(const std::int32_t* xs, const std::int32_t* ys, const std::int32_t* index, const EntryRun* runs,
                  std::size_t count, std::int32_t ax, std::int32_t ay, std::int32_t limit, std::int32_t self,
                  std::int32_t* out, RedsFound& f);
#endif
#if defined(__wasm_simd128__)
#define MP_WASM_REDS 1
// Four lanes at a time with WebAssembly's vectors, packed by a byte shuffle.
void FindRedsWasm(const std::int32_t* xs, const std::int32_t* ys, const std::int32_t* index, const EntryRun* runs,
                  std::size_t count, std::int32_t ax, std::int32_t ay, std::int32_t limit, std::int32_t self,
                  std::int32_t* out, RedsFound& f);
#endif

}  // namespace mp
