// The plate for JavaScript (the page's Web Worker, or Node): C functions over
// PagePlate (page_plate.h), which speaks the core's scenario language. Built
// natively too, for the tests and the fuzz target.
//
// One convention throughout: a call that can fail returns 1 when done and -1
// when not, and mp_text then holds why, in German (the page's language); 0
// means there was nothing to do. Memory running out in a call is such a
// failure, never an exception thrown into JavaScript. Texts handed out (a
// session, a link, a reason) are in mp_text until the next call that
// hands one out; counters are 64-bit integers.
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#define MP_EXPORT EMSCRIPTEN_KEEPALIVE
#else
#define MP_EXPORT
#endif

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "page_plate.h"
#include "model/thread_count.h"
#include "plate/cluster_reading.h"
#include "plate/picture_snapshot.h"
#include "plate/series.h"
#include "plate/state_file.h"
#include "script/commands.h"
#include "script/parse.h"
#include "script/scenario_run.h"
#include "script/script_input.h"
#include "script/trace_lines.h"

namespace {

struct WebPlate {
  explicit WebPlate(std::uint32_t seed) : page(seed) {}
  mp::PagePlate page;
  std::string text;  // the last text handed out
  std::vector<std::uint8_t> bytes;
  std::vector<std::int32_t> words;  // a picture's snapshot, taken or to paint
  std::unique_ptr<mp::PicturePainter> painter;  // made when first asked to paint
  std::int64_t counters[6] = {};
  mp::ClusterReading clusters;  // found again only when the links may have changed
};

std::string MegaBytes(std::size_t bytes) { return std::to_string((bytes + (1 << 20) - 1) >> 20); }

// Runs f, whose result is the call's; memory running out is a failure with why.
template <typename F>
int Guarded(WebPlate* p, F&& f) {
  try {
    const int done = f();
    if (done < 0 && p->text.empty()) p->text = p->page.Why();
    return done;
  } catch (const std::bad_alloc&) {
    p->text = mp::Reason(mp::ReasonCode::OutOfMemory).German();
    return -1;
  }
}

// Why a state of size bytes cannot be held: beyond the page's bound, or
// beyond the memory left.
std::string NoRoomFor(double size) {
  const std::size_t bytes = size > 0 && size < 1e18 ? static_cast<std::size_t>(size) : 0;
  if (size > static_cast<double>(mp::PagePlate::kMostStateBytes))
    return mp::Reason(mp::ReasonCode::PageStateTooLarge, {MegaBytes(bytes), MegaBytes(mp::PagePlate::kMostStateBytes)})
        .German();
  return mp::Reason(mp::ReasonCode::PageMemoryForState, {MegaBytes(bytes)}).German();
}

const char* Texts(WebPlate* p, std::string text) {
  p->text = std::move(text);
  return p->text.c_str();
}

// The commands the form gives by a control (the command table's rows with a
// caption), in the table's order: the page makes a button for each, or a
// check box for one that takes on|off.
const std::vector<const mp::CommandInfo*>& Controls() {
  static const std::vector<const mp::CommandInfo*> rows = [] {
    std::vector<const mp::CommandInfo*> made;
    for (const mp::CommandInfo& c : mp::Commands())
      if (c.caption.german) made.push_back(&c);
    return made;
  }();
  return rows;
}

}  // namespace

