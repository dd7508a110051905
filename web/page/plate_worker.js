// The plate, in a Web Worker so the page never waits for a step. It runs
// the idle loop (a step unless paused, at most Tempo steps a second), hands
// the page's commands to the core as scenario lines, replays links and
// sessions in pieces, and sends a picture when asked: the snapshot of one
// its last step left unpainted, for the page's painter, or the picture
// itself. Parsing, the session, links and every reason are the core's
// (moveplate-core.js); this file only moves messages and memory.
//
// Messages, each {type, ...}; a reply carries the request's id.
//   page -> worker
//     command {line}            a control's scenario line
//     stepOnce                  "Step" while paused
//     tempo {tempo}             steps a second, 0 for as fast as it goes
//     picture {id, always, direct}  always: the picture now; direct: no snapshot
//     monitors                  the monitors' readings, when they are due
//     session {id}              the session so far
//     link {id}                 the session as a link's fragment
//     stateLink {id}            the plate as it is now as a link's fragment
//     openStateLink {id, fragment}  a state link's fragment, after "#z="
//     saveState {id}            the state file's bytes
//     loadState {id, name, size, bytes}  bytes null when the page could not read them
//     replay {text, states}     a session file and the states chosen with it: [{name, size, bytes}]
//     openLink {fragment}       a link's fragment, after "#s="
//     answer {go}               whether a long link is to be replayed
//     cancel                    ends a replay where it is
//   worker -> page
//     ready {controls, settings, stats, limits}   controls: [{word, caption, tip, kind}] ("button" or
//                                       "switch"), settings: [{word, caption, tip, value, min, max}], the
//                                       core's; limits.threads: the threads the plate steps on
//     picture {id, stats, pixels} | snapshot {id, stats, words} | skipped {id}
//     monitors {monitors}
//     session {id, session, end, renamed}  renamed: states the session names otherwise
//     link {id, fragment}      stateLink {id, fragment | null, text}  stateOpened {id}
//     state {id, bytes}         loaded {id}
//     progress {done, total}    ask {steps}    replayed {cancelled}
//     error {text}              the error box's text
// While a replay runs, the page's input (commands, steps, loads, replays)
// waits and is taken in its order when the replay ends.
// A page made into one file has the core in this worker's own script. A page
// that is cross-origin isolated may share memory between workers: there the
// plate steps on a thread for each core (moveplate-core-threads.js, whose
// helpers are workers that load it again by this name).
const THREADED = "moveplate-core-threads.js";
let threaded = false;
if (typeof MovePlateCore === "undefined") {
  if (self.crossOriginIsolated) {
    try {
      importScripts(THREADED);
      threaded = true;
    } catch (e) {
      // not served here: one thread
    }
  }
  if (!threaded) importScripts("moveplate-core.js");
}

let core, plate, limits;
const early = [];  // messages that came before the core was ready
let tempo = 0, stepped = 0, since = 0;
let lastPicture = 0, pictureCost = 0, lastMonitors = 0, monitorsCost = 0;  // milliseconds
let replaying = false, asking = false, cancelled = false;
const held = [];
const renamed = new Map();  // the name a session records -> the bytes of the state chosen under another

function text(s) {
  const n = core.lengthBytesUTF8(s) + 1;
  const p = core._malloc(n);
  core.stringToUTF8(s, p, n);
  return p;
}

// Calls f with C strings made from args; returns its result.
function withText(f, ...args) {
  const pointers = args.map(text);
  try {
    return f(plate, ...pointers);
  } finally {
    pointers.forEach((p) => core._free(p));
  }
}

// Views of the core's memory. With threads it may grow on another thread,
// which leaves the module's own views behind: they are made again then
// (the module without threads keeps its views itself).
let views;
function heap() {
  const buffer = (core.wasmMemory || core.HEAPU8).buffer;
  if (!views || views.u8.buffer !== buffer)
    views = { u8: new Uint8Array(buffer), i32: new Int32Array(buffer), u32: new Uint32Array(buffer) };
  return views;
}

const said = () => core.UTF8ToString(core._mp_text(plate));
const counters = (at, n) => Array.from(new BigInt64Array(heap().u8.buffer, at, n), Number);

function showShown() {
  if (core._mp_shown(plate) > 0) postMessage({ type: "error", text: said() });
}

