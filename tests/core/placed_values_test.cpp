// A sweep's varied value placed in its scenario ('dist-gelb $'), and what a
// sweep finds before any run: a paused start, a varied setting that changes
// nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "script/parse.h"
#include "script/scenario_run.h"
#include "script/sweep_plan.h"
#include "test_support.h"

namespace mp {
namespace {

// Builds a plan that varies one setting under a single seed, 3, so a run's number is also the
// index of its value: with {30, 70}, run 0 takes 30 and run 1 takes 70.
SweepPlan PlanVarying(const std::string& word, std::vector<std::int32_t> values, std::int64_t steps = 30) {
  SweepPlan plan;
  Varied v;
  // The result is dereferenced at once, so word must name a setting that a sweep can vary.
  v.variable = *VariableNamed(word);
  v.values = std::move(values);
  plan.varied.push_back(v);
  plan.firstSeed = plan.lastSeed = 3;
  plan.steps = steps;
  Reason why;
  EXPECT_TRUE(CheckSweepPlan(plan, why)) << why.English();
  return plan;
}

// Parses with '$' allowed, as a sweep does. The check is an EXPECT because gtest's ASSERT macros
// return without a value and so cannot stand in a function that returns one.
std::vector<Command> SweepScenario(const std::string& text) {
  const ParseResult parsed = ParseScenario(text, Placeholders::Allowed);
  EXPECT_TRUE(parsed.ok()) << parsed.error.English();
  return parsed.commands;
}

TEST(PlacedValues, ParseOnlyInASweepAndSayThemselvesBack) {
  const ParseResult alone = ParseScenario("create-pts\ndist-gelb $\n");
  ASSERT_FALSE(alone.ok());
  EXPECT_EQ(alone.error.English(), "line 2: 'dist-gelb $' takes the value a sweep varies: outside a sweep give the "
                                   "value itself");
  for (const char* line : {"radius $", "min-dist $", "dist-gelb $", "dist-blau $", "cells $"}) {
    const std::vector<Command> c = SweepScenario(std::string(line) + "\n");
    // Must hold before c[0] is read below.
    ASSERT_EQ(c.size(), 1u);
    EXPECT_TRUE(c[0].placed);
    EXPECT_EQ(FormatCommand(c[0]), line);
  }
  // Even in a sweep '$' stands only for the whole value of a setting that can be varied: not for a
  // count, a coordinate or a seed, and not with a further word after it.
  for (const char* line : {"step $", "mouse $ 3", "seed $", "dist-gelb $ 4"})
    EXPECT_FALSE(ParseScenario(std::string(line) + "\n", Placeholders::Allowed).ok()) << line;
}

// The value goes where it is placed, and reaches the agents there even where
// the setting already had it; without a '$' the run is as it always was.
TEST(PlacedValues, ReachTheAgentsThatExistThen) {
  const SweepPlan plan = PlanVarying("dist-gelb", {30, 70});
  // Create Pts gives its agents distances of its own, whatever the setting says. In run 1 the
  // setting is already 70 when the placed 70 comes, so the yellow agents get it only if the
  // command acts on an unchanged setting too.
  const std::vector<Command> placed = SweepScenario("dist-gelb 70\ncreate-pts\ndist-gelb $\n");
  for (std::int64_t run = 0; run < 2; ++run) {
    const std::vector<Command> commands = RunCommands(plan, run, placed);
    ASSERT_EQ(commands.size(), 4u);  // the seed, then the scenario: nothing set before it
    Plate plate(Plate::Headless);
    std::ostringstream trace;
    Reason why;
    ASSERT_EQ(RunScenario(commands, plate, trace, why), RunEnd::Finished) << why.English();
    for (int i = 0; i < plate.Agents().Count(); ++i) {
      const Agent& a = *plate.Agents().Get(i);
      if (a.kind == AgentKind::Yellow) {
        ASSERT_EQ(a.attachDistance, run == 0 ? 30 : 70) << "run " << run;
      }
    }
  }
  // Without a '$' the value is set between the seed and the scenario, which makes three commands
  // with the setting at index 1.
  const std::vector<Command> before = RunCommands(plan, 1, SweepScenario("create-pts\n"));
  ASSERT_EQ(before.size(), 3u);
  EXPECT_EQ(FormatCommand(before[1]), "dist-gelb 70");

  std::string rows[2];
  Reason why;
  for (std::int64_t run = 0; run < 2; ++run) ASSERT_TRUE(SweepRunRows(plan, run, placed, rows[run], why));
  // Run 1's text starts '1,70,'. The search from index 2 finds the comma after the value, so the
  // leading run number and value, which differ anyway, are left out of the comparison.
  EXPECT_NE(rows[0].substr(rows[0].find(',', 2)), rows[1].substr(rows[1].find(',', 2)));

  Reason refused;
  EXPECT_FALSE(CheckSweepScenario(plan, SweepScenario("create-pts\nradius $\n"), refused));
  EXPECT_EQ(refused.English(), "line 2: 'radius $' places a value the sweep does not vary (vary radius too, or give "
                               "the value itself)");
}

TEST(PlacedValues, TheProbeRefusesAPausedStartAndNamesWhatChangesNothing) {
  // A second 'pause' lifts the first, which is why the last case starts unpaused and has no
  // finding.
  struct Case {
    const char* word;
    const char* scenario;
    const char* finding;  // the reason's start, or "" for none
  } cases[] = {
      {"dist-gelb", "create-pts\ncreate-pts\n", "varying dist-gelb changes nothing on the plate in the first 20 "
                                                "recorded steps: Create Pts gives its agents 80 / 30"},
      {"dist-gelb", "create-pts\ncreate-pts\ndist-gelb $\n", ""},
      {"dist-gelb", "create-yellows\ncreate-pts\n", ""},  // Create Yellows takes the setting
      {"dist-blau", "create-yellows\n", "varying dist-blau changes nothing on the plate in the first 20 recorded "
                                        "steps: place 'dist-blau $' in the scenario"},  // no blue agent
      {"radius", "create-pts\nmouse 300 200\n", ""},
      {"dist-gelb", "create-pts\npause\n", "the plate is paused when the recorded steps begin"},
      {"dist-gelb", "create-pts\npause\nstep 3\npause\ndist-gelb $\n", ""},
  };
  for (const Case& c : cases) {
    std::vector<Reason> warnings;
    Reason why;
    const bool ok = ProbeSweep(PlanVarying(c.word, {10, 90}), SweepScenario(c.scenario), warnings, why);
    // A refusal comes back in why and a warning in the list. Joined into one string, both can be
    // compared with the same expected start.
    std::string found = ok ? "" : why.English();
    for (const Reason& w : warnings) found += w.English();
    EXPECT_EQ(found.rfind(c.finding, 0), 0u) << c.scenario << "-> " << found;
    // Every string starts with "", so the prefix check above proves nothing for these cases and
    // silence is checked separately.
    if (!*c.finding) {
      EXPECT_EQ(found, "") << c.scenario;
    }
    // Only the paused start makes the probe fail; a setting that changes nothing is a warning, and
    // the probe still succeeds.
    EXPECT_EQ(ok, std::string(c.finding).find("paused") == std::string::npos) << c.scenario;
  }
}

// The runner: a paused start refused with status 2 and nothing written, a
// varied setting that changes nothing named once on standard error.
TEST(PlacedValues, TheRunnerRefusesAndWarnsBeforeAnyRun) {
  const std::string scenario = test::TempPath("placed.mps"), out = test::TempPath("placed.csv");
  const auto sweep = [&](const std::string& text) {
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // runner reads it.
    std::ofstream(scenario) << text;
    // A CSV left by an earlier call would make the check that nothing was written meaningless.
    std::remove(out.c_str());
    return test::RunScript("sweep --vary dist-gelb=10,50 --seeds 1..2 --steps 100 --every 50 --csv " + out + " " +
                               scenario,
                           "/dev/null");
  };
  const test::Outcome paused = sweep("create-pts\npause\n");
  EXPECT_EQ(paused.status, 2);
  EXPECT_EQ(paused.out.rfind("moveplate-script: the plate is paused when the recorded steps begin", 0), 0u)
      << paused.out;
  EXPECT_FALSE(std::ifstream(out).good());
  const test::Outcome warned = sweep("create-pts\n");
  EXPECT_EQ(warned.status, 0) << warned.out;
  // Two values and two seeds make four runs, yet the whole output is this one warning: comparing
  // for equality shows that it is not repeated per run.
  EXPECT_EQ(warned.out, "moveplate-script: warning: varying dist-gelb changes nothing on the plate in the first 20 "
                        "recorded steps: Create Pts gives its agents 80 / 30 whatever the scroll bars show, so "
                        "place 'dist-gelb $' after the creations\n");
  const test::Outcome placed = sweep("create-pts\ndist-gelb $\n");
  EXPECT_EQ(placed.status, 0);
  EXPECT_EQ(placed.out, "");
  // The scenario file still holds the '$' line from the sweep just above, and is now run on its
  // own.
  const test::Outcome alone = test::RunScript(scenario, "/dev/null");
  EXPECT_EQ(alone.status, 2);
  EXPECT_EQ(alone.out, "moveplate-script: line 2: 'dist-gelb $' takes the value a sweep varies: outside a sweep give "
                       "the value itself\n");
}

}  // namespace
}  // namespace mp
