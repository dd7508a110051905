// Steps a second on "Create Pts" plates with the threads the program uses by
// default against one thread, on an idle machine and on a busy one (a CPU-
// bound process pinned to every core, started and stopped here). The two
// take turns in rounds, each time from the same saved state over the same
// steps (about S seconds' worth), so that both do the same work on the same
// machine.
//   busy_bench [--seconds S] [--rounds R] [SIZE...]      (default 100 1000 20000)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "competing_load.h"
#include "model/thread_count.h"
#include "plate/plate.h"
#include "plate/state_file.h"
#include "population.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void Fail(const std::string& state, const std::string& why) {
  std::fprintf(stderr, "busy_bench: %s\n", why.c_str());
  std::filesystem::remove(state);
  std::exit(1);
}

void Restore(mp::Plate& plate, const std::string& state) {
  mp::Reason why;
  if (!mp::LoadState(plate, state, why)) Fail(state, why.English());
}

// How many steps from the saved state take about that long.
long StepsFor(mp::Plate& plate, const std::string& state, double seconds) {
  Restore(plate, state);
  const auto start = Clock::now();
  long steps = 0;
  do {
    plate.Step();
    ++steps;
  } while (Since(start) < seconds);
  return steps;
}

// The same steps from the same saved state, timed: every measurement does
// the same work, however the plate goes on to change.
double StepsPerSecond(mp::Plate& plate, const std::string& state, long steps) {
  Restore(plate, state);
  const auto start = Clock::now();
  for (long k = 0; k < steps; ++k) plate.Step();
  return static_cast<double>(steps) / Since(start);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 1.0;
  int rounds = 6;
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) seconds = std::atof(argv[++i]);
    else if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
    else sizes.push_back(std::atoi(argv[i]));
  }
  if (sizes.empty()) sizes = {100, 1000, 20000};
  const int threads = mp::DefaultThreads();
  std::printf("threads %d, %d cores; median of %d rounds of the same steps (about %.1f s)\n", threads,
              mp::test::CompetingLoad::Cores(), rounds, seconds);
  std::printf("%8s %6s %8s %14s %14s %10s\n", "agents", "load", "steps", "default/s", "one/s", "ratio");
  const std::string state =
      (std::filesystem::temp_directory_path() / ("busy_bench-" + std::to_string(getpid()) + ".state")).string();
  for (const int size : sizes) {
    const auto plate = Population(size);
    mp::Reason why;
    if (!mp::SaveState(*plate, state, why)) Fail(state, why.English());
    for (const bool busy : {false, true}) {
      std::optional<mp::test::CompetingLoad> load;
      if (busy) load.emplace(mp::test::CompetingLoad::Cores());
      mp::UseDefaultThreads();
      const long steps = StepsFor(*plate, state, seconds);
      std::vector<double> many, one;
      // The two take turns at going first, so that a change in the machine
      // favours neither.
      for (int r = 0; r < rounds; ++r)
        for (const bool shared : {r % 2 == 0, r % 2 != 0}) {
          if (shared) mp::UseDefaultThreads();
          else mp::UseOneThread();
          (shared ? many : one).push_back(StepsPerSecond(*plate, state, steps));
        }
      mp::UseDefaultThreads();
      const double m = Median(many), o = Median(one);
      std::printf("%8d %6s %8ld %14.1f %14.1f %10.2f\n", size, busy ? "busy" : "idle", steps, m, o, m / o);
      std::fflush(stdout);
    }
  }
  std::filesystem::remove(state);
  return 0;
}
