/*
 * Checks the scenario language from text to trace. Scenario text goes through ParseScenario into a
 * list of commands, RunScenario applies them to a Plate, and the trace written on the way is
 * compared with fixed strings. TraceOf supplies that whole path in one call for the tests that
 * look only at the trace. Parsing is all or nothing, while a command that fails during a run
 * leaves an error line and the run continues. FormatCommand goes the other way, from command to
 * text, and must agree with the parser.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "plate/plate.h"
#include "script/commands.h"
#include "script/parse.h"
#include "script/scenario_run.h"
#include "script/trace_lines.h"
#include "test_support.h"

namespace mp {
namespace {

using test::ReadFile;

using test::TraceOf;

TEST(ParseScenario, AcceptsCommandsCommentsAndBlankLines) {
  const ParseResult r = ParseScenario(
      "# a comment\n\ncreate-pts\n  mouse -5 2147483647  # trailing\nstep\nstep 0\nstep 12\ncells off\n"
      "radius -2147483648\npng out.png\nstats\r\n");
  ASSERT_TRUE(r.ok()) << r.error;
  // Stops the test here on a wrong count, since the indexing below would otherwise read past the
  // end of the vector.
  ASSERT_EQ(r.commands.size(), 9u);
  EXPECT_EQ(r.commands[1].op, Op::Mouse);
  EXPECT_EQ(r.commands[1].x, -5);
  EXPECT_EQ(r.commands[1].y, INT32_MAX);
  EXPECT_EQ(r.commands[1].line, 4);
  EXPECT_EQ(r.commands[2].count, 1);
  EXPECT_EQ(r.commands[3].count, 0);
  EXPECT_EQ(r.commands[5].value, 0);
  EXPECT_EQ(r.commands[6].value, INT32_MIN);
  EXPECT_EQ(r.commands[7].file, "out.png");
}

// Each row of the settings table is a command of the language: its word
// parses to it, prints back, and a value beyond its range reaches the plate
// as the range's end; a row for every setting, found by word and Python name.
TEST(CommandTable, EverySettingIsACommandWithItsRange) {
  std::size_t settingRows = 0;
  for (const CommandInfo& c : Commands()) settingRows += c.setting.has_value();
  EXPECT_EQ(settingRows, Settings().size());
  for (const SettingInfo& s : Settings()) {
    SCOPED_TRACE(s.word);
    // Compares addresses, so both lookups must return the table's own entry and not a copy.
    EXPECT_EQ(FindSetting(s.word), &s);
    EXPECT_EQ(FindSettingByPython(s.python), &s);
    // One past the maximum must still fit in 32 bits, or the parser would refuse the line and the
    // clamping would go untested.
    const std::string line = std::string(s.word) + " " + std::to_string(s.start.max + 1);
    const ParseResult r = ParseScenario(line + "\n");
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(r.commands.size(), 1u);
    EXPECT_EQ(r.commands[0].op, Op::Set);
    EXPECT_EQ(r.commands[0].setting, s.id);
    // The command keeps the number as written; it is cut to the range only when the plate takes
    // it.
    EXPECT_EQ(FormatCommand(r.commands[0]), line);
    Plate plate(Plate::Headless);
    EXPECT_EQ(plate.Get(s.id).value, s.start.value);
    std::ostringstream trace;
    Reason problem;
    ASSERT_EQ(RunScenario(r.commands, plate, trace, problem), RunEnd::Finished);
    EXPECT_EQ(plate.Get(s.id).value, s.start.max);
    EXPECT_EQ(trace.str(), "");
  }
}

TEST(ParseScenario, RejectsMalformedLinesWithTheirNumber) {
  // The split literal before "31m" is needed: a hex escape takes every hex digit that follows, so
  // the 3 and 1 would otherwise join \x9b.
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
      {"Step", "line 1: unknown command 'Step'"},
      // Words are echoed safely: escapes and NULs shown as bytes, long words cut.
      {"\x1b]0;owned\x07\x1b[2J", "line 1: unknown command '\\x1b]0;owned\\x07\\x1b[2J'"},
      {"radius 4\xc2\x9b" "31m", "line 1: '4\\xc2\\x9b31m' is not a 32-bit integer"},
      {"Grüße", "line 1: unknown command 'Grüße'"}};
  for (const auto& c : cases) {
    const ParseResult r = ParseScenario(c.text);
    EXPECT_EQ(r.error.English(), c.error) << c.text;
    // One bad line discards the commands before it too, such as the valid step ahead of "mouse 1".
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
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(cells.rfind("cells 0 0 0 ", 0), 0u);
  // With single spaces, 79 of them separate 80 words: "cells", a leading number and 78 more.
  EXPECT_EQ(std::count(cells.begin(), cells.end(), ' '), 79);
  EXPECT_EQ(out.substr(out.size() - 4), "end\n");
  EXPECT_NE(out.find("\ncells 44 "), std::string::npos);
}

TEST(RunScenario, ErrorsAreTracedAndTheScriptGoesOn) {
  EXPECT_EQ(TraceOf("delete\nstats\n"),
            "error: Zu viele Einträge in der Liste (-100)\nstats step=0 agents=0 red=0 blue=0 yellow=0 bonds=0\n");
  // The five steps after pause don't advance the counter, so stats still reports step=3.
  const std::string out = TraceOf("create-pts\nstep 3\npause\nstep 5\nstats\ndump\n");
  EXPECT_NE(out.find("stats step=3 agents=100 red=24 blue=25 yellow=51 bonds="), std::string::npos);
  EXPECT_NE(out.find("paused=1"), std::string::npos);
  EXPECT_NE(out.find("window=red"), std::string::npos);
}

// Each example's trace is pinned, and the all-pairs reference gives the same.
TEST(Examples, TracesMatchTheirExpectedOutput) {
  for (const char* name : {"first_steps", "crowd", "commands"}) {
    const std::string base = std::string(MOVEPLATE_EXAMPLES) + "/" + name;
    const std::string text = ReadFile(base + ".mps");
    // An empty scenario could match an empty expected text and pass without testing anything.
    ASSERT_FALSE(text.empty()) << base;
    const std::string indexed = TraceOf(text);
    EXPECT_EQ(indexed, ReadFile(base + ".expected")) << name;
    EXPECT_EQ(indexed, TraceOf(text, true)) << name;
  }
}

// Every command goes to a line and back through the one table: what a
// session records is what the runner reads.
TEST(CommandTable, EveryCommandFormatsToTheLineThatParsesBackToIt) {
  // Each line must already be in the form FormatCommand prints. A bare "step" would fail here,
  // because it parses to a count of 1 and comes back as "step 1".
  const char* lines[] = {"create-pts", "create-blues", "create-yellows", "mouse -3 450", "click", "delete", "pause",
                         "attract-repel", "radius 2147483647", "min-dist -2147483648", "dist-gelb 30", "dist-blau 5",
                         "cells on", "cells off", "step 0", "step 12", "dump", "png a.png", "stats", "seed 4294967295",
                         "reset", "record s.csv", "record s.csv 3", "record off", "save x.mpstate", "load x.mpstate",
                         "video v.mp4 2", "video off", "clusters", "clusters c.csv"};
  for (const char* line : lines) {
    const ParseResult once = ParseScenario(line);
    ASSERT_TRUE(once.ok()) << line;
    ASSERT_EQ(once.commands.size(), 1u);
    EXPECT_EQ(FormatCommand(once.commands[0]), line);
  }
  // Commands made by a front end say what they are.
  EXPECT_EQ(FormatCommand(Command::Set(SettingId::BlueAttachDistance, 40)), "dist-blau 40");
  EXPECT_EQ(FormatCommand(Command::Steps(1)), "step 1");
  EXPECT_EQ(FormatCommand(Command::Cells(false)), "cells off");
  EXPECT_EQ(FormatCommand(Command::WithFile(Op::Load, "/a/b.mpstate")), "load /a/b.mpstate");
}

}  // namespace
}  // namespace mp