extern "C" {

MP_EXPORT WebPlate* mp_new(std::uint32_t seed) {
  try {
    return new WebPlate(seed);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

MP_EXPORT void mp_free(WebPlate* p) { delete p; }

// The plate's sizes and the page's bounds: 0 width, 1 height (pixels),
// 2 the steps a link replays before the page asks, 3 the largest state and
// 4 the largest scenario, in bytes; 5 the threads a step runs on.
MP_EXPORT double mp_limit(int what) {
  switch (what) {
    case 0: return 777;
    case 1: return 450;
    case 2: return static_cast<double>(mp::PagePlate::kStepsToAskAbove);
    case 3: return static_cast<double>(mp::PagePlate::kMostStateBytes);
    case 4: return static_cast<double>(mp::kMaxScenarioBytes);
    case 5: return mp::ThreadsInUse();
    default: return 0;
  }
}

MP_EXPORT const char* mp_text(WebPlate* p) { return p->text.c_str(); }

// A control's command: one scenario line, parsed as the runner parses it.
MP_EXPORT int mp_command(WebPlate* p, const char* line) {
  p->text.clear();
  return Guarded(p, [&] { return p->page.Command(line); });
}

// One pass of the idle loop (evenPaused: one step whether paused): 1 stepped, 0 paused.
MP_EXPORT int mp_step(WebPlate* p, int evenPaused) {
  p->text.clear();
  return Guarded(p, [&] { return p->page.Step(evenPaused != 0); });
}

// An error box's text waiting since the last call: its length (then in mp_text), or 0.
MP_EXPORT int mp_shown(WebPlate* p) {
  std::string shown = p->page.TakeShown();
  if (shown.empty()) return 0;
  p->text = std::move(shown);
  return static_cast<int>(p->text.size());
}

// Runs a whole scenario as the runner does (for tests under Node): 1 and the
// trace in mp_text, or -1 and why.
MP_EXPORT int mp_run(WebPlate* p, const char* scenario) {
  p->text.clear();
  return Guarded(p, [&] {
    const mp::ParseResult parsed = mp::ParseScenario(scenario);
    if (!parsed.ok()) {
      p->text = parsed.error.German();
      return -1;
    }
    std::ostringstream trace;
    mp::Reason problem;
    const mp::RunEnd end = mp::RunScenario(parsed.commands, p->page.plate(), trace, problem);
    p->text = end == mp::RunEnd::Finished ? trace.str() : problem.German();
    return end == mp::RunEnd::Finished ? 1 : -1;
  });
}

// The session so far, and the same as a link's fragment.
MP_EXPORT const char* mp_session(WebPlate* p) { return Texts(p, p->page.Session()); }
MP_EXPORT const char* mp_link(WebPlate* p) { return Texts(p, p->page.Link()); }
// The plate as it is now as a link's fragment: 1 and the fragment in
// mp_text, or -1 and why (too long for a link) in German.
MP_EXPORT int mp_state_link(WebPlate* p) {
  p->text.clear();
  return Guarded(p, [&] {
    std::string fragment;
    const int done = p->page.StateLink(fragment);
    p->text = done > 0 ? fragment : p->page.Why();
    return done;
  });
}
// Opens a state link's fragment: 1, or -1 and why in mp_text.
MP_EXPORT int mp_open_state_link(WebPlate* p, const char* fragment) {
  p->text.clear();
  return Guarded(p, [&] {
    const int done = p->page.OpenStateLink(fragment);
    if (done < 0) p->text = p->page.Why();
    return done;
  });
}

// The plate's stats line, as the runner's `stats` prints it.
MP_EXPORT const char* mp_stats_line(WebPlate* p) {
  std::string line = mp::StatsLine(p->page.plate());
  while (!line.empty() && line.back() == '\n') line.pop_back();
  return Texts(p, std::move(line));
}

// Replays: a link's fragment, or a session's text with the states offered
// before it (mp_room, then mp_offer). 1 begun, -1 refused; then mp_advance
// until it returns 0 (ended) or -1 (failed); mp_end_replay cancels.
MP_EXPORT int mp_offer(WebPlate* p, const char* name) {
  return Guarded(p, [&] {
    p->page.OfferState(name, p->bytes.data(), p->bytes.size());
    p->bytes = {};
    return 1;
  });
}
MP_EXPORT int mp_begin_link(WebPlate* p, const char* fragment) {
  p->text.clear();
  return Guarded(p, [&] { return p->page.BeginLink(fragment); });
}
MP_EXPORT int mp_begin_replay(WebPlate* p, const char* session) {
  p->text.clear();
  return Guarded(p, [&] { return p->page.BeginReplay(session); });
}
MP_EXPORT int mp_advance(WebPlate* p, double mostSteps) {
  p->text.clear();
  return Guarded(p, [&] {
    const int more = p->page.Advance(static_cast<std::int64_t>(mostSteps));
    if (more < 0) p->page.EndReplay();
    return more;
  });
}
MP_EXPORT void mp_end_replay(WebPlate* p) { p->page.EndReplay(); }
// The replay's steps (a command counts one): 0 done so far, 1 in all.
MP_EXPORT const std::int64_t* mp_replay_progress(WebPlate* p) {
  p->counters[0] = p->page.ReplayDone();
  p->counters[1] = p->page.ReplayTotal();
  return p->counters;
}

// The visible picture, 777 x 450 pixels of 0x00RRGGBB, painted if behind.
MP_EXPORT const std::uint32_t* mp_image(WebPlate* p) { return p->page.plate().Image().Bits(); }

// The picture the last step left unpainted, as words a painter plate paints
// (mp_paint) while this one steps on: their count (mp_words points at them);
// 0 when there is none to give, and mp_image paints it here.
MP_EXPORT std::uint32_t mp_snapshot(WebPlate* p) {
  p->words = mp::TakePictureSnapshot(p->page.plate());
  return static_cast<std::uint32_t>(p->words.size());
}

MP_EXPORT const std::int32_t* mp_words(WebPlate* p) { return p->words.data(); }

// Room for count words of a snapshot to paint (write them at the pointer).
MP_EXPORT std::int32_t* mp_word_room(WebPlate* p, std::uint32_t count) {
  try {
    p->words.assign(count, 0);
    return p->words.data();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Paints the snapshot put in mp_word_room into this plate's frame: 1 when
// painted (mp_frame then holds the picture), -1 when the words are no snapshot.
MP_EXPORT int mp_paint(WebPlate* p) {
  return Guarded(p, [&] {
    if (!p->painter) p->painter = std::make_unique<mp::PicturePainter>();
    return p->painter->Paint(p->words) ? 1 : -1;
  });
}

MP_EXPORT const std::uint32_t* mp_frame(WebPlate* p) { return p->painter ? p->painter->Picture().Bits() : nullptr; }

// step, agents, red, blue, yellow, bonds.
MP_EXPORT const std::int64_t* mp_stats(WebPlate* p) {
  const mp::Plate& plate = p->page.plate();
  const mp::PlateStats& s = plate.Stats();
  const std::int64_t values[] = {s.steps, plate.Agents().Count(), s.red, s.blue, s.yellow, s.bonds};
  std::memcpy(p->counters, values, sizeof values);
  return p->counters;
}

MP_EXPORT int mp_controls() { return static_cast<int>(Controls().size()); }
// Control k's scenario word (what 0), caption (1), tip (2), in German, or
// "switch" for a check box and "button" for a button (3).
MP_EXPORT const char* mp_control_text(int k, int what) {
  const mp::CommandInfo& c = *Controls()[static_cast<std::size_t>(k)];
  if (what == 3) return c.args == mp::Args::OnOff ? "switch" : "button";
  return what == 0 ? c.word : what == 1 ? c.caption.german : c.tip.german;
}

// The settings, from the plate's table: the page makes a control for each.
MP_EXPORT int mp_settings() { return static_cast<int>(mp::Settings().size()); }
// Setting k's scenario word (what 0), caption (1) or tip (2), in German.
MP_EXPORT const char* mp_setting_text(int k, int what) {
  const mp::SettingInfo& s = mp::Settings()[static_cast<std::size_t>(k)];
  return what == 0 ? s.word : what == 1 ? s.caption.german : s.tip.german;
}

// Setting k's value (what 0), least (1), most (2) or page step (3).
MP_EXPORT int mp_setting(WebPlate* p, int k, int what) {
  const mp::Setting& s = p->page.plate().Get(mp::Settings()[static_cast<std::size_t>(k)].id);
  return what == 0 ? s.value : what == 1 ? s.min : what == 2 ? s.max : s.page;
}

MP_EXPORT int mp_paused(WebPlate* p) { return p->page.plate().Paused() ? 1 : 0; }

// What the window's monitors and plot show, beside mp_stats: attached blue,
// attached yellow, clusters, agents in the largest (the clusters found now).
MP_EXPORT const std::int64_t* mp_monitors(WebPlate* p) {
  const mp::Attached attached = mp::CountAttached(p->page.plate());
  const mp::ClusterSummary& clusters = p->clusters.Of(p->page.plate());
  const std::int64_t values[] = {attached.blue, attached.yellow, clusters.count, clusters.largest};
  std::memcpy(p->counters, values, sizeof values);
  return p->counters;
}

// The state file's bytes: their count, then mp_bytes points at them.
MP_EXPORT std::uint32_t mp_save(WebPlate* p) {
  p->bytes = mp::EncodeState(p->page.plate());
  return static_cast<std::uint32_t>(p->bytes.size());
}

MP_EXPORT const std::uint8_t* mp_bytes(WebPlate* p) { return p->bytes.data(); }

// Room for size bytes of a state to load or offer (write them at the
// pointer); null, and why in mp_text, when the page cannot hold them.
MP_EXPORT std::uint8_t* mp_room(WebPlate* p, double size) {
  p->bytes = {};
  if (!(size >= 0) || size > static_cast<double>(mp::PagePlate::kMostStateBytes)) {
    p->text = NoRoomFor(size);
    return nullptr;
  }
  try {
    p->bytes.assign(static_cast<std::size_t>(size), 0);
    return p->bytes.data();
  } catch (const std::bad_alloc&) {
    p->text = NoRoomFor(size);
    return nullptr;
  }
}

// A state of size bytes the page could not read (the browser's memory): -1, why in mp_text.
MP_EXPORT int mp_no_room(WebPlate* p, double size) {
  p->text = NoRoomFor(size);
  return -1;
}

// Loads the bytes put in mp_room as the state the user chose by name: 1,
// and the name the session records for it in mp_text (one word), or -1.
MP_EXPORT int mp_load(WebPlate* p, const char* name) {
  const double size = static_cast<double>(p->bytes.size());
  try {
    const int done = p->page.Load(name, p->bytes.data(), p->bytes.size());
    p->bytes = {};
    p->text = done < 0 ? p->page.Why() : mp::PagePlate::OneWordName(name);
    return done;
  } catch (const std::bad_alloc&) {
    p->bytes = {};
    p->text = NoRoomFor(size);
    return -1;
  }
}

}  // extern "C"
