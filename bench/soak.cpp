// Soak run: many steps at about 2,000 agents with creates, deletes, mouse
// force, field switching and clicks interleaved. Reports the step rate and the
// memory at the start and the end; fails if memory grows or any error but the
// delete count error comes up.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "model/errors.h"
#include "plate/plate.h"

namespace {

// The second number in statm counts resident pages, taken here as 4096 bytes each: 25600 pages
// give 100 MB. An unreadable file gives 0.
double ResidentMegabytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * 4096.0 / (1024.0 * 1024.0);
}

// Linux reports ru_maxrss in kilobytes, and as a high-water mark it doesn't fall when memory is
// released.
double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  long steps = 100000;
  int agents = 2000;
  // Options are read as name and value pairs; an unknown pair is skipped, and so is a last name
  // without a value.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--steps")) steps = std::atol(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--agents")) agents = std::atoi(argv[i + 1]);
  }
  mp::Plate plate;
  plate.Start();
  std::mt19937 choose(7);  // picks the commands; the plate keeps its own generator
  long errors = 0;
  // Runs one plate action. A PlateError whose text starts with the delete count message is counted
  // and the run goes on; any other PlateError ends the program with status 1.
  auto command = [&](auto&& f) {
    try {
      f();
    } catch (const mp::PlateError& e) {
      if (std::string(e.what()).rfind("Zu viele Einträge in der Liste (", 0) != 0) {
        std::printf("soak: unexpected error: %s\n", e.what());
        std::exit(1);
      }
      ++errors;
    }
  };
  while (plate.Agents().Count() < agents) command([&] { plate.CreatePoints(); });

  // A tenth of the run, but at least 1 so that the modulo below never divides by zero: 100000
  // steps give 10000, 5 steps give 1.
  const long window = std::max(1L, steps / 10);
  double startRss = 0, startRate = 0, endRate = 0;
  auto windowStart = std::chrono::steady_clock::now();
  for (long s = 1; s <= steps; ++s) {
    command([&] { plate.IdleStep(); });
    if (s % 50 == 0) {
      const int count = plate.Agents().Count();
      switch (choose() % 8) {
        // Creating below the target and deleting at or above it keeps the population near the
        // requested number through the whole run.
        case 0: command([&] { count < agents ? plate.CreatePoints() : plate.DeleteHundred(); }); break;
        case 1: command([&] { count < agents ? plate.CreateBlues() : plate.DeleteHundred(); }); break;
        case 2: command([&] { count < agents ? plate.CreateYellows() : plate.DeleteHundred(); }); break;
        case 3: command([&] { plate.ToggleForce(); }); break;
        case 4: plate.SetFieldOn(!plate.FieldOn()); break;
        case 5:
          command([&] {
            // x runs from -60 to 839 and y from -50 to 509, so negative positions come up too; the
            // radius runs from 0 to 119.
            plate.MoveMouse(static_cast<int>(choose() % 900) - 60, static_cast<int>(choose() % 560) - 50);
            plate.Set(mp::SettingId::MouseRadius, static_cast<int>(choose() % 120));
          });
          break;
        case 6: command([&] { plate.Click(); }); break;
        // Takes both 6 + 1 = 7 and nothing else, setting the attach distance to 5 to 100 and the
        // minimum distance to 1 to 50.
        default:
          command([&] { plate.Set(mp::SettingId::YellowAttachDistance, 5 + static_cast<int>(choose() % 96)); });
          command([&] { plate.Set(mp::SettingId::MinDistance, 1 + static_cast<int>(choose() % 50)); });
          break;
      }
    }
    if (s % window == 0) {
      const auto now = std::chrono::steady_clock::now();
      const double rate = static_cast<double>(window) / std::chrono::duration<double>(now - windowStart).count();
      windowStart = now;
      // Only the first window sets the baseline, while endRate is overwritten by each window and
      // so keeps the last full one.
      if (s == window) {
        startRss = ResidentMegabytes();  // after the first tenth, once buffers have their size
        startRate = rate;
      }
      endRate = rate;
    }
  }
  const double endRss = ResidentMegabytes();
  std::printf("soak: %ld steps at about %d agents, %ld delete count errors\n", steps, agents, errors);
  std::printf("soak: steps/s first tenth %.0f, last tenth %.0f\n", startRate, endRate);
  std::printf("soak: resident MB after first tenth %.1f, at end %.1f, peak %.1f\n", startRss, endRss, PeakMegabytes());
  // The allowance is 5 % plus 2 MB: from 100 MB at the start, the run fails above 107 MB.
  if (endRss > startRss * 1.05 + 2.0) {
    std::printf("soak: FAILED, memory grew\n");
    return 1;
  }
  std::printf("1 passed, 0 failed\n");
  return 0;
}
