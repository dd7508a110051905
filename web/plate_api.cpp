// The plate for JavaScript (the page's Web Worker, or Node): a C interface
// over the same core and scenario language as every front end. Commands go
// in as scenario text, so the page records exactly what the runner replays;
// steps, pictures, counters and state files come out as plain memory.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "plate/cluster_reading.h"
#include "plate/picture_snapshot.h"
#include "plate/plate.h"
#include "plate/series.h"
#include "plate/state_file.h"
#include "plate/stepping.h"
#include "script/parse.h"
#include "script/scenario_run.h"

namespace {

struct WebPlate {
  mp::Plate plate{mp::Plate::Headless};
  std::string text;  // the last trace, error or reason handed out
  std::vector<std::uint8_t> bytes;
  std::vector<std::int32_t> words;  // a picture's snapshot, taken or to paint
  std::unique_ptr<mp::PicturePainter> painter;  // made when first asked to paint
  std::int64_t counters[6] = {};
  mp::ClusterReading clusters;  // found again only when the links may have changed
};

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE WebPlate* mp_new(std::uint32_t seed) {
  auto* p = new WebPlate;
  p->plate.SetSeed(seed);
  return p;
}

EMSCRIPTEN_KEEPALIVE void mp_free(WebPlate* p) { delete p; }

// Runs scenario text; 0 when it ran whole, 1 when a file command failed, 2
// when it did not parse. mp_text then holds the trace, or the reason (English).
EMSCRIPTEN_KEEPALIVE int mp_run(WebPlate* p, const char* scenario) {
  const mp::ParseResult parsed = mp::ParseScenario(scenario);
  if (!parsed.ok()) {
    p->text = parsed.error.English();
    return 2;
  }
  std::ostringstream trace;
  mp::Reason problem;
  const mp::RunEnd end = mp::RunScenario(parsed.commands, p->plate, trace, problem);
  p->text = end == mp::RunEnd::Finished ? trace.str() : problem.English();
  return end == mp::RunEnd::Finished ? 0 : 1;
}

// One pass of the idle loop (or one step whether paused, as "Step"): 0
// stepped, 1 paused, 2 failed with the error box's German text in mp_text.
EMSCRIPTEN_KEEPALIVE int mp_step(WebPlate* p, int evenPaused) {
  mp::StepOutcome outcome = evenPaused ? mp::TakeStep(p->plate) : mp::TakeIdleStep(p->plate);
  if (outcome.kind == mp::StepOutcome::Failed) p->text = std::move(outcome.shown);
  return outcome.kind == mp::StepOutcome::Stepped ? 0 : outcome.kind == mp::StepOutcome::Paused ? 1 : 2;
}

EMSCRIPTEN_KEEPALIVE const char* mp_text(WebPlate* p) { return p->text.c_str(); }

// The visible picture, 777 x 450 pixels of 0x00RRGGBB, painted if behind.
EMSCRIPTEN_KEEPALIVE const std::uint32_t* mp_image(WebPlate* p) { return p->plate.Image().Bits(); }

// The picture the last step left unpainted, as words a painter plate paints
// (mp_paint) while this one steps on: their count (mp_words points at them);
// 0 when there is none to give, and mp_image paints it here.
EMSCRIPTEN_KEEPALIVE std::uint32_t mp_snapshot(WebPlate* p) {
  p->words = mp::TakePictureSnapshot(p->plate);
  return static_cast<std::uint32_t>(p->words.size());
}

EMSCRIPTEN_KEEPALIVE const std::int32_t* mp_words(WebPlate* p) { return p->words.data(); }

// Room for count words of a snapshot to paint (write them at the pointer).
EMSCRIPTEN_KEEPALIVE std::int32_t* mp_word_room(WebPlate* p, std::uint32_t count) {
  p->words.assign(count, 0);
  return p->words.data();
}

// Paints the snapshot put in mp_word_room into this plate's frame: 1 when
// painted (mp_frame then holds the picture), 0 when the words are no snapshot.
EMSCRIPTEN_KEEPALIVE int mp_paint(WebPlate* p) {
  if (!p->painter) p->painter = std::make_unique<mp::PicturePainter>();
  return p->painter->Paint(p->words) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const std::uint32_t* mp_frame(WebPlate* p) { return p->painter ? p->painter->Picture().Bits() : nullptr; }

// step, agents, red, blue, yellow, bonds.
EMSCRIPTEN_KEEPALIVE const std::int64_t* mp_stats(WebPlate* p) {
  const mp::PlateStats& s = p->plate.Stats();
  const std::int64_t values[] = {s.Steps, p->plate.Agents().Count(), s.Red, s.Blue, s.Yellow, s.Bonds};
  std::memcpy(p->counters, values, sizeof values);
  return p->counters;
}

// A setting's value (what 0), least (1) or most (2): mouse radius 0, min
// distance 1, yellow attach distance 2, blue attach distance 3.
EMSCRIPTEN_KEEPALIVE int mp_setting(WebPlate* p, int id, int what) {
  const mp::Setting& s = p->plate.Get(static_cast<mp::SettingId>(id));
  return what == 0 ? s.Value : what == 1 ? s.Min : s.Max;
}

EMSCRIPTEN_KEEPALIVE int mp_paused(WebPlate* p) { return p->plate.Paused ? 1 : 0; }

// What the window's monitors and plot show, beside mp_stats: attached blue,
// attached yellow, clusters, agents in the largest (the clusters found now).
EMSCRIPTEN_KEEPALIVE const std::int64_t* mp_monitors(WebPlate* p) {
  const mp::Attached attached = mp::CountAttached(p->plate);
  const mp::ClusterSummary& clusters = p->clusters.Of(p->plate);
  const std::int64_t values[] = {attached.Blue, attached.Yellow, clusters.Count, clusters.Largest};
  std::memcpy(p->counters, values, sizeof values);
  return p->counters;
}

// The state file's bytes: their count, then mp_bytes points at them.
EMSCRIPTEN_KEEPALIVE std::uint32_t mp_save(WebPlate* p) {
  p->bytes = mp::EncodeState(p->plate);
  return static_cast<std::uint32_t>(p->bytes.size());
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* mp_bytes(WebPlate* p) { return p->bytes.data(); }

// Room for size bytes of a state to load (write them at the pointer).
EMSCRIPTEN_KEEPALIVE std::uint8_t* mp_room(WebPlate* p, std::uint32_t size) {
  p->bytes.assign(size, 0);
  return p->bytes.data();
}

// Loads the bytes put in mp_room: 1 when loaded; else 0 and mp_text holds
// the reason in German, as the window says it.
EMSCRIPTEN_KEEPALIVE int mp_load(WebPlate* p) {
  mp::Reason why;
  if (mp::LoadStateFromBytes(p->plate, p->bytes.data(), p->bytes.size(), why)) return 1;
  p->text = why.German();
  return 0;
}

}  // extern "C"
