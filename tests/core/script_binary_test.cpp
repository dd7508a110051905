// The runner as a program: exit statuses, messages, and what it does with
// hostile input, a lost output, a full disk, signals and exhausted memory.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <sched.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "script/printable.h"
#include "test_support.h"

namespace mp {
namespace {

using test::Outcome;
using test::ReadFile;
using test::Slurp;
using test::StatusOf;

// A file of its own for each call: ctest runs these tests side by side.
std::string WriteInput(const std::string& input) {
  static int calls = 0;
  const std::string path = ::testing::TempDir() + "moveplate_input_" + std::to_string(::getpid()) + "_" +
                           std::to_string(++calls) + ".mps";
  std::ofstream(path, std::ios::binary) << input;
  return path;
}

// The runner with the given standard input (see test::RunScript).
Outcome RunScript(const std::string& args, const std::string& input = "", const std::string& before = "",
                  const std::string& after = "") {
  return test::RunScript(args, WriteInput(input), before, after);
}

TEST(ScriptBinary, ExitStatusesAndMessages) {
  const Outcome bad = RunScript("-", "create-pts\ndump\nfly\n");
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.out, "moveplate-script: line 3: unknown command 'fly'\n");  // nothing ran
  const struct {
    const char* args;
    const char* message;
  } unreadable[] = {
      {"/nonexistent/scenario.mps", "moveplate-script: /nonexistent/scenario.mps: No such file or directory\n"},
      {"/", "moveplate-script: /: Is a directory\n"},
      {"/dev/zero", "moveplate-script: /dev/zero: larger than 16 MiB, the most a scenario may hold\n"},
      {"", "moveplate-script: SCENARIO is required\nRun with --help for more information.\n"},
      {"--seed 4294967296 -", "moveplate-script: --seed: Value 4294967296 not in range 0 to 4294967295\n"
                              "Run with --help for more information.\n"},
  };
  for (const auto& c : unreadable) {
    const Outcome o = RunScript(c.args);
    EXPECT_EQ(o.status, 2) << c.args;
    EXPECT_EQ(o.out, c.message);
  }
  const Outcome ok = RunScript("--reference -", "create-blues\nstats\n");
  EXPECT_EQ(ok.status, 0);
  EXPECT_EQ(ok.out, "stats step=0 agents=50 red=0 blue=50 yellow=0 bonds=0\n");
  // --check reads and parses, and runs nothing (no trace, no picture written).
  const Outcome checked = RunScript("--check -", "create-pts\npng /nonexistent/dir/x.png\nstats\n");
  EXPECT_EQ(checked.status, 0);
  EXPECT_EQ(checked.out, "");
  EXPECT_EQ(RunScript("--check -", "create-pts\nfly\n").out, "moveplate-script: line 2: unknown command 'fly'\n");
}

// A word of ten million bytes comes back cut, control bytes escaped.
TEST(ScriptBinary, HugeHostileWordIsCutAndEscaped) {
  const Outcome o = RunScript("-", "\x1b[2J" + std::string(10'000'000, 'A') + "\n");
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.out, "moveplate-script: line 1: unknown command '\\x1b[2J" + std::string(76, 'A') + "…'\n");
}

TEST(ScriptBinary, LostTraceIsReported) {
  const struct {
    const char* redirect;
    const char* reason;
  } cases[] = {{"> /dev/full", "No space left on device"}, {">&-", "Bad file descriptor"}};
  for (const auto& c : cases) {
    const Outcome o = RunScript("-", "create-pts\nstats\n", "", c.redirect);
    EXPECT_EQ(o.status, 1) << c.redirect;
    EXPECT_EQ(o.out, std::string("moveplate-script: cannot write the trace: ") + c.reason + "\n");
  }
  // Nothing to write is no loss.
  EXPECT_EQ(RunScript("-", "create-pts\n", "", "> /dev/full").status, 0);
}

