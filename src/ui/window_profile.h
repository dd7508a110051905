// Where the window's time goes, part by part (seconds of wall time summed
// since the last Reset), for bench/window_rate and anyone asking why the
// window runs slower than its plate: a profile like the step's own.
#pragma once

#include <chrono>
#include <cstdint>

struct WindowProfile {
  // Painting: the plate painting its picture on the window's thread;
  // Snapshot: taking what the picture thread paints from instead.
  enum Part { Step, Clusters, SeriesRow, Plot, Monitors, Painting, Snapshot, Presenting, Parts };
  double seconds[Parts] = {};
  static constexpr const char* kNames[Parts] = {"step",     "clusters", "series row", "plot",
                                                "monitors", "painting", "snapshot",   "presenting"};

  void Reset() { *this = {}; }
  // Runs work and adds its time to part.
  template <class Work>
  void Time(Part part, Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    seconds[part] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
};

// The program's one profile (a program shows one plate window).
WindowProfile& TheWindowProfile();
