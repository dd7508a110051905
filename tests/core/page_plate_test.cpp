// The plate as the page drives it: links decoded within the scenario bound,
// the runner's parser for every line, German reasons, file commands refused,
// replays in pieces (and cancelled) equal to the runner's run, and loaded
// names that a session can carry.
#include <gtest/gtest.h>
#include <zlib.h>

#include <sstream>
#include <string>
#include <vector>

#include "page_plate.h"
#include "plate/state_file.h"
#include "script/parse.h"
#include "script/scenario_link.h"
#include "script/scenario_run.h"
#include "script/script_input.h"

namespace mp {
namespace {

// Raw deflate and base64url as a browser's CompressionStream and btoa make them.
std::string BrowserLink(const std::string& text) {
  z_stream z{};
  deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string packed(deflateBound(&z, text.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(packed.data());
  z.avail_out = static_cast<uInt>(packed.size());
  deflate(&z, Z_FINISH);
  packed.resize(z.total_out);
  deflateEnd(&z);
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  unsigned bits = 0;
  int held = 0;
  for (unsigned char c : packed) {
    bits = (bits << 8) | c;
    for (held += 8; held >= 6; held -= 6) out += alphabet[(bits >> (held - 6)) & 63];
  }
  if (held) out += alphabet[(bits << (6 - held)) & 63];
  return out;
}

std::vector<std::uint8_t> StateAfter(const std::string& scenario) {
  Plate plate(Plate::Headless);
  std::ostringstream trace;
  Reason problem;
  EXPECT_EQ(RunScenario(ParseScenario(scenario).commands, plate, trace, problem), RunEnd::Finished);
  plate.Image();
  return EncodeState(plate);
}

std::vector<std::uint8_t> StateOf(PagePlate& page) {
  page.plate().Image();
  return EncodeState(page.plate());
}

void ReplayAll(PagePlate& page, std::int64_t piece) {
  int more = 1;
  while (more == 1) more = page.Advance(piece);
  ASSERT_EQ(more, 0) << page.Why();
}

const std::string kScenario =
    "seed 5\ncreate-pts\ncreate-yellows\ndist-gelb 40\nradius 90\nmouse 200 150\nstep 23\nclick\n"
    "attract-repel\nmouse 400 300\nstep 17\ncells off\nstep 4\npause\nstep 9\npause\nstep 0\nstep 6\n";

TEST(ScenarioLink, ReadsTheBrowsersLinksAndItsOwn) {
  for (const std::string& link : {BrowserLink(kScenario), ScenarioToLink(kScenario)}) {
    std::string text;
    Reason why;
    ASSERT_TRUE(ScenarioFromLink(link, text, why)) << why.English();
    EXPECT_EQ(text, kScenario);
  }
}

TEST(ScenarioLink, RefusesDamagedAndOversizedLinksInGerman) {
  const std::string big = BrowserLink(std::string(kMaxScenarioBytes + 1, '#'));
  const std::string paused = BrowserLink([] {
    std::string s;
    for (int k = 0; k < 3000000; ++k) s += "pause\n";
    return s;
  }());
  const std::string good = BrowserLink(kScenario);
  const struct {
    std::string link, german;
  } cases[] = {
      {"!!!***", "der Link ist beschädigt: er enthält kein Szenario"},
      {"A", "der Link ist beschädigt: er enthält kein Szenario"},
      {"", "der Link ist beschädigt: er enthält kein Szenario"},
      {good.substr(0, good.size() / 2), "der Link ist beschädigt: er enthält kein Szenario"},
      {"bm90IGRlZmxhdGU", "der Link ist beschädigt: er enthält kein Szenario"},  // "not deflate"
      {big, "größer als 16 MiB, mehr darf ein Szenario nicht sein"},
      {paused, "größer als 16 MiB, mehr darf ein Szenario nicht sein"},
      {std::string(30 << 20, 'A'), "größer als 16 MiB, mehr darf ein Szenario nicht sein"},
  };
  for (const auto& c : cases) {
    PagePlate page;
    EXPECT_EQ(page.BeginLink(c.link), -1) << c.link.substr(0, 40);
    EXPECT_EQ(page.Why(), c.german);
    EXPECT_FALSE(page.Replaying());
  }
  // A session file, as a link, within the runner's bound.
  PagePlate page;
  EXPECT_EQ(page.BeginReplay(std::string(kMaxScenarioBytes + 1, '#')), -1);
  EXPECT_EQ(page.Why(), "größer als 16 MiB, mehr darf ein Szenario nicht sein");
}

// Every line the page takes is the runner's: what the runner refuses, the
// page refuses (in German) and steps nothing.
TEST(PagePlate, SpeaksTheRunnersLanguageInGerman) {
  const struct {
    const char* line;
    const char* german;
  } cases[] = {
      {"step abc", "Zeile 1: 'abc' ist keine 32-Bit-Ganzzahl"},
      {"step 1e3", "Zeile 1: '1e3' ist keine 32-Bit-Ganzzahl"},
      {"step 0x10", "Zeile 1: '0x10' ist keine 32-Bit-Ganzzahl"},
      {"steps 10", "Zeile 1: unbekannter Befehl 'steps'"},
      {"stepx 7", "Zeile 1: unbekannter Befehl 'stepx'"},
      {"step -5", "Zeile 1: 'step' nimmt eine Anzahl ab 0"},
      {"sweep", "Zeile 1: unbekannter Befehl 'sweep'"},
      {"radius \xF0\x9F\x98\x80", "Zeile 1: '\xF0\x9F\x98\x80' ist keine 32-Bit-Ganzzahl"},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(ParseScenario(c.line).ok()) << c.line;
    PagePlate page;
    EXPECT_EQ(page.Command(c.line), -1);
    EXPECT_EQ(page.Why(), c.german) << c.line;
    EXPECT_EQ(page.BeginLink(ScenarioToLink(std::string("create-pts\n") + c.line + "\n")), -1);
    EXPECT_EQ(page.Why(), "Zeile 2: " + std::string(c.german + 9)) << c.line;
    EXPECT_EQ(page.plate().Stats().steps, 0);
    EXPECT_EQ(page.Session(), "");
  }
}

TEST(PagePlate, WritesNoFileAndALinkLoadsNoState) {
  const struct {
    const char* line;
    const char* german;
  } cases[] = {
      {"png ../../x.png", "Zeile 2: „png“ schreibt eine Datei, und das tut die Seite nicht"},
      {"save ../x.mpstate", "Zeile 2: „save“ schreibt eine Datei, und das tut die Seite nicht"},
      {"record r.csv 1", "Zeile 2: „record“ schreibt eine Datei, und das tut die Seite nicht"},
      {"video v.mp4", "Zeile 2: „video“ schreibt eine Datei, und das tut die Seite nicht"},
      {"clusters c.csv", "Zeile 2: „clusters“ schreibt eine Datei, und das tut die Seite nicht"},
      {"load\t/etc/passwd",
       "der Link lädt „/etc/passwd“, und ein Link kann keinen Zustand mitbringen: die Sitzung mit ihrem Zustand "
       "weitergeben"},
  };
  for (const auto& c : cases) {
    PagePlate page;
    EXPECT_EQ(page.BeginLink(ScenarioToLink(std::string("create-pts\n") + c.line + "\n")), -1);
    EXPECT_EQ(page.Why(), c.german);
    EXPECT_EQ(page.Command(c.line), -1);
    EXPECT_EQ(page.plate().Agents().Count(), 0);
  }
  // What only prints is the page's to replay.
  PagePlate page;
  ASSERT_EQ(page.BeginLink(ScenarioToLink("create-pts\nclusters\nstats\ndump\n")), 1) << page.Why();
  ReplayAll(page, 1000);
}

// A replay in pieces, cancelled or not, is the runner's run, and its session
// replays to the same plate.
TEST(PagePlate, ReplaysInPiecesAsTheRunnerRuns) {
  for (const std::int64_t piece : {1, 7, 200, 1000000}) {
    PagePlate page;
    ASSERT_EQ(page.Command("create-blues"), 1);  // gone when the replay begins
    ASSERT_EQ(page.BeginLink(ScenarioToLink(kScenario)), 1) << page.Why();
    EXPECT_EQ(page.ReplayTotal(), 23 + 17 + 4 + 9 + 6 + 12);  // a command counts one
    ReplayAll(page, piece);
    EXPECT_EQ(page.ReplayDone(), page.ReplayTotal());
    EXPECT_EQ(StateOf(page), StateAfter(kScenario)) << piece;
    EXPECT_EQ(StateAfter(page.Session()), StateAfter(kScenario)) << page.Session();
  }
  PagePlate page;
  ASSERT_EQ(page.BeginReplay(kScenario), 1);
  for (int k = 0; k < 5; ++k) ASSERT_EQ(page.Advance(6), 1);
  page.EndReplay();
  EXPECT_EQ(page.Advance(6), 0);
  ASSERT_EQ(page.Command("create-pts"), 1);  // held by the page until now: after the replayed steps
  for (int k = 0; k < 3; ++k) page.Step(false);
  const std::string session = page.Session();
  EXPECT_EQ(StateAfter(session), StateOf(page)) << session;
  EXPECT_NE(session.find("step 23\nclick\ncreate-pts\nstep 3\n"), std::string::npos) << session;
}

// An empty plate's steps replay as one step and the counter's move: the
// plate, its picture and the session are the runner's, in a few pieces.
TEST(PagePlate, EmptyStepsReplayAtOnceToTheRunnersPlate) {
  const struct {
    const char* scenario;
    int mostPieces;  // Advance(1000) calls until the end
  } cases[] = {
      {"step 20000\ncreate-pts\nstep 20\n", 3},
      {"create-pts\nstep 5\ndelete\nstep 15000\ncreate-blues\nstep 7\n", 3},  // emptied by a delete
      {"cells off\nstep 10000\ncreate-yellows\nstep 3\ncells on\n", 3},
      {"seed 9\nmouse 100 100\nclick\nstep 3\ndelete\nstep 2\n", 3},  // a refused delete: not empty
      {"pause\nstep 10000\npause\ncreate-pts\nstep 2\n", 11},          // paused: no steps, nothing skipped
  };
  for (const auto& c : cases) {
    PagePlate page;
    ASSERT_EQ(page.BeginReplay(c.scenario), 1) << page.Why();
    int pieces = 0, more = 1;
    while (more == 1) more = page.Advance(1000), ++pieces;
    ASSERT_EQ(more, 0) << c.scenario << page.Why();
    EXPECT_LE(pieces, c.mostPieces) << c.scenario;
    EXPECT_EQ(page.ReplayDone(), page.ReplayTotal()) << c.scenario;
    Plate runner(Plate::Headless);
    std::ostringstream trace;
    Reason problem;
    RunScenario(ParseScenario(c.scenario).commands, runner, trace, problem);
    runner.Image();
    EXPECT_EQ(StateOf(page), EncodeState(runner)) << c.scenario;
    const Bitmap &shown = page.plate().Image(), &expected = runner.Image();
    EXPECT_TRUE(std::equal(shown.Bits(), shown.Bits() + 777 * 450, expected.Bits())) << c.scenario;
    EXPECT_EQ(StateAfter(page.Session()), StateAfter(c.scenario)) << page.Session();
  }
}

// The plate as a link opens as it was, pixels and all; one too large for a
// link, a damaged link and a link of no plate are refused in German.
TEST(PagePlate, AStateLinkOpensThePlateAsItWas) {
  PagePlate page;
  for (const char* line : {"seed 4", "create-pts", "create-yellows", "radius 50", "mouse 300 200"})
    ASSERT_EQ(page.Command(line), 1);
  for (int k = 0; k < 40; ++k) page.Step(false);
  std::string fragment;
  ASSERT_EQ(page.StateLink(fragment), 1) << page.Why();
  EXPECT_LT(fragment.size(), PagePlate::kMostStateLink);
  EXPECT_EQ(fragment.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
            std::string::npos);
  PagePlate opened;
  ASSERT_EQ(opened.OpenStateLink(fragment), 1) << opened.Why();
  EXPECT_EQ(StateOf(opened), StateOf(page));
  const Bitmap &a = opened.plate().Image(), &b = page.plate().Image();
  EXPECT_TRUE(std::equal(a.Bits(), a.Bits() + 777 * 450, b.Bits()));
  // It goes on as the plate it came from would.
  for (int k = 0; k < 5; ++k) opened.Step(false), page.Step(false);
  EXPECT_EQ(StateOf(opened), StateOf(page));

  PagePlate crowded;
  for (int k = 0; k < 800; ++k) ASSERT_EQ(crowded.Command("create-pts"), 1);  // 80,000: 1.3 MB as a link
  EXPECT_EQ(crowded.StateLink(fragment), -1) << fragment.size();
  EXPECT_TRUE(fragment.empty());
  EXPECT_NE(crowded.Why().find("KiB, mehr als die 1024 KiB, die ein Link fasst"), std::string::npos) << crowded.Why();
  for (const auto& [link, words] : std::vector<std::pair<std::string, std::string>>{
           {"!!!***", "der Link ist beschädigt: er enthält keine Platte"},
           {ScenarioToLink("create-pts\n"), "keine MovePlate-Zustandsdatei"}}) {
    PagePlate refused;
    EXPECT_EQ(refused.OpenStateLink(link), -1);
    EXPECT_NE(refused.Why().find(words), std::string::npos) << refused.Why();
  }
}

TEST(PagePlate, ControlsAndStepsAreRecordedAsTheWindowRecords) {
  PagePlate page;
  for (const char* line : {"create-pts", "mouse 10 20", "mouse 30 40"}) ASSERT_EQ(page.Command(line), 1);
  for (int k = 0; k < 4; ++k) page.Step(false);
  ASSERT_EQ(page.Command("pause"), 1);
  EXPECT_EQ(page.Step(false), 0);
  ASSERT_EQ(page.Command("delete"), 1);
  ASSERT_EQ(page.Command("delete"), 1);
  EXPECT_EQ(page.TakeShown().rfind("Zu viele Einträge in der Liste", 0), 0u);
  EXPECT_EQ(page.TakeShown(), "");
  EXPECT_EQ(page.Session(), "create-pts\nmouse 30 40\nstep 4\npause\ndelete\ndelete\n");
}

// A state's name with a blank or '#' is recorded as one word, and the state
// chosen under its own name plays that session.
TEST(PagePlate, LoadedNamesTravelWithTheSession) {
  const std::vector<std::uint8_t> state = StateAfter("create-pts\nstep 5\n");
  for (const std::string name : {"my state.mpstate", "a#b.mpstate", "plain.mpstate"}) {
    PagePlate page;
    ASSERT_EQ(page.Load(name, state.data(), state.size()), 1) << page.Why();
    page.Step(false);
    const std::string session = page.Session();
    const std::string word = PagePlate::OneWordName(name);
    EXPECT_EQ(session, "load " + word + "\nstep 1\n");
    ASSERT_TRUE(ParseScenario(session).ok()) << session;

    PagePlate other;
    EXPECT_EQ(other.BeginReplay(session), -1);
    EXPECT_EQ(other.Why(), "die Sitzung lädt „" + word + "“: diese Datei bitte zusammen mit der Sitzung auswählen");
    other.OfferState(name, state.data(), state.size());
    ASSERT_EQ(other.BeginReplay(session), 1) << other.Why();
    ReplayAll(other, 100);
    EXPECT_EQ(StateOf(other), StateOf(page));
  }
  PagePlate page;
  const std::uint8_t junk[] = {'n', 'o'};
  EXPECT_EQ(page.Load("junk.mpstate", junk, sizeof junk), -1);
  EXPECT_EQ(page.Why(), "keine MovePlate-Zustandsdatei");
  EXPECT_EQ(page.Session(), "");
}

}  // namespace
}  // namespace mp

// The C interface's bounds: no exception and no allocation beyond them.
extern "C" {
struct WebPlate;
WebPlate* mp_new(std::uint32_t);
void mp_free(WebPlate*);
std::uint8_t* mp_room(WebPlate*, double);
const char* mp_text(WebPlate*);
int mp_load(WebPlate*, const char*);
}

TEST(PlateApi, AStateBeyondThePagesMemoryIsRefusedBeforeItIsRead) {
  WebPlate* p = mp_new(0);
  EXPECT_EQ(mp_room(p, 1.5e9), nullptr);
  EXPECT_STREQ(mp_text(p), "Zu wenig Arbeitsspeicher: der Zustand hat 1431 MB, die Seite lädt höchstens 512 MB");
  EXPECT_NE(mp_room(p, 3), nullptr);
  EXPECT_EQ(mp_load(p, "x.mpstate"), -1);
  mp_free(p);
}
