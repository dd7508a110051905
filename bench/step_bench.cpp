// One full step (interaction, motion, field, render, presentation) on
// "Create Pts" populations after 20 warm-up steps, with the spatial index and
// with the all-pairs reference, plus the neighbour-search throughput.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "model/clusters.h"
#include "model/thread_count.h"
#include "plate/picture_snapshot.h"
#include "plate/plate.h"
#include "population.h"
#include "search/banded_index.h"

// Counts heap allocations, to show that a step in steady state makes none.
namespace {
std::atomic<long> gAllocations{0};
}  // namespace

void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// The phases as counters, in milliseconds a step.
struct Phase {
  const char* name;
  double mp::StepProfile::*field;
};
constexpr Phase kPhases[] = {{"interact_ms", &mp::StepProfile::interact}, {"move_ms", &mp::StepProfile::move},
                             {"field_ms", &mp::StepProfile::field},       {"publish_ms", &mp::StepProfile::publish},
                             {"cells_ms", &mp::StepProfile::cells},
                             {"lines_ms", &mp::StepProfile::lines},       {"discs_ms", &mp::StepProfile::discs},
                             {"present_ms", &mp::StepProfile::present}};

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void Step(benchmark::State& state, bool reference, bool paint = true, bool joinClusters = false) {
  const auto plate = Population(static_cast<int>(state.range(0)));
  plate->JoinClustersInSteps(joinClusters);
  // Switching fills every list the index left to be filled: only when asked.
  if (reference) plate->UseReference(true);
  plate->paintEveryStep = paint;
  plate->IdleStep();  // buffers take their size
  const long before = gAllocations.load();
  mp::StepProfile sum;
  for (auto _ : state) {
    plate->IdleStep();
    const mp::StepProfile& p = plate->Profile();
    for (auto phase : kPhases) sum.*phase.field += p.*phase.field;
  }
  for (auto phase : kPhases)
    state.counters[phase.name] = 1000.0 * (sum.*phase.field) / static_cast<double>(state.iterations());
  state.counters["allocs/step"] =
      static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations());
  state.counters["steps/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["bonds"] = static_cast<double>(plate->Stats().bonds);
  state.counters["peak_MB"] = PeakMegabytes();
}

void BM_StepIndexed(benchmark::State& state) { Step(state, false); }
void BM_StepReference(benchmark::State& state) { Step(state, true); }
// No picture read: the runner's and the sweep's step.
void BM_StepUnpainted(benchmark::State& state) { Step(state, false, false); }
// As the window steps: unpainted, its clusters joined in the scan.
void BM_StepJoined(benchmark::State& state) { Step(state, false, false, true); }

// "Create Pts" pressed again and again on a fresh plate: each press costs
// what it adds, whatever is on the plate already.
void BM_CreatePts(benchmark::State& state) {
  for (auto _ : state) {
    mp::Plate plate;
    plate.Start();
    for (int i = 0; i < state.range(0); ++i) plate.CreatePoints();
  }
  state.counters["presses/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}

void BM_NeighbourSearch(benchmark::State& state) {
  const auto plate = Population(static_cast<int>(state.range(0)));
  const int n = plate->Agents().Count();
  std::vector<mp::Pos> pos(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) pos[static_cast<std::size_t>(i)] = {plate->Agents().Get(i)->x, plate->Agents().Get(i)->y};
  const std::vector<std::uint8_t> all(static_cast<std::size_t>(n), 1);
  std::vector<mp::AgentKind> kinds(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) kinds[static_cast<std::size_t>(i)] = plate->Agents().Get(i)->kind;
  std::vector<mp::BondingPlan> plans;
  mp::BandedIndex index;
  double entries = 0;
  for (auto _ : state) {
    index.ScanAll(plate->Agents(), pos, all, kinds, plans);
    for (int i = 0; i < n; ++i) entries += static_cast<double>(plate->Agents().Get(i)->neighbours.size() - 1);
  }
  // The arrays are deferred to this index, which goes first.
  for (int i = 0; i < n; ++i) plate->Agents().Get(i)->neighbours.resize(1);
  state.counters["entries/s"] = benchmark::Counter(entries, benchmark::Counter::kIsRate);
}

// Finding the clusters of a stepped plate, against one painted step of the
// same plate (BM_StepIndexed at the same size).
void BM_Clusters(benchmark::State& state) {
  const auto plate = Population(static_cast<int>(state.range(0)));
  mp::ClusterFinder finder;
  finder.parts = static_cast<int>(state.range(1));  // 0: as the window's finder chooses
  finder.Find(plate->Agents());  // the scratch takes its size
  const long before = gAllocations.load();
  for (auto _ : state) benchmark::DoNotOptimize(finder.Find(plate->Agents()).size());
  state.counters["allocs/find"] =
      static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations());
  state.counters["link_entries"] = static_cast<double>(plate->Stats().bonds);
  state.counters["clusters"] = finder.Summary().count;
}

// A window's picture painted elsewhere: taking the snapshot of an unpainted
// step (arg 1 = 0), on the stepping thread, and painting it (1) on a thread
// of its own, as the window's picture thread does.
void BM_PictureSnapshot(benchmark::State& state) {
  const auto plate = Population(static_cast<int>(state.range(0)));
  plate->paintEveryStep = false;
  plate->IdleStep();
  const bool paint = state.range(1) != 0;
  mp::PicturePainter painter;
  std::vector<std::int32_t> words = mp::TakePictureSnapshot(*plate);
  if (paint) mp::UseOneThread();
  for (auto _ : state) {
    if (paint) benchmark::DoNotOptimize(painter.Paint(words));
    else words = mp::TakePictureSnapshot(*plate);
  }
  if (paint) mp::UseDefaultThreads();
  state.counters["words"] = static_cast<double>(words.size());
}

}  // namespace

BENCHMARK(BM_PictureSnapshot)->ArgsProduct({{1000, 20000}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Clusters)->ArgsProduct({{1000, 20000}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StepIndexed)->Arg(100)->Arg(500)->Arg(1000)->Arg(2000)->Arg(5000)->Arg(20000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StepIndexed)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_StepJoined)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StepUnpainted)->Arg(500)->Arg(1000)->Arg(2000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StepUnpainted)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CreatePts)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StepReference)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StepReference)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_NeighbourSearch)->Arg(1000)->Arg(5000)->Arg(20000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Measured as the program runs: its threads spin briefly, then sleep.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
