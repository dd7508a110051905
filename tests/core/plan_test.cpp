// Experiment plans: the file the window, the runner and Python share.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "script/experiment_plan.h"
#include "script/printable.h"
#include "test_support.h"

namespace mp {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;

test::Outcome Script(const std::string& args) { return test::RunScript(args, "/dev/null"); }

std::string Folder(const std::string& name) {
  const std::string folder = test::TempPath(name);
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// The options' plan, written by --save-plan and run by --plan, gives the
// options' CSV; so does a plan with a start state and its scenario inline,
// moved to another folder with its files.
TEST(Plan, RunsToTheOptionsCsvAndMovesWithItsFiles) {
  const std::string dir = Folder("plan_runs");
  std::ofstream(dir + "/s.mps") << "create-pts\nstep 3\n";
  const std::string options = "sweep --vary dist-gelb=10:30:10 --vary cells=on,off --seeds 9,2,5 --steps 6 --every 3 ";
  ASSERT_EQ(Script(options + "--csv " + dir + "/a.csv " + dir + "/s.mps").status, 0);
  ASSERT_EQ(Script(options + "--save-plan " + dir + "/p.mpplan " + dir + "/s.mps").status, 0);
  EXPECT_EQ(ReadFile(dir + "/p.mpplan"),
            "# MovePlate experiment: moveplate-script sweep --plan FILE --csv OUT.csv\nmoveplate-plan 1\n"
            "vary dist-gelb 10:30:10\nvary cells on,off\nseeds 9,2,5\nsteps 6\nevery 3\njobs 0\nscenario s.mps\n");
  ASSERT_EQ(Script("sweep --plan " + dir + "/p.mpplan --csv " + dir + "/b.csv").status, 0);
  EXPECT_EQ(ReadFile(dir + "/b.csv"), ReadFile(dir + "/a.csv"));
  // 3 x 2 x 3 seeds, 2 rows each; the seeds in the list's order.
  const std::string rows = ReadFile(dir + "/a.csv");
  EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 1 + 36);
  EXPECT_NE(rows.find("\n1,10,on,6,2,"), std::string::npos);

  // A start state: each run loads it, then takes its seed and settings.
  ASSERT_EQ(test::TraceOf("create-pts\nstep 5\nsave " + dir + "/start.mpstate\n"), "");
  std::ofstream(dir + "/q.mpplan") << "moveplate-plan 1\n# a comment\nstart start.mpstate\nvary radius 0,100\n"
                                      "seeds 1..2\nsteps 4\nevery 2\njobs 1\nscenario:\nstep 1\n";
  ASSERT_EQ(Script("sweep --plan " + dir + "/q.mpplan --csv " + dir + "/q.csv").status, 0);
  const std::string moved = Folder("plan_moved");
  for (const char* name : {"q.mpplan", "start.mpstate"}) fs::copy_file(dir + "/" + name, moved + "/" + name);
  fs::remove(dir + "/start.mpstate");
  ASSERT_EQ(Script("sweep --plan " + moved + "/q.mpplan --csv " + moved + "/q.csv").status, 0);
  EXPECT_EQ(ReadFile(moved + "/q.csv"), ReadFile(dir + "/q.csv"));
  // Run 3 is radius 100, seed 2, from step 5: one step, then rows at 8 and 10.
  const std::string alone = moved + "/alone.csv";
  test::TraceOf("load " + moved + "/start.mpstate\nseed 2\nradius 100\nstep 1\nrecord " + alone + " 2\nstep 4\n");
  const std::string aloneRows = ReadFile(alone), planRows = ReadFile(moved + "/q.csv");
  std::string run3;
  for (std::size_t at = planRows.find("\n3,100,"); at != std::string::npos; at = planRows.find("\n3,100,", at + 1))
    run3 += planRows.substr(at + 7, planRows.find('\n', at + 1) - at - 6);
  EXPECT_EQ(run3, aloneRows.substr(aloneRows.find('\n') + 1));
}

// The documentation's example plan, run as written: its rows differ across
// the values it varies (its scenario places them after the creations).
TEST(Plan, TheDocumentedExampleMeasuresWhatItVaries) {
  std::ifstream doc(std::string(MOVEPLATE_EXAMPLES) + "/../docs/plan.md");
  std::string line, plan;
  bool inExample = false;
  while (std::getline(doc, line)) {
    if (line == "## Example") inExample = true;
    else if (inExample && line.rfind("    ", 0) == 0) plan += line.substr(4) + "\n";
    else if (inExample && !plan.empty() && !line.empty()) break;
  }
  ASSERT_NE(plan.find("dist-gelb $"), std::string::npos) << plan;
  const std::string dir = Folder("plan_example");
  std::ofstream(dir + "/example.mpplan") << plan;
  const test::Outcome o = Script("sweep --plan " + dir + "/example.mpplan --csv " + dir + "/out.csv");
  ASSERT_EQ(o.status, 0) << o.out;
  EXPECT_EQ(o.out, "");  // no warning: every varied value acts
  // The largest cluster at the last step, summed over the runs of each attach distance.
  std::istringstream rows(ReadFile(dir + "/out.csv"));
  std::map<std::string, long> largest;
  std::getline(rows, line);
  for (std::string row; std::getline(rows, row);) {
    std::vector<std::string> cells;
    std::istringstream in(row);
    for (std::string c; std::getline(in, c, ',');) cells.push_back(c);
    if (cells.size() > 20 && cells[3] == "500") largest[cells[1]] += std::stol(cells[20]);
  }
  ASSERT_EQ(largest.size(), 5u);
  EXPECT_LT(largest["10"], largest["50"]);
  EXPECT_LT(largest["50"], largest["90"]);
  fs::remove_all(dir);
}

// What a sweep refuses before it writes anything, with status 2: an output
// that is one of its inputs (by any name), and more runs than a sweep may
// have (counted without wrapping: 2^64 runs once passed as none). The
// files it names stay as they were.
TEST(Plan, OutputsThatAreInputsAndRunsBeyondTheBoundAreRefused) {
  const std::string dir = Folder("plan_refused");
  std::ofstream(dir + "/my.mps") << "create-pts\n";
  std::ofstream(dir + "/keep.csv") << "the results of last week\n";
  fs::create_symlink(dir + "/my.mps", dir + "/link.csv");
  ASSERT_EQ(Script("sweep --seeds 1..2 --steps 3 --save-plan " + dir + "/p.mpplan " + dir + "/my.mps").status, 0);
  const std::string start = dir + "/s.mpstate";
  std::ofstream(dir + "/save.mps") << "create-pts\nsave " + start + "\n";
  ASSERT_EQ(Script(dir + "/save.mps").status, 0);
  std::ofstream(dir + "/started.mpplan") << "moveplate-plan 1\nstart s.mpstate\nsteps 1\nscenario:\n";
  const struct {
    std::string args, says;
  } cases[] = {
      {"--seeds 1..2 --steps 3 --csv " + dir + "/my.mps " + dir + "/my.mps", "--csv '" + Printable(dir + "/my.mps") +
                                                                              "' is the sweep's scenario"},
      {"--seeds 1..2 --steps 3 --csv " + dir + "/link.csv " + dir + "/my.mps",
       "--csv '" + Printable(dir + "/link.csv") + "' is the sweep's scenario"},
      {"--plan " + dir + "/p.mpplan --csv " + dir + "/p.mpplan", "--csv '" + Printable(dir + "/p.mpplan") +
                                                                 "' is the sweep's plan"},
      {"--plan " + dir + "/started.mpplan --csv " + start, "--csv '" + Printable(start) + "' is the plan's start state"},
      {"--seeds 1..2 --steps 3 --save-plan " + dir + "/my.mps " + dir + "/my.mps",
       "--save-plan '" + Printable(dir + "/my.mps") + "' is the sweep's scenario"},
      {"--seeds 0..4294967295 --vary dist-gelb=5:100:1 --vary dist-blau=5:100:1 --steps 1 --csv " + dir + "/keep.csv " +
           dir + "/my.mps",
       "the sweep would make 4294967296 seeds x 96 dist-gelb x 96 dist-blau runs, more than the 1000000000000"},
      {"--seeds 0..4294967295 --vary radius=0:200:1 --vary cells=on,off --steps 1 --csv " + dir + "/keep.csv " + dir +
           "/my.mps",
       "the sweep would make 4294967296 seeds x 201 radius x 2 cells runs"},
  };
  const std::string scenario = ReadFile(dir + "/my.mps"), kept = ReadFile(dir + "/keep.csv"),
                    plan = ReadFile(dir + "/p.mpplan"), state = ReadFile(start);
  for (const auto& c : cases) {
    const test::Outcome o = Script("sweep " + c.args);
    EXPECT_EQ(o.status, 2) << c.args << "\n" << o.out;
    EXPECT_EQ(o.out.rfind("moveplate-script: " + c.says, 0), 0u) << o.out;
  }
  EXPECT_EQ(ReadFile(dir + "/my.mps"), scenario);
  EXPECT_EQ(ReadFile(dir + "/keep.csv"), kept);
  EXPECT_EQ(ReadFile(dir + "/p.mpplan"), plan);
  EXPECT_EQ(ReadFile(start), state);
  fs::remove_all(dir);
}

TEST(Plan, TextRoundTrips) {
  ExperimentPlan plan;
  Reason why;
  const std::string text = "moveplate-plan 1\nstart /data/start.mpstate\nvary radius 5,7,20\nvary min-dist 10:40:10\n"
                           "vary cells off\nseeds 4..9\nsteps 100\nevery 10\njobs 3\nscenario:\ncreate-pts\n\nstep 2\n";
  ASSERT_TRUE(ParsePlan(text, "/elsewhere", plan, why)) << why.English();
  EXPECT_EQ(plan.sweep.Runs(), 3 * 4 * 1 * 6);
  EXPECT_EQ(plan.startState, "/data/start.mpstate");
  EXPECT_EQ(plan.scenarioText, "create-pts\n\nstep 2\n");
  EXPECT_EQ(PlanText(plan, "/data/p.mpplan"),
            "# MovePlate experiment: moveplate-script sweep --plan FILE --csv OUT.csv\n" +
                text.substr(0, text.find("start")) + "start start.mpstate\n" + text.substr(text.find("vary")));
  ExperimentPlan again;
  ASSERT_TRUE(ParsePlan(PlanText(plan, "/data/p.mpplan"), "/data", again, why));
  EXPECT_EQ(PlanText(again, "/data/p.mpplan"), PlanText(plan, "/data/p.mpplan"));

  // Found by plan_fuzz: a plan read, written and read again is the same
  // plan, also when its scenario's last line has no line break or a name
  // is written unplainly.
  ExperimentPlan first, second;
  ASSERT_TRUE(ParsePlan("moveplate-plan 1\nsteps 1\nscenario /a/./b/../s.mps\nstart /x//y.mpstate\n", "/f", first, why));
  EXPECT_EQ(first.scenarioFile, "/a/s.mps");
  EXPECT_EQ(first.startState, "/x/y.mpstate");
  ASSERT_TRUE(ParsePlan("moveplate-plan 1\nsteps 1\nscenario:\nstep 3", "/f", first, why));
  ASSERT_TRUE(ParsePlan(PlanText(first, "/f/p.mpplan"), "/f", second, why));
  EXPECT_EQ(first.scenarioText, second.scenarioText);
  ASSERT_TRUE(ParsePlan("moveplate-plan 1\nsteps 1\nstart ./\r s\nscenario:\n", "/f", first, why));
  ASSERT_TRUE(ParsePlan(PlanText(first, "/f/p.mpplan"), "/f", second, why));
  EXPECT_EQ(second.startState, "/f/\r s");
  const char nul[] = "moveplate-plan 1\nsteps 1\nstart a\0b\nscenario:\n";
  EXPECT_FALSE(ParsePlan(std::string(nul, sizeof nul - 1), "/f", first, why));
  EXPECT_EQ(why.English(), "line 3: the path holds a NUL byte");
}

// A malformed plan is refused before any run, naming its line.
TEST(Plan, MalformedPlansAreRefused) {
  const std::string dir = Folder("plan_bad");
  const struct {
    std::string text, message;
  } cases[] = {
      {"moveplate-plan 2\n", "not a MovePlate plan (its first line is 'moveplate-plan 1')"},
      {"", "not a MovePlate plan"},
      {"moveplate-plan 1\nsteps 3\n", "the plan names no scenario"},
      {"moveplate-plan 1\nscenario:\n", "the plan has no 'steps' line"},
      {"moveplate-plan 1\nsteps 3\nsteps 4\nscenario:\n", "line 3: 'steps' stands twice in the plan"},
      {"moveplate-plan 1\nsteps -1\nscenario:\n", "line 2: --steps takes a count of 0 or more"},
      {"moveplate-plan 1\nvary radius 300\nsteps 3\nscenario:\n", "line 2: --vary radius takes values from 0 to 200"},
      {"moveplate-plan 1\nvary radius 1\nvary radius 2\nsteps 3\nscenario:\n", "line 3: --vary radius is given twice"},
      {"moveplate-plan 1\nseeds 3..1\nsteps 1\nscenario:\n", "line 2: --seeds takes A..B"},
      {"moveplate-plan 1\nseeds 1,x\nsteps 1\nscenario:\n", "line 2: --seeds takes A..B"},
      {"moveplate-plan 1\njobs many\nsteps 1\nscenario:\n", "line 2: jobs takes a count of 0"},
      {"moveplate-plan 1\nspeed 3\n", "line 2: a plan does not take 'speed 3'"},
      {"moveplate-plan 1\nsteps 1\nscenario:\njump\n", "line 1: unknown command 'jump'"},
      {"moveplate-plan 1\nsteps 1\nscenario missing.mps\n", "cannot load '" + dir + "/missing.mps'"},
      {"moveplate-plan 1\nsteps 1\nstart none.mpstate\nscenario:\n", "cannot load '" + dir + "/none.mpstate'"},
      // A huge line is cut (it was said whole: 5 MB); a scenario file's own line names the file.
      {"moveplate-plan 1\nscenario" + std::string(5000000, 'x') + "\n",
       "line 2: a plan does not take 'scenario" + std::string(72, 'x') + "…'"},
      {"moveplate-plan 1\nsteps 1\nscenario other.mps\n",
       "cannot load '" + Printable(dir + "/other.mps") + "': line 1: unknown command 'root:x:0:0:root'"},
      {"moveplate-plan 1\nsteps 1\nscenario bad.mpplan\n",
       "cannot load '" + Printable(dir + "/bad.mpplan") + "': line 1: unknown command 'moveplate-plan'"},
  };
  std::ofstream(dir + "/other.mps") << "root:x:0:0:root\n";
  for (const auto& c : cases) {
    std::ofstream(dir + "/bad.mpplan") << c.text;
    const test::Outcome o = Script("sweep --plan " + dir + "/bad.mpplan --csv " + dir + "/x.csv");
    EXPECT_EQ(o.status, 2) << c.text;
    EXPECT_NE(o.out.find(c.message), std::string::npos) << c.text.substr(0, 200) << "\n" << o.out.substr(0, 400);
    EXPECT_LT(o.out.size(), 400u);
    EXPECT_FALSE(fs::exists(dir + "/x.csv"));
  }
  // A plan takes the place of the options it describes; without one they are needed.
  EXPECT_NE(Script("sweep --plan p --steps 3 --csv x.csv").out.find("--steps excludes --plan"), std::string::npos);
  EXPECT_NE(Script("sweep --csv x.csv").out.find("SCENARIO (or --plan) is required"), std::string::npos);
  EXPECT_NE(Script("sweep --steps 1 s.mps").out.find("--csv is required"), std::string::npos);
}

}  // namespace
}  // namespace mp