function command(line) {
  if (withText(core._mp_command, line) < 0) postMessage({ type: "error", text: said() });
  showShown();
}

// Bytes into the core's room for them (making it may grow the memory,
// which replaces its views): false, with why in mp_text, when they cannot fit.
function intoRoom(size, bytes) {
  const at = core._mp_room(plate, size);
  if (!at) return false;
  if (bytes) heap().u8.set(new Uint8Array(bytes), at);
  return true;
}

function loadState(m) {
  let loaded = false;
  if (!m.bytes) core._mp_no_room(plate, m.size);
  else if (intoRoom(m.size, m.bytes)) loaded = withText(core._mp_load, m.name) > 0;
  if (!loaded) postMessage({ type: "error", text: `Laden fehlgeschlagen: ${m.name}\n${said()}` });
  else if (said() != m.name) renamed.set(said(), m.bytes);
  postMessage({ type: "loaded", id: m.id });
}

function stats() {
  const v = counters(core._mp_stats(plate), 6);
  return { step: v[0], agents: v[1], red: v[2], blue: v[3], yellow: v[4], bonds: v[5], paused: core._mp_paused(plate) == 1 };
}

// Steps for a few milliseconds at a time (within the Tempo), then lets messages in.
function loop() {
  const until = performance.now() + 8;
  while (performance.now() < until && !replaying) {
    if (tempo > 0) {
      const now = performance.now();
      if (now - since > 1000) [since, stepped] = [now, 0];
      if (stepped >= tempo * (now - since) / 1000) break;
    }
    const outcome = core._mp_step(plate, 0);
    if (outcome < 0) postMessage({ type: "error", text: said() });
    if (outcome == 0) break;  // paused
    stepped++;
    showShown();
  }
  if (core._mp_paused(plate) || tempo > 0 || replaying) setTimeout(loop, 4);
  else soon.port2.postMessage(0);
}
// Timers nested this deep wait 4 ms at least; a message comes at once, so
// the steps go on without a gap while messages from the page still get in.
const soon = new MessageChannel();
soon.port1.onmessage = () => loop();

// A replay begun by the core (begun: 1, or -1 with why): its steps in
// pieces, the progress shown between them; a link of many steps asks first.
function replay(begun, fromLink) {
  if (begun < 0) {
    postMessage({ type: "error", text: "Abspielen fehlgeschlagen: " + said() });
    return postMessage({ type: "replayed", cancelled: true });
  }
  replaying = true;
  cancelled = false;
  renamed.clear();
  const [, total] = counters(core._mp_replay_progress(plate), 2);
  if (fromLink && total > limits.askAbove) {
    asking = true;
    postMessage({ type: "ask", steps: total });
  } else pieces();
}

function pieces() {
  const until = performance.now() + 8;
  let more = 1;
  while (more == 1 && !cancelled && performance.now() < until) {
    more = core._mp_advance(plate, 200);
    showShown();
  }
  const [done, total] = counters(core._mp_replay_progress(plate), 2);
  postMessage({ type: "progress", done, total });
  if (more < 0) {
    postMessage({ type: "error", text: "Abspielen fehlgeschlagen: " + said() });
    return ended(true);
  }
  if (more == 1 && !cancelled) return setTimeout(pieces, 0);
  ended(cancelled);
}

function ended(cancelledEarly) {
  core._mp_end_replay(plate);
  replaying = asking = false;
  postMessage({ type: "replayed", cancelled: cancelledEarly });
  while (held.length && !replaying) handle(held.shift());
}

