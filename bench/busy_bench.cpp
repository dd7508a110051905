// Steps a second on "Create Pts" plates with the threads the program uses by
// default against one thread, on an idle machine and on a busy one (a CPU-
// bound process pinned to every core, started and stopped here), alternating
// the two in rounds so that both see the same machine.
//   busy_bench [--seconds S] [--rounds R] [SIZE...]      (default 100 1000 20000)
// Set GOMP_SPINCOUNT or OMP_WAIT_POLICY to measure another way of waiting.
#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "competing_load.h"
#include "model/thread_waiting.h"
#include "plate/plate.h"
#include "population.h"

namespace {

double StepsPerSecond(mp::Plate& plate, double seconds) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  long steps = 0;
  double elapsed = 0;
  do {
    plate.Step();
    ++steps;
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  } while (elapsed < seconds);
  return static_cast<double>(steps) / elapsed;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  mp::WaitBrieflyThenSleep(argv);
  double seconds = 1.0;
  int rounds = 3;
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) seconds = std::atof(argv[++i]);
    else if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
    else sizes.push_back(std::atoi(argv[i]));
  }
  if (sizes.empty()) sizes = {100, 1000, 20000};
  const int threads = omp_get_max_threads();
  const char* spin = std::getenv("GOMP_SPINCOUNT");
  const char* policy = std::getenv("OMP_WAIT_POLICY");
  std::printf("threads %d, GOMP_SPINCOUNT=%s, OMP_WAIT_POLICY=%s, %d cores; median of %d rounds of %.1f s\n", threads,
              spin ? spin : "-", policy ? policy : "-", mp::test::CompetingLoad::Cores(), rounds, seconds);
  std::printf("%8s %6s %14s %14s %10s\n", "agents", "load", "default/s", "one/s", "ratio");
  for (const int size : sizes) {
    const auto plate = Population(size);
    for (const bool busy : {false, true}) {
      std::optional<mp::test::CompetingLoad> load;
      if (busy) load.emplace(mp::test::CompetingLoad::Cores());
      std::vector<double> many, one;
      for (int r = 0; r < rounds; ++r) {
        omp_set_num_threads(threads);
        many.push_back(StepsPerSecond(*plate, seconds));
        omp_set_num_threads(1);
        one.push_back(StepsPerSecond(*plate, seconds));
      }
      omp_set_num_threads(threads);
      const double m = Median(many), o = Median(one);
      std::printf("%8d %6s %14.1f %14.1f %10.2f\n", size, busy ? "busy" : "idle", m, o, m / o);
      std::fflush(stdout);
    }
  }
  return 0;
}
