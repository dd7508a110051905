// Reasons as values: the catalogue's two languages agree, and every reason
// the program gives renders in German with no English word left.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <regex>
#include <set>
#include <string>

#include "io/output_file.h"
#include "model/reason.h"
#include "plate/plate.h"
#include "plate/state_file.h"
#include "script/parse.h"
#include "script/scenario_run.h"
#include "script/sweep_plan.h"
#include "test_support.h"

namespace mp {
namespace {

std::set<std::string> Placeholders(const char* words) {
  std::set<std::string> found;
  const std::string text = words;
  // Collects each brace pair around a single character. A set ignores order and repetition, so the
  // two languages may place their arguments differently.
  for (std::size_t at = text.find('{'); at != std::string::npos; at = text.find('{', at + 1))
    if (at + 2 < text.size() && text[at + 2] == '}') found.insert(text.substr(at, 3));
  return found;
}

TEST(Reasons, EveryCodeHasBothWordsWithTheSameArguments) {
  // Starts at 1, leaving code 0 out of the catalogue check; Count_ is the end mark, not a reason.
  for (int k = 1; k < static_cast<int>(ReasonCode::Count_); ++k) {
    const auto code = static_cast<ReasonCode>(k);
    const char* english = ReasonWords(code, Language::English);
    const char* german = ReasonWords(code, Language::German);
    // Stops the test on a null pointer, which the std::string constructors below must not be
    // given.
    ASSERT_TRUE(english && german) << k;
    EXPECT_NE(std::string(english), "") << k;
    EXPECT_NE(std::string(german), "") << k;
    EXPECT_EQ(Placeholders(english), Placeholders(german)) << english << " | " << german;
  }
}

TEST(Reasons, RenderArgumentsAndInnerReasons) {
  // Each Within wraps the reason built so far, so the last one applied is the outermost and is
  // rendered first: line, then file, then the system's reason.
  const Reason why = Reason::FromErrno(ENOENT).Within(ReasonCode::CannotLoad, {"a b"}).Within(ReasonCode::AtLine, {"3"});
  EXPECT_EQ(why.English(), "line 3: cannot load 'a b': No such file or directory");
  EXPECT_EQ(why.German(), "Zeile 3: kann nicht laden: 'a b': Datei oder Verzeichnis nicht gefunden");
  // An errno without German words still says something German.
  EXPECT_EQ(Reason::FromErrno(ECHILD).German(), "Systemfehler " + std::to_string(ECHILD));
}

// The reasons the tests provoke, from the real code paths.
std::vector<Reason> Provoked(const std::string& dir) {
  std::vector<Reason> out;
  // Expects the given bytes to be refused by a fresh plate and keeps the reason. The unnamed
  // stream closes at the end of its statement, so the file is complete before LoadState reads it.
  const auto load = [&](const std::string& bytes) {
    const std::string path = dir + "/state";
    std::ofstream(path, std::ios::binary) << bytes;
    Plate plate(Plate::Headless);
    Reason why;
    EXPECT_FALSE(LoadState(plate, path, why));
    out.push_back(why);
  };
  Plate plate(Plate::Headless);
  plate.CreatePoints();
  // One valid state is the base for the damaged ones: cut early, cut near the end, one byte too
  // long, or one byte changed.
  const std::vector<std::uint8_t> good = EncodeState(plate);
  const std::string bytes(good.begin(), good.end());
  load("junk");
  load(bytes.substr(0, 30));
  load(bytes.substr(0, bytes.size() - 10));
  load(bytes + "x");
  std::string flipped = bytes;
  // XOR with a non-zero value is sure to change the byte, while the file keeps its length.
  flipped[flipped.size() - 20] ^= 0x55;
  load(flipped);
  std::string newer = bytes;
  newer[16] = 9;
  load(newer);
  // Each text is parsed on its own, so one error cannot hide the next. That a reason came back at
  // all is checked by the test that walks the list.
  for (const char* text : {"jump", "mouse 1", "dump now", "radius 1.5", "step -1", "cells maybe", "seed x",
                           "record f 0", "video off now"})
    out.push_back(ParseScenario(text).error);
  Reason why;
  EXPECT_FALSE(WriteOutputFile(dir + "/none/x", "a", 1, &why));
  out.push_back(why.Within(ReasonCode::CannotWrite, {"x"}));
  // Here the target is the folder itself, not a file in a missing folder as above, which gives a
  // different reason.
  EXPECT_FALSE(WriteOutputFile(dir, "a", 1, &why));
  out.push_back(why);
  std::ostringstream trace;
  EXPECT_NE(RunScenario(ParseScenario("load " + dir + "/none\n").commands, plate, trace, why), RunEnd::Finished);
  out.push_back(why);
  Varied varied;
  for (const char* text : {"speed=1", "radius=5:1:1", "radius=", "radius=x", "radius=900", "cells=maybe"}) {
    EXPECT_FALSE(ParseVaried(text, varied, why));
    out.push_back(why);
  }
  SweepPlan plan;
  plan.steps = -1;
  EXPECT_FALSE(CheckSweepPlan(plan, why));
  // The reason of the failed check passes through SweepRunReason, so the words that function
  // returns are examined too.
  out.push_back(SweepRunReason(plan, 0, why));
  return out;
}

// The reason's own words only: arguments (file names, command words) go,
// the system's reasons stay.
Reason WordsOnly(Reason why) {
  // Arguments are emptied, not removed, so each placeholder still has one to take. File names such
  // as the test's own "reasons/state" would otherwise count as English words.
  if (why.code != ReasonCode::System)
    for (std::string& a : why.args) a.clear();
  // Reasons nest, so the inner ones are treated the same way to any depth. The parameter is a
  // copy, and the caller's reason keeps its arguments.
  for (Reason& inner : why.inner) inner = WordsOnly(inner);
  return why;
}

TEST(Reasons, WhatTheProgramSaysRendersInGermanWithNoEnglishWordLeft) {
  // Every English word of the catalogue's templates but names German keeps
  // (the program's, its options' and its commands' words).
  std::set<std::string> english;
  // Matches runs of three or more ASCII letters, case-sensitively. An umlaut ends a run, so "für"
  // gives no word at all and "Ungültige" gives "Ung" and "ltige".
  const std::regex word(R"([A-Za-z]{3,})");
  for (int k = 1; k < static_cast<int>(ReasonCode::Count_); ++k) {
    const std::string e = ReasonWords(static_cast<ReasonCode>(k), Language::English);
    for (auto it = std::sregex_iterator(e.begin(), e.end(), word); it != std::sregex_iterator(); ++it) english.insert(it->str());
  }
  // A catalogue word that is spelt alike in German has to be listed here, or a correct German text
  // containing it fails the test.
  for (const char* name : {"FFmpeg", "FIFO", "MiB", "MovePlate", "NAME", "blau", "cells", "dist", "every", "gelb", "min",
                           "off", "radius", "seed", "seeds", "shard", "step", "steps", "vary"})
    english.erase(name);
  const std::string dir = test::TempPath("reasons");
  // Must come before Provoked, which writes its state files into this folder without creating it.
  std::filesystem::create_directories(dir);
  for (const Reason& why : Provoked(dir)) {
    EXPECT_FALSE(why.Empty()) << why.English();
    // The arguments are cleared first and the German is rendered afterwards, so only the
    // catalogue's and the system's words are searched.
    const std::string text = WordsOnly(why).German();
    for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it)
      EXPECT_EQ(english.count(it->str()), 0u) << "'" << it->str() << "' in: " << text;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace mp