TEST(ScriptBinary, WritesThePlateImageAsPng) {
  const std::string path = ::testing::TempDir() + "moveplate_plate.png";
  std::remove(path.c_str());
  const Outcome ok = RunScript("-", "create-pts\nstep 2\npng " + path + "\n");
  EXPECT_EQ(ok.status, 0) << ok.out;
  const std::string png = ReadFile(path);
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x03\x09\0\0\x01\xc2", 8));  // 777 x 450
  const Outcome missing = RunScript("-", "stats\npng /nonexistent/dir/x.png\n");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "stats step=0 agents=0 red=0 blue=0 yellow=0 bonds=0\n"
                         "moveplate-script: line 2: cannot write '/nonexistent/dir/x.png': No such file or directory\n");
}

// A write cut short (here by a file-size limit) keeps the old picture whole
// and leaves no temporary file behind.
TEST(ScriptBinary, FailedPngWriteKeepsTheOldFile) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(::testing::TempDir()) / "moveplate_png_limit";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string path = (folder / "plate.png").string();
  std::ofstream(path) << "the good picture";
  const Outcome o = RunScript("-", "create-pts\nstep 3\npng " + path + "\n", "ulimit -f 4;");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "moveplate-script: line 3: cannot write '" + Printable(path) + "': File too large\n");
  EXPECT_EQ(ReadFile(path), "the good picture");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// The runner started on a scenario with its standard output on a pipe, so
// that a test can act while it runs; prepare runs in the child before exec.
struct Running {
  pid_t pid = -1;
  FILE* out = nullptr;
};
template <typename Prepare>
Running StartRunner(const std::string& input, Prepare prepare) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const std::string path = WriteInput(input);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    prepare();
    execl(MOVEPLATE_SCRIPT, MOVEPLATE_SCRIPT, path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  return {pid, fdopen(fds[0], "r")};
}

// What was printed before a signal is kept: the trace is flushed after each
// command, and the runner stops after the step under way.
TEST(ScriptBinary, StopsOnSignalsWithTheTraceKept) {
  for (const int signal : {SIGINT, SIGTERM}) {
    const Running r = StartRunner("create-pts\nstats\nstep 100000000\nstats\n", [] {});
    ASSERT_NE(r.out, nullptr);
    char line[256] = {};
    ASSERT_NE(fgets(line, sizeof line, r.out), nullptr);  // the first stats line, before the long step
    kill(r.pid, signal);
    const std::string rest = Slurp(r.out);
    fclose(r.out);
    int raw = 0;
    waitpid(r.pid, &raw, 0);
    EXPECT_EQ(StatusOf(raw), 128 + signal);
    EXPECT_EQ(std::string(line), "stats step=0 agents=100 red=24 blue=25 yellow=51 bonds=0\n");
    EXPECT_EQ(rest, "");  // stopped inside the step command, not after it
  }
}

// The CPUs this test may run on, as taskset names them.
std::vector<int> OwnCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> cpus;
  if (sched_getaffinity(0, sizeof set, &set) == 0)
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
  return cpus;
}

