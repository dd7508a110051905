#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include "plate.h"
#include "scenario.h"
#include "test_support.h"

namespace mp {
namespace {

using test::TraceOf;

TEST(ParseScenario, AcceptsCommandsCommentsAndBlankLines) {
  const ParseResult r = ParseScenario(
      "# a comment\n\ncreate-pts\n  mouse -5 2147483647  # trailing\nstep\nstep 0\nstep 12\ncells off\n"
      "radius -2147483648\npng out.png\nstats\r\n");
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_EQ(r.commands.size(), 9u);
  EXPECT_EQ(r.commands[1].op, Op::Mouse);
  EXPECT_EQ(r.commands[1].a, -5);
  EXPECT_EQ(r.commands[1].b, INT32_MAX);
  EXPECT_EQ(r.commands[1].line, 4);
  EXPECT_EQ(r.commands[2].a, 1);
  EXPECT_EQ(r.commands[3].a, 0);
  EXPECT_EQ(r.commands[5].a, 0);
  EXPECT_EQ(r.commands[6].a, INT32_MIN);
  EXPECT_EQ(r.commands[7].file, "out.png");
}

TEST(ParseScenario, RejectsMalformedLinesWithTheirNumber) {
  const struct { const char* text; const char* error; } cases[] = {
      {"jump", "line 1: unknown command 'jump'"},
      {"step\nmouse 1", "line 2: missing argument to 'mouse'"},
      {"dump now", "line 1: extra argument to 'dump'"},
      {"radius 1.5", "line 1: '1.5' is not a 32-bit integer"},
      {"radius 2147483648", "line 1: '2147483648' is not a 32-bit integer"},
      {"radius -2147483649", "line 1: '-2147483649' is not a 32-bit integer"},
      {"radius +4", "line 1: '+4' is not a 32-bit integer"},
      {"radius -", "line 1: '-' is not a 32-bit integer"},
      {"step -1", "line 1: 'step' takes a count of 0 or more"},
      {"cells maybe", "line 1: 'cells' takes 'on' or 'off'"},
      {"Step", "line 1: unknown command 'Step'"}};
  for (const auto& c : cases) {
    const ParseResult r = ParseScenario(c.text);
    EXPECT_EQ(r.error, c.error) << c.text;
    EXPECT_TRUE(r.commands.empty());
  }
}

TEST(RunScenario, DumpFormat) {
  const std::string out = TraceOf("mouse 4 -7\nclick\ndump\n");
  std::istringstream lines(out);
  std::string state, labels, agent;
  std::getline(lines, state);
  std::getline(lines, labels);
  std::getline(lines, agent);
  EXPECT_EQ(state, "state agents=1 rng=0 paused=0 force=1 mouse=4,-7 radius=0 min-dist=10 cells=on window=black");
  EXPECT_EQ(labels, "labels count=1 radius=0 min-dist=10 gelb=30 blau=30");
  EXPECT_EQ(agent, "agent 0 x=4 y=-7 vx=0 vy=0 kind=0 attach=80 bonds-left=5 bond-state=0 nearest=0 cur=0 color=FF0000 n=- l=-");
  std::string cells;
  std::getline(lines, cells);
  EXPECT_EQ(cells.rfind("cells 0 0 0 ", 0), 0u);
  EXPECT_EQ(std::count(cells.begin(), cells.end(), ' '), 79);
  EXPECT_EQ(out.substr(out.size() - 4), "end\n");
  EXPECT_NE(out.find("\ncells 44 "), std::string::npos);
}

TEST(RunScenario, ErrorsAreTracedAndTheScriptGoesOn) {
  EXPECT_EQ(TraceOf("delete\nstats\n"),
            "error: Zu viele Einträge in der Liste (-100)\nstats step=0 agents=0 red=0 blue=0 yellow=0 bonds=0\n");
  const std::string out = TraceOf("create-pts\nstep 3\npause\nstep 5\nstats\ndump\n");
  EXPECT_NE(out.find("stats step=3 agents=100 red=24 blue=25 yellow=51 bonds="), std::string::npos);
  EXPECT_NE(out.find("paused=1"), std::string::npos);
  EXPECT_NE(out.find("window=red"), std::string::npos);
}

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Each example's trace is pinned, and the all-pairs reference gives the same.
TEST(Examples, TracesMatchTheirExpectedOutput) {
  for (const char* name : {"first_steps", "crowd", "commands"}) {
    const std::string base = std::string(MOVEPLATE_EXAMPLES) + "/" + name;
    const std::string text = ReadFile(base + ".mps");
    ASSERT_FALSE(text.empty()) << base;
    const std::string indexed = TraceOf(text);
    EXPECT_EQ(indexed, ReadFile(base + ".expected")) << name;
    EXPECT_EQ(indexed, TraceOf(text, true)) << name;
  }
}

struct Outcome {
  int status;
  std::string out;
};

Outcome RunScript(const std::string& args, const std::string& input = "") {
  const std::string inputPath = ::testing::TempDir() + "moveplate_input.mps";
  std::ofstream(inputPath, std::ios::binary) << input;
  const std::string command = std::string(MOVEPLATE_SCRIPT) + " " + args + " < " + inputPath + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(ScriptBinary, ExitStatusesAndMessages) {
  const Outcome bad = RunScript("-", "create-pts\ndump\nfly\n");
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.out, "moveplate-script: line 3: unknown command 'fly'\n");  // nothing ran
  const Outcome missing = RunScript("/nonexistent/scenario.mps");
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, "moveplate-script: cannot read '/nonexistent/scenario.mps'\n");
  const Outcome dir = RunScript("/");
  EXPECT_EQ(dir.status, 2);
  EXPECT_EQ(RunScript("").status, 2);
  const Outcome ok = RunScript("--reference -", "create-blues\nstats\n");
  EXPECT_EQ(ok.status, 0);
  EXPECT_EQ(ok.out, "stats step=0 agents=50 red=0 blue=50 yellow=0 bonds=0\n");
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
  EXPECT_EQ(RunScript("-", "png /nonexistent/dir/x.png\n").status, 1);
}

}  // namespace
}  // namespace mp
