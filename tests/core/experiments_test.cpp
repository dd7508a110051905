// Seeds, reset, recorded series, saved states and sweeps.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "plate/plate.h"
#include "model/clusters.h"
#include "plate/series.h"
#include "plate/series_store.h"
#include "plate/state_file.h"
#include "script/parse.h"
#include "script/printable.h"
#include "script/scenario_run.h"
#include "script/trace_lines.h"
#include "test_support.h"

namespace mp {
namespace {

using test::ReadFile;
using test::TraceOf;

std::string Temp(const std::string& name) { return test::TempPath(name); }

// Keeps the lines that begin with the prefix, each with its line end. Searching backwards from
// position 0 can only match at the very start, so a prefix further along a line does not count.
std::string Lines(const std::string& text, const std::string& prefix) {
  std::istringstream in(text);
  std::string kept;
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) kept += line + "\n";
  return kept;
}

// The window's kept series writes the runner's rows; a larger interval keeps
// the rows the runner writes at that interval; a full store keeps no more
// until the interval thins it.
TEST(Record, KeptSeriesEqualsTheRunnersRecord) {
  const std::string path = Temp("moveplate_kept.csv"), every3 = Temp("moveplate_kept3.csv");
  const std::string setup = "seed 4\ncreate-pts\ncreate-yellows\nmouse 200 200\nradius 60\n";
  TraceOf(setup + "record " + path + "\nstep 12\n");
  TraceOf(setup + "record " + every3 + " 3\nstep 12\n");
  Plate plate;
  plate.Start();
  std::vector<Command> commands = ParseScenario(setup).commands;
  std::ostringstream trace;
  mp::Reason problem;
  RunScenario(commands, plate, trace, problem);
  SeriesStore kept, small(5);
  for (int k = 0; k < 12; ++k) {
    plate.IdleStep();
    const SeriesValues v = SeriesValuesOf(plate, SummariseClusters(plate.Agents()));
    if (kept.Due(v.step)) kept.Add(v);
    if (small.Due(v.step)) small.Add(v);
  }
  EXPECT_EQ(kept.Csv(), ReadFile(path));
  EXPECT_TRUE(small.Full());
  EXPECT_EQ(small.Values().back().step, 5);
  kept.SetEvery(3);
  EXPECT_EQ(kept.Csv(), ReadFile(every3));
  small.SetEvery(2);  // steps 2 and 4 stay
  EXPECT_EQ(small.Rows(), 2u);
  EXPECT_TRUE(small.Due(6));
  EXPECT_FALSE(small.Due(7));
}

// Each plate owns its generator: plates stepped side by side on threads of
// their own (each sharing its passes out as usual) give, byte for byte, the
// traces and images they give alone.
TEST(Plates, SideBySideEachGivesItsOwnTrace) {
  std::string crowd;
  // Twenty-five times 100 gives 2,500 agents.
  for (int k = 0; k < 25; ++k) crowd += "create-pts\n";  // large enough to share its passes
  const std::string scenarios[] = {
      crowd + "step 6\ndump\n",
      "seed 7\ncreate-pts\ncreate-blues\nmouse 300 200\nclick\nstep 40\ndelete\nstep 10\ndump\n",
      "seed 123\ncreate-pts\ncreate-yellows\nradius 90\nattract-repel\nstep 60\ndump\n",
  };
  std::vector<std::string> alone;
  // The results to compare with are made one after the other, before the first thread starts.
  for (const std::string& text : scenarios) alone.push_back(TraceOf(text, false, true));
  // The second round gives the threads another chance to interleave differently.
  for (int round = 0; round < 2; ++round) {
    // The vector has its full size before the threads start and is not resized after, so each
    // thread writes to an element of its own without a lock.
    std::vector<std::string> together(std::size(scenarios));
    std::vector<std::thread> threads;
    for (std::size_t k = 0; k < std::size(scenarios); ++k)
      threads.emplace_back([&, k] { together[k] = TraceOf(scenarios[k], false, true); });
    // All threads must have ended before their results are read.
    for (std::thread& t : threads) t.join();
    for (std::size_t k = 0; k < std::size(scenarios); ++k) EXPECT_EQ(together[k], alone[k]) << "scenario " << k;
  }
}

TEST(Seed, ZeroIsTheOriginalAndOthersDiffer) {
  const std::string scenario = "create-pts\nstep 5\ndump\n";
  // Seed 0 must equal giving no seed line at all, so scripts without one keep their traces.
  EXPECT_EQ(TraceOf("seed 0\n" + scenario), TraceOf(scenario));
  const std::string seven = TraceOf("seed 7\n" + scenario);
  // Both halves are needed: seed 7 has to change the trace, and has to give the same trace when
  // run again.
  EXPECT_NE(seven, TraceOf(scenario));
  EXPECT_EQ(seven, TraceOf("seed 7\n" + scenario));
  // A malformed seed is a malformed line: nothing runs.
  for (const char* bad : {"seed -1", "seed 4294967296", "seed x", "seed"})
    EXPECT_EQ(TraceOf(std::string(bad) + "\nstats\n").rfind("parse error: line 1: ", 0), 0u) << bad;
}

// Reset is the start-up state of the simulation with what the user set kept;
// the generator starts again at the seed.
TEST(Reset, StartsTheSimulationAgainAndKeepsTheSettings) {
  // Every setting here is given a value by command, and both scripts below begin with these lines,
  // so any setting lost by the reset shows in the dumps.
  const std::string settings = "seed 3\nradius 40\nmin-dist 20\ndist-gelb 50\ndist-blau 60\ncells off\nmouse 10 20\n"
                               "attract-repel\n";
  const std::string fresh = TraceOf(settings + "pause\ndump\ncreate-pts\nstep 2\ndump\n");
  // The second script does some work before it pauses and resets. Its first dump must equal that
  // of a plate that did none of this, and the second, after the same creation and steps, shows
  // that the generator went back to the seed too.
  const std::string again =
      TraceOf(settings + "create-pts\ncreate-blues\nstep 4\ndelete\npause\nreset\ndump\ncreate-pts\nstep 2\ndump\n");
  EXPECT_EQ(again, fresh);
  // Comparing the two traces would not notice a setting missing from both. This line checks the
  // values themselves, and that the count reads 0000 as before the first creation.
  EXPECT_NE(fresh.find("labels count=0000 radius=40 min-dist=20 gelb=50 blau=60"), std::string::npos);
}

// Starting afresh gives the state of a new plate, and the same steps after.
TEST(Reset, StartingAfreshIsANewPlate) {
  Plate used, fresh;
  used.Start();
  fresh.Start();
  const std::vector<Command> commands =
      ParseScenario("seed 3\nradius 40\nmin-dist 20\ndist-gelb 50\ndist-blau 60\ncells off\nmouse 10 20\n"
                    "attract-repel\ncreate-pts\nstep 5\npause\n")
          .commands;
  std::ostringstream trace;
  mp::Reason problem;
  RunScenario(commands, used, trace, problem);
  // This goes further than reset: seed, settings, pointer, force and pause were all changed above
  // and must be as on a new plate.
  used.StartAfresh();
  EXPECT_EQ(DumpState(used), DumpState(fresh));
  // Both plates are asked for their image before encoding, so the two states are compared after
  // the same calls.
  used.Image();
  fresh.Image();
  EXPECT_EQ(EncodeState(used), EncodeState(fresh));
  // Running both on finds differences that the dump does not print but that would affect later
  // steps.
  const std::vector<Command> more = ParseScenario("create-pts\nmouse 300 200\nradius 50\nstep 7\n").commands;
  RunScenario(more, used, trace, problem);
  RunScenario(more, fresh, trace, problem);
  EXPECT_EQ(DumpState(used), DumpState(fresh));
}

// Each recorded row holds the counters `stats` and `clusters` print at that step.
TEST(Record, RowsEqualTheStatsCounters) {
  const std::string path = Temp("moveplate_series.csv");
  const struct {
    const char* scenario;
    int every;
  } cases[] = {{"create-pts\n", 1},
               {"create-pts\ncreate-yellows\ncells off\n", 3},
               {"seed 9\ncreate-pts\nmouse 300 200\nradius 80\nattract-repel\n", 2},
               {"create-blues\ndelete\n", 1}};
  for (const auto& c : cases) {
    // The interval follows the path on the record line. Stats and clusters are printed after every
    // step all the same, and the steps that are not recorded are passed over when the expected
    // rows are built.
    std::string script = std::string(c.scenario) + "record " + path + " " + std::to_string(c.every) + "\n";
    for (int k = 0; k < 12; ++k) script += "step\nstats\nclusters\n";
    script += "record off\n";
    const std::string trace = TraceOf(script);
    std::istringstream rows(ReadFile(path));
    std::string row;
    std::getline(rows, row);
    EXPECT_EQ(row.rfind("step,seed,agents,red,blue,yellow,bonds,bonded_blue,bonded_yellow,", 0), 0u);
    std::string expected, got;
    std::istringstream stats(Lines(trace, "stats ")), clusters(Lines(trace, "clusters "));
    int k = 0;
    // The two streams advance together, one line of each for every step.
    for (std::string line, cline; std::getline(stats, line) && std::getline(clusters, cline);) {
      // With an interval of 3 this keeps the 3rd, 6th, 9th and 12th step, the ones that should
      // have a row.
      if (++k % c.every) continue;
      long long step, agents, red, blue, yellow, bonds, count, largest, clustered;
      std::sscanf(line.c_str(), "stats step=%lld agents=%lld red=%lld blue=%lld yellow=%lld bonds=%lld", &step, &agents,
                  &red, &blue, &yellow, &bonds);
      // The step on the clusters line is read and dropped, as the stats line already gives it.
      std::sscanf(cline.c_str(), "clusters step=%*d count=%lld largest=%lld clustered=%lld", &count, &largest, &clustered);
      expected += std::to_string(step) + "," + std::to_string(agents) + "," + std::to_string(red) + "," +
                  std::to_string(blue) + "," + std::to_string(yellow) + "," + std::to_string(bonds) + "," +
                  std::to_string(count) + "," + std::to_string(largest) + "," + std::to_string(clustered) + "\n";
    }
    while (std::getline(rows, row)) {
      std::vector<std::string> f;
      std::istringstream cells(row);
      for (std::string x; std::getline(cells, x, ',');) f.push_back(x);
      // The number of columns must be right before cells are picked by index. Cell 1, the seed, is
      // skipped because the stats line is not read for it; cells 16 to 18 are the three cluster
      // counts.
      ASSERT_EQ(f.size(), 19u) << row;
      // The last cell still carries the carriage return of the row's end, which the expected text
      // does not have.
      f[18].erase(f[18].find('\r'));
      got += f[0] + "," + f[2] + "," + f[3] + "," + f[4] + "," + f[5] + "," + f[6] + "," + f[16] + "," + f[17] + "," +
             f[18] + "\n";
    }
    EXPECT_EQ(got, expected) << c.scenario;
  }
}

TEST(Record, AFailedWriteStopsTheRunNamingTheFile) {
  EXPECT_EQ(TraceOf("record /nonexistent/dir/s.csv\nstats\n"),
            "failed: line 1: cannot write '/nonexistent/dir/s.csv': No such file or directory");
}

// A run saved after k steps and loaded by a new plate goes on as if unbroken.
TEST(SaveLoad, ContinuesExactly) {
  const std::string path = Temp("moveplate_state.mps-state");
  std::string crowd = "seed 4\n", blues = "dist-blau 5\n";
  // Fifty times 100 makes the 5,000 agents of the large case; thirty times 50 makes the 1,500 blue
  // ones of the runaway.
  for (int k = 0; k < 50; ++k) crowd += "create-pts\n";
  for (int k = 0; k < 30; ++k) blues += "create-blues\n";
  // Each case is cut in two where the state is saved. What follows the cut is chosen to need the
  // saved part: in the paused case, pause is a toggle, so a plate that forgot it was paused would
  // step and stand still at the wrong times.
  const struct {
    const char* name;
    std::string before;  // up to the save
    const char* after;   // from the load
  } cases[] = {
      {"empty plate", "", "step 3\n"},
      {"after a delete", "create-pts\ncreate-pts\nstep 4\ndelete\n", "step 3\n"},
      {"paused, a click drawn on the image", "create-pts\nstep 2\npause\nmouse 100 100\nclick\n", "step 2\npause\nstep 2\n"},
      {"cells off", "create-pts\ncells off\nstep 3\n", "step 3\ncells on\nstep 2\n"},
      {"5,000 agents", crowd + "step 2\n", "step 2\n"},
      {"agents far off the plate", "mouse 2147483000 -2147483000\nclick\nclick\nmouse 5000 -4096\nclick\ncreate-pts\nstep 3\n",
       "step 3\n"},
      // A red node amid 1,500 blue attachers: their kicks drive it past 2^63, so it stops.
      {"after a runaway", blues + "mouse 400 200\nclick\nradius 200\nattract-repel\nmin-dist 50\nstep 30\nradius 0\nstep 1\n",
       "step 5\n"},
  };
  for (const auto& c : cases) {
    const std::string& before = c.before;
    // Three runs per case: the unbroken one, one that ends in a save, and one that starts with the
    // load on a new plate. The commands before the cut print nothing, so the first and third
    // traces can be compared whole.
    const std::string whole = TraceOf(before + c.after + "dump\n", false, true);
    const std::string saved = TraceOf(before + "save " + path + "\n");
    ASSERT_EQ(saved, "") << c.name;
    const std::string resumed = TraceOf("load " + path + "\n" + c.after + "dump\n", false, true);
    EXPECT_EQ(resumed, whole) << c.name;
  }
}

TEST(SaveLoad, RefusesBadFilesAndChangesNothing) {
  const std::string good = Temp("moveplate_good.state"), bad = Temp("moveplate_bad.state");
  ASSERT_EQ(TraceOf("create-pts\nstep 2\nsave " + good + "\n"), "");
  const std::string bytes = ReadFile(good);
  std::string flipped = bytes, newer = bytes;
  flipped[bytes.size() / 2] = static_cast<char>(flipped[bytes.size() / 2] ^ 0x40);
  newer[16] = 9;  // the version
  const struct {
    std::string content;
    const char* why;
  } cases[] = {
      {"", "not a MovePlate state file"},
      {"\x89PNG\r\n\x1a\n and more bytes of a picture", "not a MovePlate state file"},
      {bytes.substr(0, 30), "truncated (the header is incomplete)"},
      {bytes.substr(0, bytes.size() - 100), "truncated"},
      {flipped, "damaged (the data does not match its checksum)"},
      {newer, "written by a newer MovePlate (format 9; this one reads up to 2)"},
      {bytes + "x", "damaged (data after the end)"},
  };
  for (const auto& c : cases) {
    std::ofstream(bad, std::ios::binary) << c.content;
    const std::string trace = TraceOf("create-blues\nload " + bad + "\nstats\n");
    EXPECT_EQ(trace.rfind("failed: line 2: cannot load '" + Printable(bad) + "': " + c.why, 0), 0u) << trace;
    Plate plate;
    plate.Start();
    plate.CreateBlues();
    mp::Reason why;
    EXPECT_FALSE(LoadState(plate, bad, why));
    EXPECT_EQ(plate.Agents().Count(), 50);  // nothing changed
  }
}

// A video of every other step decodes to as many pictures of the plate's
// size (padded to even sides for H.264).
TEST(Video, RecordsAPictureEveryKSteps) {
  const std::string path = Temp("moveplate_run.mp4");
  std::remove(path.c_str());
  EXPECT_EQ(TraceOf("create-pts\nvideo " + path + " 2\nstep 21\nvideo off\nstep 4\n"), "");
  FILE* probe = popen(("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                       "stream=width,height,nb_read_frames -of csv=p=0 " + path + " 2>&1").c_str(), "r");
  char line[256] = {};
  const bool read = fgets(line, sizeof line, probe) != nullptr;
  const int status = pclose(probe);
  ASSERT_NE(WEXITSTATUS(status), 127) << "ffprobe is not installed (Debian's ffmpeg; scripts/setup.sh installs it)";
  ASSERT_TRUE(read);
  EXPECT_EQ(std::string(line), "778,450,10\n");
  EXPECT_EQ(TraceOf("video /nonexistent/dir/v.mp4\n").rfind("failed: line 1: cannot write '/nonexistent/dir/v.mp4'", 0), 0u);
}

test::Outcome Script(const std::string& args) { return test::RunScript(args, "/dev/null"); }

// Each run's rows are what that run gives alone; the CSV is the same for
// any number of workers, and shards put together are the whole sweep.
TEST(Sweep, RowsMatchSingleRunsWhateverTheJobsAndShards) {
  const std::string scenario = Temp("moveplate_sweep.mps");
  std::ofstream(scenario) << "create-pts\ncreate-yellows\n";
  // The range 10:30:20 gives the two values 10 and 30. Six steps recorded every third give two
  // rows per run.
  const std::string sweep = "sweep --vary dist-gelb=10:30:20 --vary cells=on,off --seeds 5..7 --steps 6 --every 3 ";
  const std::string one = Temp("sweep1.csv"), two = Temp("sweep2.csv");
  ASSERT_EQ(Script(sweep + "--jobs 1 --csv " + one + " " + scenario).status, 0);
  ASSERT_EQ(Script(sweep + "--jobs 2 --csv " + two + " " + scenario).status, 0);
  const std::string whole = ReadFile(one);
  EXPECT_EQ(ReadFile(two), whole);
  std::string joined;
  for (int k = 1; k <= 4; ++k) {
    const std::string part = Temp("sweep_part" + std::to_string(k) + ".csv");
    ASSERT_EQ(Script(sweep + "--shard " + std::to_string(k) + "/4 --csv " + part + " " + scenario).status, 0);
    const std::string rows = ReadFile(part);
    // Each part has its own header, so it is kept from the first and cut from the other three.
    // Joined in order, they must equal the whole file byte for byte.
    joined += k == 1 ? rows : rows.substr(rows.find('\n') + 1);
  }
  EXPECT_EQ(joined, whole);
  // 2 values x 2 x 3 seeds = 12 runs of 2 rows; run 7 is dist-gelb 30, cells on, seed 6.
  std::istringstream rows(whole);
  std::string line, header;
  std::getline(rows, header);
  EXPECT_EQ(header.rfind("run,set_dist-gelb,set_cells,step,seed,", 0), 0u);
  std::string run7;
  int count = 0;
  while (std::getline(rows, line)) {
    ++count;
    // Runs are numbered from 0, with the seed changing fastest, then cells, then the distance: 1 x
    // 6 + 0 x 3 + 1 = 7. Cutting off the run number and the two setting columns leaves the columns
    // a single record writes.
    if (line.rfind("7,", 0) == 0) run7 += line.substr(std::string("7,30,on,").size()) + "\n";
  }
  EXPECT_EQ(count, 24);
  const std::string alone = Temp("sweep_alone.csv");
  // The single run sets the seed and the varied values first and then gives the scenario's own
  // lines.
  TraceOf("seed 6\ndist-gelb 30\ncells on\ncreate-pts\ncreate-yellows\nrecord " + alone + " 3\nstep 6\nrecord off\n");
  const std::string aloneRows = ReadFile(alone);
  std::string expected = aloneRows.substr(aloneRows.find('\n') + 1);
  // Carriage returns are taken out on both sides, so just the contents of the rows are compared.
  expected.erase(std::remove(expected.begin(), expected.end(), '\r'), expected.end());
  run7.erase(std::remove(run7.begin(), run7.end(), '\r'), run7.end());
  EXPECT_EQ(run7, expected);
}

// Ctrl-C stops the workers; the CSV keeps the runs that finished, whole.
TEST(Sweep, InterruptedKeepsWholeRunsOnly) {
  const std::string scenario = Temp("moveplate_sweep_long.mps"), out = Temp("sweep_stopped.csv");
  std::ofstream(scenario) << "create-pts\ncreate-pts\ncreate-pts\ncreate-pts\ncreate-pts\n";
  std::remove(out.c_str());
  // The program is started directly and not through a shell, so the process id is its own and the
  // interrupt reaches it and no one in between.
  const pid_t pid = fork();
  if (pid == 0) {
    execl(MOVEPLATE_SCRIPT, MOVEPLATE_SCRIPT, "sweep", "--seeds", "1..200", "--steps", "2000", "--every", "500", "--jobs",
          "2", "--csv", out.c_str(), scenario.c_str(), static_cast<char*>(nullptr));
    // Reached only if the program could not be started. The child must leave at once, without
    // running the test program's own exit handlers or going on with the tests.
    _exit(127);
  }
  // Gives the sweep time to start and write its header before the interrupt comes.
  usleep(1500 * 1000);
  kill(pid, SIGINT);
  int raw = 0;
  waitpid(pid, &raw, 0);
  // The program has to end by its own exit and not be killed by the signal. Its status of 130 is
  // 128 plus 2, the number of the interrupt.
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 130);
  std::istringstream rows(ReadFile(out));
  std::string line;
  ASSERT_TRUE(std::getline(rows, line));  // the header
  // Counts the rows of each run by the number before the first comma.
  std::map<int, int> perRun;
  while (std::getline(rows, line)) ++perRun[std::stoi(line.substr(0, line.find(',')))];
  EXPECT_LT(perRun.size(), 200u);  // far more work than 1.5 s can do on any machine
  // Runs 0..K-1, each whole: no holes.
  int expected = 0;
  // The map goes through the runs in ascending order whatever order their rows had, so a counter
  // from 0 is enough to find a missing one. Each run has 4 rows: 2,000 steps recorded every 500.
  for (const auto& [run, count] : perRun) {
    EXPECT_EQ(run, expected++);
    EXPECT_EQ(count, 4) << "run " << run;
  }
}

// A sweep killed outright (SIGKILL, a preempted job) leaves OUT.partial with
// the runs it finished; the same command run again takes them up and gives
// the CSV an uninterrupted sweep gives, byte for byte. A partial file of
// another sweep is refused and kept.
TEST(Sweep, AKilledSweepIsTakenUpWhereItStopped) {
  const std::string scenario = Temp("sweep_resumed.mps"), out = Temp("sweep_resumed.csv"),
                    whole = Temp("sweep_whole.csv"), partial = out + ".partial";
  std::ofstream(scenario) << "create-pts\ncreate-pts\n";
  const auto lines = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };
  std::remove(out.c_str());
  std::remove(partial.c_str());
  // Killed while it runs: a sweep no machine finishes before a few runs are in.
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();  // the runner and its workers, killed together
    execl("/bin/sh", "sh", "-c", ("exec " + std::string(MOVEPLATE_SCRIPT) + " sweep --seeds 1..1000000 --steps 200 " +
                                  "--every 50 --jobs 2 --csv " + out + " " + scenario + " 2> /dev/null").c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  for (int k = 0; k < 30000 && lines(ReadFile(partial)) < 30; ++k) usleep(2 * 1000);
  kill(-pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  std::istringstream killed(ReadFile(partial));
  std::string line;
  ASSERT_TRUE(std::getline(killed, line));  // the header, then runs 0, 1, ... in order
  int rows = 0, expected = 0;
  while (std::getline(killed, line) && !line.empty() && line.back() == '\r') {  // whole lines only
    const int run = std::stoi(line.substr(0, line.find(',')));
    if (run != expected) {
      EXPECT_EQ(run, ++expected);
    }
    ++rows;
  }
  EXPECT_GE(rows, 29);
  EXPECT_FALSE(std::ifstream(out).good());  // OUT comes whole or not at all
  std::remove(partial.c_str());

  // Taken up: a partial file cut inside a run, as a kill leaves it.
  const std::string options = "sweep --vary radius=0,50 --seeds 1..20 --steps 200 --every 50 --jobs 2 ";
  ASSERT_EQ(Script(options + "--csv " + whole + " " + scenario).status, 0);
  const std::string all = ReadFile(whole);
  const std::string left = all.substr(0, all.size() * 2 / 5 + 7);
  std::ofstream(partial, std::ios::binary) << left;
  const test::Outcome again = Script(options + "--csv " + out + " " + scenario);
  EXPECT_EQ(again.status, 0) << again.out;
  EXPECT_EQ(again.out.rfind("moveplate-script: taking up ", 0), 0u) << again.out;
  EXPECT_FALSE(std::ifstream(partial).good());
  EXPECT_EQ(ReadFile(out), all);

  // Another sweep's partial file (its rows every 50 steps, not 100): refused, kept, nothing run.
  std::ofstream(partial, std::ios::binary) << left;
  const test::Outcome other =
      Script("sweep --vary radius=0,50 --seeds 1..20 --steps 200 --every 100 --csv " + out + " " + scenario);
  EXPECT_EQ(other.status, 2);
  EXPECT_NE(other.out.find("holds another sweep's runs"), std::string::npos) << other.out;
  EXPECT_EQ(ReadFile(partial), left);
  std::ofstream(partial) << "not a sweep's file\n";
  EXPECT_EQ(Script(options + "--csv " + out + " " + scenario).status, 2);
  std::remove(partial.c_str());
}

// A run that fails alone fails the sweep: status 1, the first run named
// with its settings and reason, the CSV the runs before it (none here, as
// every run fails), with one worker or two.
TEST(Sweep, AFailedRunStopsTheSweepWithItsReason) {
  const std::string good = Temp("sweep_good.state"), damaged = Temp("sweep_damaged.state");
  const std::string scenario = Temp("sweep_fails.mps"), out = Temp("sweep_failed.csv");
  ASSERT_EQ(TraceOf("create-pts\nsave " + good + "\n"), "");
  std::ofstream(damaged) << ReadFile(good).substr(0, 100);
  const std::string missing = Temp("missing.state"), picture = Temp("no/such/folder.png");
  const struct {
    std::string line, reason;
  } cases[] = {
      {"load " + missing, "cannot load '" + Printable(missing) + "': No such file or directory"},
      {"load " + damaged, "cannot load '" + Printable(damaged) + "': truncated"},
      {"png " + picture, "cannot write '" + Printable(picture) + "': No such file or directory"},
  };
  for (const auto& c : cases) {
    for (const std::string jobs : {"1", "2"}) {
      std::ofstream(scenario) << "create-pts\n" << c.line << "\n";
      std::remove(out.c_str());
      const test::Outcome o =
          Script("sweep --vary radius=0,100 --seeds 1..6 --steps 4 --jobs " + jobs + " --csv " + out + " " + scenario);
      EXPECT_EQ(o.status, 1) << c.line;
      EXPECT_EQ(o.out.rfind("moveplate-script: sweep run 0 (radius=0, seed 1): line 2: " + c.reason, 0), 0u) << o.out;
      EXPECT_EQ(ReadFile(out), "run,set_radius," + SeriesHeader()) << c.line;
    }
  }
  // More workers than runs or cores are lowered, and said so.
  std::ofstream(scenario) << "create-pts\n";
  const test::Outcome many = Script("sweep --seeds 1..3 --steps 1 --jobs 64 --csv " + out + " " + scenario);
  EXPECT_EQ(many.status, 0);
  EXPECT_NE(many.out.find("moveplate-script: --jobs 64 lowered to "), std::string::npos) << many.out;
}

TEST(Sweep, MalformedOptionsAreRefused) {
  const std::string scenario = Temp("moveplate_sweep.mps");
  std::ofstream(scenario) << "create-pts\n";
  // The cases cover an unknown name, a range running backwards, a value outside the setting's
  // limits or of the wrong kind, an empty list, a name given twice, and a shard number above the
  // number of shards.
  const struct {
    const char* args;
    const char* message;
  } cases[] = {
      {"--vary speed=1,2", "--vary takes NAME=VALUES with NAME one of radius, min-dist, dist-gelb, dist-blau, cells"},
      {"--vary radius=1:0:1", "--vary radius=FROM:TO:STEP takes whole numbers"},
      {"--vary cells=on,maybe", "--vary cells has a value the runner does not take: 'maybe'"},
      {"--seeds 5..2", "--seeds takes A..B"},
      {"--shard 3/2", "--shard takes K/M"},
      {"--vary radius=99999", "--vary radius takes values from 0 to 200, not '99999'"},
      {"--vary min-dist=0,10", "--vary min-dist takes values from 1 to 50, not '0'"},
      {"--vary radius=", "--vary radius has no values: 'radius='"},
      {"--vary radius=1 --vary dist-blau=5 --vary radius=2", "--vary radius is given twice"},
  };
  for (const auto& c : cases) {
    const test::Outcome o = Script("sweep --steps 1 --csv " + Temp("x.csv") + " " + c.args + " " + scenario);
    // Status 2 stands for options that were refused, as against 1 for a sweep whose run failed.
    // The message may appear anywhere in the output.
    EXPECT_EQ(o.status, 2) << c.args;
    EXPECT_NE(o.out.find(c.message), std::string::npos) << o.out;
  }
  // Help and version are answered without a scenario file.
  const test::Outcome help = Script("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("sweep"), std::string::npos);
  EXPECT_EQ(Script("--version").out.rfind("moveplate-script ", 0), 0u);
}

}  // namespace
}  // namespace mp