function handle(m) {
  if (replaying && ["command", "stepOnce", "loadState", "replay", "openLink", "openStateLink"].includes(m.type))
    return held.push(m);
  switch (m.type) {
    case "command": return command(m.line);
    case "stepOnce":  // in the runner's words: the same single step
      return ["pause", "step 1", "pause"].forEach(command);
    case "tempo": return (tempo = m.tempo);
    case "picture": return picture(m);
    case "monitors": return monitors();
    case "session": {
      const session = core.UTF8ToString(core._mp_session(plate));
      const end = core.UTF8ToString(core._mp_stats_line(plate));
      return postMessage({ type: "session", id: m.id, session, end, renamed: [...renamed] });
    }
    case "link": return postMessage({ type: "link", id: m.id, fragment: core.UTF8ToString(core._mp_link(plate)) });
    case "stateLink": {
      const made = core._mp_state_link(plate) > 0;
      return postMessage({ type: "stateLink", id: m.id, fragment: made ? said() : null, text: made ? "" : said() });
    }
    case "openStateLink":
      if (withText(core._mp_open_state_link, m.fragment) < 0)
        postMessage({ type: "error", text: `Öffnen fehlgeschlagen: ${said()}` });
      return postMessage({ type: "stateOpened", id: m.id });
    case "saveState": {
      const size = core._mp_save(plate);
      const bytes = heap().u8.slice(core._mp_bytes(plate), core._mp_bytes(plate) + size);
      return postMessage({ type: "state", id: m.id, bytes: bytes.buffer }, [bytes.buffer]);
    }
    case "loadState": return loadState(m);
    case "replay": {
      for (const { name, size, bytes } of m.states)
        if (!bytes ? core._mp_no_room(plate, size) < 0 : !intoRoom(size, bytes) || withText(core._mp_offer, name) < 0)
          return postMessage({ type: "error", text: `Laden fehlgeschlagen: ${name}\n${said()}` });
      return replay(withText(core._mp_begin_replay, m.text), false);
    }
    case "openLink": return replay(withText(core._mp_begin_link, m.fragment), true);
    case "answer":
      if (!asking) return;
      asking = false;
      return m.go ? pieces() : ended(true);
    case "cancel":
      if (asking) return ended(true);
      cancelled = true;
      return;
  }
}

function picture(m) {
  if (!m.always && performance.now() - lastPicture < 3 * pictureCost) {
    // Painting may take a quarter of the time at most: the steps keep the rest.
    return postMessage({ type: "skipped", id: m.id });
  }
  const started = performance.now();
  const words = m.always || m.direct ? 0 : core._mp_snapshot(plate);
  if (words > 0) {
    const at = core._mp_words(plate) / 4;
    const snapshot = heap().i32.slice(at, at + words);
    postMessage({ type: "snapshot", id: m.id, stats: stats(), words: snapshot.buffer }, [snapshot.buffer]);
  } else {
    const at = core._mp_image(plate) / 4;
    const pixels = heap().u32.slice(at, at + limits.width * limits.height);
    postMessage({ type: "picture", id: m.id, stats: stats(), pixels: pixels.buffer }, [pixels.buffer]);
  }
  lastPicture = performance.now();
  pictureCost = 0.8 * pictureCost + 0.2 * (lastPicture - started);
}

function monitors() {
  if (performance.now() - lastMonitors < 3 * monitorsCost) return;
  const started = performance.now();
  const v = counters(core._mp_monitors(plate), 4);
  postMessage({ type: "monitors", monitors: { ...stats(), attached: v[0] + v[1], clusters: v[2], largest: v[3] } });
  lastMonitors = performance.now();
  monitorsCost = 0.8 * monitorsCost + 0.2 * (lastMonitors - started);
}

onmessage = (e) => (core ? handle(e.data) : early.push(e.data));

MovePlateCore(threaded ? { mainScriptUrlOrBlob: THREADED } : {}).then((c) => {
  core = c;
  plate = core._mp_new(0);
  limits = { width: core._mp_limit(0), height: core._mp_limit(1), askAbove: core._mp_limit(2), mostState: core._mp_limit(3),
             mostScenario: core._mp_limit(4), threads: core._mp_limit(5) };
  const settings = [];
  for (let k = 0; k < core._mp_settings(); k++)
    settings.push({ word: core.UTF8ToString(core._mp_setting_text(k, 0)), caption: core.UTF8ToString(core._mp_setting_text(k, 1)),
                    tip: core.UTF8ToString(core._mp_setting_text(k, 2)), value: core._mp_setting(plate, k, 0),
                    min: core._mp_setting(plate, k, 1), max: core._mp_setting(plate, k, 2) });
  const controls = [];
  for (let k = 0; k < core._mp_controls(); k++) {
    const text = (what) => core.UTF8ToString(core._mp_control_text(k, what));
    controls.push({ word: text(0), caption: text(1), tip: text(2), kind: text(3) });
  }
  postMessage({ type: "ready", controls, settings, stats: stats(), limits });
  while (early.length) handle(early.shift());
  loop();
});