namespace mp {
namespace {

// --help lists the commands, the exit statuses, an example and the man page;
// a value outside its scroll bar's range is said once on standard error and
// never in the trace, and the plate still takes the range's end.
TEST(RunnerHelp, SaysCommandsStatusesAndClamping) {
  const std::string help = Script("--help").out;
  for (const char* part : {"Usage: moveplate-script [OPTIONS] SCENARIO", "moveplate-script sweep [OPTIONS]",
                           "  radius N (0..200;", "  record FILE [EVERY] | record off", "Exit status:", "  130, 143",
                           "Example:", "man moveplate-script"})
    EXPECT_NE(help.find(part), std::string::npos) << part;
  EXPECT_NE(Script("sweep --help").out.find("min-dist 1..50"), std::string::npos);
  const std::string scenario = test::TempPath("clamped.mps");
  std::ofstream(scenario) << "create-pts\nradius 1000\nmin-dist -3\nstats\ndump\n";
  const test::Outcome both = test::RunScript(scenario, "/dev/null");
  const test::Outcome trace = test::RunScript(scenario, "/dev/null", "", "2>/dev/null");
  EXPECT_EQ(both.status, 0);
  const std::string notice = "moveplate-script: line 2: radius 1000 is outside 0..200: the plate takes 200";
  EXPECT_NE(both.out.find(notice), std::string::npos) << both.out;
  EXPECT_EQ(both.out.find("is outside", both.out.find(notice) + notice.size()), std::string::npos) << "said once";
  EXPECT_EQ(trace.out.find("is outside"), std::string::npos);
  EXPECT_NE(trace.out.find("radius=200 "), std::string::npos) << trace.out;
}

}  // namespace
}  // namespace mp
