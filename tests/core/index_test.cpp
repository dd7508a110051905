// The spatial index must leave exactly what the all-pairs scan leaves.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <sstream>

#include "plate/plate.h"
#include "scenario.h"
#include "competing_load.h"
#include "test_support.h"

namespace mp {
namespace {

// Random user sessions: crowds, clicks far off the plate and across the 32-bit
// wrap, deletes, scroll bars and the field switch.
std::string RandomScenario(std::mt19937& gen) {
  std::ostringstream s;
  auto pick = [&](int n) { return static_cast<int>(gen() % static_cast<unsigned>(n)); };
  const std::int32_t far[] = {INT32_MIN, INT32_MIN + 40, INT32_MAX, INT32_MAX - 30, -5000, 5000, 4095, -4095, 4096, -4097};
  for (int k = 0; k < 40; ++k) {
    switch (pick(12)) {
      case 0: s << "create-pts\n"; break;
      case 1: s << "create-blues\n"; break;
      case 2: s << "create-yellows\n"; break;
      case 3: {  // a crowded spot
        const int x = pick(777), y = pick(450);
        for (int i = pick(30); i >= 0; --i) s << "mouse " << x + pick(3) << ' ' << y + pick(3) << "\nclick\n";
        break;
      }
      case 4: {  // far away, sometimes in a pair that is near across the wrap
        const std::int32_t x = far[pick(10)], y = far[pick(10)];
        s << "mouse " << x << ' ' << y << "\nclick\nmouse " << static_cast<std::int32_t>(static_cast<std::uint32_t>(x) + 7u)
          << ' ' << y << "\nclick\n";
        break;
      }
      case 5: s << "delete\n"; break;
      case 6: s << "dist-gelb " << 5 + pick(96) << "\ndist-blau " << 5 + pick(96) << '\n'; break;
      case 7: s << "min-dist " << 1 + pick(50) << '\n'; break;
      case 8: s << (pick(2) ? "cells on\n" : "cells off\n"); break;
      case 9: s << "radius " << pick(201) << "\nmouse " << pick(777) << ' ' << pick(450) << "\nattract-repel\n"; break;
      default: s << "step " << 1 + pick(4) << '\n'; break;
    }
    if (k % 8 == 7) s << "dump\n";
  }
  s << "step 3\ndump\nstats\n";
  return s.str();
}

TEST(BandedIndex, RandomSessionsMatchTheAllPairsScan) {
  std::mt19937 gen(20261215);
  for (int round = 0; round < 25; ++round) {
    const std::string scenario = RandomScenario(gen);
    const std::string reference = test::TraceOf(scenario, true, true);
    ASSERT_EQ(test::TraceOf(scenario, false, true), reference) << "scenario:\n" << scenario;
    // Every web painted back to front as well.
    ASSERT_EQ(test::TraceOf(scenario, false, true, 0), reference) << "painter, scenario:\n" << scenario;
  }
}

// A creation draws only what it adds, yet the image and the colours after
// every command are what drawing every agent again gives (the reference
// does), with one thread or two, on an idle machine or a busy one.
TEST(BandedIndex, ImageAfterEveryCommandIsWhatDrawingAllGives) {
  std::mt19937 gen(20261216);
  std::vector<std::string> scenarios;
  for (int round = 0; round < 6; ++round) scenarios.push_back(RandomScenario(gen));
  // Crowds created after steps, so that a creation also redraws hundreds of
  // older discs whose colour the last step changed, side by side.
  std::string crowd;
  for (int k = 0; k < 12; ++k) crowd += "create-pts\n";
  crowd += "step 3\ncreate-blues\ncreate-pts\nmouse 300 200\nclick\nstep 1\ndelete\ncreate-yellows\nstep 2\n"
           "create-pts\ncreate-pts\n";
  scenarios.push_back(crowd);
  for (const bool busy : {false, true}) {
    std::optional<test::CompetingLoad> load;
    if (busy) load.emplace(test::CompetingLoad::Cores());
    for (const int threads : {1, 2}) {
      test::ThreadCount use(threads);
      for (const std::string& scenario : scenarios)
        ASSERT_EQ(test::TraceWithEveryImage(scenario, false), test::TraceWithEveryImage(scenario, true))
            << "threads " << threads << (busy ? ", busy" : ", idle") << ", scenario:\n" << scenario;
    }
  }
}

// Thousands of agents take the parallel scans, and tens of thousands of bond
// lines are drawn in row bands and through the back-to-front painter: state
// and image must not change.
TEST(BandedIndex, LargePopulationMatchesTheReferenceInStateAndImage) {
  std::string scenario;
  for (int k = 0; k < 30; ++k) scenario += "create-pts\n";
  scenario += "mouse 5000 -5000\nclick\nstep 4\ndelete\nstep 2\ndist-gelb 90\ncells off\nstep 2\ndump\nstats\n";
  constexpr std::int64_t kDense = 20000;
  const std::string indexed = test::TraceOf(scenario, false, true, kDense);
  EXPECT_EQ(indexed, test::TraceOf(scenario, true, true));
  EXPECT_EQ(test::TraceOf(scenario, false, true), indexed);  // in row bands
  const std::size_t bonds = indexed.find("bonds=");
  ASSERT_NE(bonds, std::string::npos);
  EXPECT_GT(std::stoll(indexed.substr(bonds + 6)), kDense);  // the painter was used
}

// A web dense enough that the painter's tiles nearly all finish, so that its
// last batches go by the boxes of the few unpainted pixels: the frames match
// drawing every line in list order.
TEST(BandedIndex, DenseWebPaintedBackToFrontMatchesListOrder) {
  std::string scenario;
  for (int k = 0; k < 200; ++k) scenario += "create-pts\n";
  scenario += "step 6\nstats\n";
  const std::string painted = test::TraceOf(scenario, false, true);
  EXPECT_EQ(painted, test::TraceOf(scenario, false, true, INT64_MAX));
  const std::size_t bonds = painted.find("bonds=");
  ASSERT_NE(bonds, std::string::npos);
  EXPECT_GT(std::stoll(painted.substr(bonds + 6)), Plate().BackToFrontFrom);  // the painter was used
}

// Switching the search mid-run keeps every agent's lists: those the index
// left to be filled later are filled before it goes.
TEST(BandedIndex, SwitchingTheSearchKeepsDeferredLists) {
  const auto run = [](bool switchOver) {
    Plate plate;
    plate.Start();
    for (int k = 0; k < 30; ++k) plate.CreatePoints();
    for (int k = 0; k < 3; ++k) plate.Step();
    if (switchOver) plate.UseReference(true);
    std::string trace = DumpState(plate);
    plate.Step();
    return trace + DumpState(plate);
  };
  EXPECT_EQ(run(true), run(false));
}

}  // namespace
}  // namespace mp