// The default is one thread per CPU the process may use (taskset), lowered to
// what starts: under a limit that leaves room for no helper's stack (200 MB
// stacks within 100 MB of addresses) the run goes on, on one thread, and says
// so once; a count asked for that cannot start is refused. The cap follows
// the usable CPUs too.
TEST(ScriptBinary, DefaultThreadsFitTheProcess) {
  const std::vector<int> cpus = OwnCpus();
  ASSERT_FALSE(cpus.empty());
  const std::string scenario = "create-pts\nstep 3\nstats\n";
  const std::string trace = "stats step=3 agents=100 red=24 blue=25 yellow=51 bonds=";
  const auto pinned = [](const std::string& list) { return "taskset -p -c " + list + " $$ > /dev/null; "; };
  const std::string one = pinned(std::to_string(cpus[0]));
  const Outcome lowered = RunScript("--threads 9 -", scenario, "unset OMP_NUM_THREADS; " + one);
  EXPECT_EQ(lowered.status, 0) << lowered.out;
  EXPECT_NE(lowered.out.find("moveplate-script: 9 threads lowered to 4, the most for 1 cores"), std::string::npos)
      << lowered.out;

  // AddressSanitizer reserves more address space than any limit allows: the
  // release build holds what follows.
  if (test::kAddressSanitizer) return;
  const std::string limit = "unset OMP_NUM_THREADS; export OMP_STACKSIZE=200M; ulimit -v 100000; ";
  if (cpus.size() >= 2) {
    const std::string two = pinned(std::to_string(cpus[0]) + "," + std::to_string(cpus[1]));
    const Outcome fallback = RunScript("-", scenario, limit + two);
    EXPECT_EQ(fallback.status, 0) << fallback.out;
    EXPECT_NE(fallback.out.find(trace), std::string::npos) << fallback.out;
    EXPECT_NE(fallback.out.find("moveplate-script: cannot start 2 threads (Resource temporarily unavailable): "
                                "running on 1\n"),
              std::string::npos)
        << fallback.out;
  }
  const Outcome all = RunScript("-", scenario, limit);  // every CPU this test has
  EXPECT_EQ(all.status, 0) << all.out;
  if (all.out.find("cannot start") != std::string::npos) {
    EXPECT_NE(all.out.find("): running on 1\n"), std::string::npos) << all.out;
  }
  EXPECT_NE(all.out.find(trace), std::string::npos) << all.out;

  const Outcome asked = RunScript("--threads 2 -", scenario, limit);
  EXPECT_EQ(asked.status, 1) << asked.out;
  EXPECT_EQ(asked.out, "moveplate-script: cannot start 2 threads: Resource temporarily unavailable\n");
}

// The runner starts where no desktop is: it links neither FFmpeg nor X11 nor
// Qt (the video plugin is loaded only by `video`), and a scenario runs under
// a 100 MB address limit.
TEST(ScriptBinary, LeanRunnerNeedsNoDesktopLibraries) {
  FILE* pipe = popen((std::string("readelf -d ") + MOVEPLATE_SCRIPT + " 2>&1").c_str(), "r");
  const std::string needed = test::Slurp(pipe);
  ASSERT_NE(test::StatusOf(pclose(pipe)), 127) << "readelf is not installed (Debian's binutils)";
  EXPECT_NE(needed.find("(NEEDED)"), std::string::npos) << needed;
  for (const char* library : {"libav", "libsw", "libX11", "libxcb", "libQt"})
    EXPECT_EQ(needed.find(library), std::string::npos) << library << " in\n" << needed;
  if (test::kAddressSanitizer) return;
  const Outcome o = RunScript("-", "create-pts\nstep 3\nstats\n", "ulimit -v 100000;");
  EXPECT_EQ(o.status, 0) << o.out;
  EXPECT_EQ(o.out.rfind("stats step=3 agents=100 ", 0), 0u) << o.out;
}

// Memory running out in a step is an error in the trace, a message naming
// what ran out, status 1; the trace so far is kept.
TEST(ScriptBinary, OutOfMemoryIsAnErrorNotACrash) {
  if (test::kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit allows";
  std::string input;
  for (int k = 0; k < 500; ++k) input += "create-pts\n";
  input += "stats\nstep 3\nstats\n";
  const Outcome o = RunScript("-", input, "ulimit -v 100000;");  // the runner itself needs a few MB of addresses
  EXPECT_EQ(o.status, 1) << o.out;
  EXPECT_EQ(o.out, "stats step=0 agents=50000 red=12000 blue=12500 yellow=25500 bonds=0\n"
                   "error: Zu wenig Arbeitsspeicher.\n"
                   "moveplate-script: line 502: memory ran out in 'step' with 50000 agents on the plate\n");
}

}  // namespace
}  // namespace mp
