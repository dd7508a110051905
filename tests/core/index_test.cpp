// The spatial index must leave exactly what the all-pairs scan leaves.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <sstream>

#include <unistd.h>

#include "model/errors.h"
#include "plate/plate.h"
#include "plate/state_file.h"
#include "script/parse.h"
#include "script/scenario_run.h"
#include "script/trace_lines.h"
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

// Thousands of agents take the parallel scans and bond in parts of the list
// side by side (as many as the threads, so that odd counts cut it unevenly),
// and tens of thousands of bond lines are drawn in row bands and through the
// back-to-front painter: state and image must not change.
TEST(BandedIndex, LargePopulationMatchesTheReferenceInStateAndImage) {
  std::string scenario;
  for (int k = 0; k < 30; ++k) scenario += "create-pts\n";
  scenario += "mouse 5000 -5000\nclick\nstep 4\ndelete\nstep 2\ndist-gelb 90\ncells off\nstep 2\ndump\nstats\n";
  constexpr std::int64_t kDense = 20000;
  const std::string indexed = test::TraceOf(scenario, false, true, kDense);
  EXPECT_EQ(indexed, test::TraceOf(scenario, true, true));
  for (const int threads : {1, 3, 7}) {
    test::ThreadCount use(threads);
    EXPECT_EQ(test::TraceOf(scenario, false, true, kDense), indexed) << "threads " << threads;
  }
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
  EXPECT_GT(std::stoll(painted.substr(bonds + 6)), Plate().backToFrontFrom);  // the painter was used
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

namespace mp {
namespace {

// The state file's bytes, which hold the frame and the image.
std::string SavedBytes(Plate& plate, const std::string& name) {
  const std::string path = ::testing::TempDir() + std::to_string(::getpid()) + "_" + name;
  mp::Reason why;
  if (!SaveState(plate, path, why)) return "cannot save: " + why.English();
  return test::ReadFile(path);
}

// Steps that paint only when a picture is read give, wherever one is read
// (at random points, by a command that draws on the image, by a save), the
// pictures of the reference, which paints every step in list order; so do
// the frame and the state; one thread or two.
TEST(PaintOnDemand, PicturesReadAtRandomPointsAreThoseOfPaintingEveryStep) {
  std::mt19937 gen(20261217);
  std::vector<std::string> scenarios;
  for (int round = 0; round < 8; ++round) scenarios.push_back(RandomScenario(gen));
  std::string crowd;
  for (int k = 0; k < 25; ++k) crowd += "create-pts\n";
  scenarios.push_back(crowd + "step 5\nmouse 300 200\nclick\nstep 3\ndelete\nstep 4\n");
  for (const int threads : {1, 2}) {
    test::ThreadCount use(threads);
    for (const std::string& scenario : scenarios) {
      const ParseResult parsed = ParseScenario(scenario);
      ASSERT_TRUE(parsed.ok());
      Plate reference, fast;
      reference.UseReference(true);
      fast.paintEveryStep = false;
      for (Plate* p : {&reference, &fast}) p->Start();
      int reads = 0;
      for (const Command& c : parsed.commands) {
        std::ostringstream out[2];
        mp::Reason problem;
        RunScenario({c}, reference, out[0], problem);
        RunScenario({c}, fast, out[1], problem);
        ASSERT_EQ(out[1].str(), out[0].str()) << "line " << c.line;
        if (gen() % 3 == 0) {
          ++reads;
          ASSERT_EQ(test::HashOf(fast.Image()), test::HashOf(reference.Image())) << "line " << c.line << ":\n" << scenario;
        }
      }
      EXPECT_GT(reads, 0);
      EXPECT_EQ(SavedBytes(fast, "fast.state"), SavedBytes(reference, "reference.state")) << scenario;
    }
  }
}

// A step that fails on a link beyond the list (made here by hand, as no
// command can make one) keeps the last presented picture visible; the frame
// holds the failed step's cells and the lines before the failing one; the
// steps after go on as when every step paints.
TEST(PaintOnDemand, AFailedStepKeepsTheLastPresentedPicture) {
  Plate every, onDemand;
  onDemand.paintEveryStep = false;
  for (Plate* p : {&every, &onDemand}) {
    p->Start();
    for (int k = 0; k < 3; ++k) p->CreatePoints();
    for (int k = 0; k < 6; ++k) p->Step();
  }
  for (int k = 0; k < 2; ++k) {
    std::string errors[2];
    Plate* plates[2] = {&every, &onDemand};
    for (int i = 0; i < 2; ++i) {
      // An agent off the grid, which no gate checks, keeps a link beyond the list.
      plates[i]->PaintPending();  // before the state is changed by hand
      Agent& a = *plates[i]->EditAgents().Get(7);
      a.x = -100;
      a.links = {5, 400};
      try {
        plates[i]->Step();
      } catch (const PlateError& e) {
        errors[i] = e.what();
      }
    }
    EXPECT_EQ(errors[0], "Listenindex überschreitet das Maximum (400)");
    EXPECT_EQ(errors[1], errors[0]);
    EXPECT_EQ(onDemand.Stats().steps, every.Stats().steps);
  }
  EXPECT_EQ(test::HashOf(onDemand.Frame()), test::HashOf(every.Frame()));
  EXPECT_EQ(test::HashOf(onDemand.Image()), test::HashOf(every.Image()));
  for (Plate* p : {&every, &onDemand}) p->Agents().Get(7)->links = {5};
  for (int k = 0; k < 3; ++k)
    for (Plate* p : {&every, &onDemand}) p->Step();
  EXPECT_EQ(SavedBytes(onDemand, "on_demand.state"), SavedBytes(every, "every.state"));
}

}  // namespace
}  // namespace mp
