// The plate, in a Web Worker so the page never waits for a step. It runs
// the idle loop (a step unless paused, at most Tempo steps a second), takes
// the page's commands as scenario lines, keeps the session (the commands
// with the steps between them, which the runner replays exactly) and sends
// a picture when asked: the snapshot of one its last step left unpainted,
// for the page's painter, or the picture itself when the plate has it (or
// the page needs it at once).
importScripts("moveplate-core.js");

let core, plate;
let session = "", stepsSince = 0, mouse = null;
let tempo = 0;  // steps a second; 0: as fast as it goes
let stepped = 0, since = 0;
let lastPicture = 0, pictureCost = 0, lastMonitors = 0, monitorsCost = 0;  // milliseconds

function text(s) {
  const n = core.lengthBytesUTF8(s) + 1;
  const p = core._malloc(n);
  core.stringToUTF8(s, p, n);
  return p;
}

function run(lines) {
  const p = text(lines);
  const status = core._mp_run(plate, p);
  core._free(p);
  return [status, core.UTF8ToString(core._mp_text(plate))];
}

// The session as the window writes it: steps counted into `step N`, a mouse
// move written only when a step or a command follows it.
function flush() {
  if (stepsSince > 0) session += `step ${stepsSince}\n`;
  stepsSince = 0;
}
function noteStep() {
  if (mouse) {
    flush();
    session += mouse;
    mouse = null;
  }
  stepsSince++;
}

function record(line) {
  flush();
  if (mouse) session += mouse;
  mouse = null;
  session += line + "\n";
}

function command(line) {
  if (line.startsWith("mouse ")) mouse = line + "\n";
  else record(line);
  const [, trace] = run(line + "\n");
  if (trace.startsWith("error: ")) postMessage({ error: trace.slice(7).trim() });
}

// Loads a state's bytes: null when loaded, else why not (in German). The
// room first: making it may grow the module's memory, which replaces its views.
function loadBytes(buffer) {
  const bytes = new Uint8Array(buffer);
  const at = core._mp_room(plate, bytes.length);
  core.HEAPU8.set(bytes, at);
  return core._mp_load(plate) == 1 ? null : core.UTF8ToString(core._mp_text(plate));
}

function stats() {
  const at = core._mp_stats(plate) / 4;
  const v = [];
  for (let k = 0; k < 6; k++) v.push(core.HEAP32[at + 2 * k]);
  return { step: v[0], agents: v[1], red: v[2], blue: v[3], yellow: v[4], bonds: v[5], paused: core._mp_paused(plate) == 1 };
}

function statsLine() {
  const s = stats();
  return `stats step=${s.step} agents=${s.agents} red=${s.red} blue=${s.blue} yellow=${s.yellow} bonds=${s.bonds}`;
}

function fresh() {
  if (plate) core._mp_free(plate);
  plate = core._mp_new(0);
  session = "";
  stepsSince = 0;
  mouse = null;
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
    if (outcome == 1) break;  // paused
    noteStep();
    stepped++;
    if (outcome == 2) postMessage({ error: core.UTF8ToString(core._mp_text(plate)) });
  }
  if (core._mp_paused(plate) || tempo > 0) setTimeout(loop, 4);
  else soon.port2.postMessage(0);
}
// Timers nested this deep wait 4 ms at least; a message comes at once, so
// the steps go on without a gap while messages from the page still get in.
const soon = new MessageChannel();
soon.port1.onmessage = () => loop();

// A session played on a fresh plate, its steps in pieces so the progress
// shows; then the plate goes on live from where it ended. The page has no
// folder to look in: a state the session loads (the window's session starts
// with its start state) comes with it, chosen beside it, and is found by its
// file name.
let replaying = false;
async function replay(textOfSession, states) {
  replaying = true;
  fresh();
  const lines = textOfSession.split("\n").filter((l) => l.trim() && !l.startsWith("#"));
  const total = lines.reduce((n, l) => n + (l.startsWith("step") ? Number(l.split(/\s+/)[1] || 1) : 1), 0);
  let done = 0;
  for (const line of lines) {
    if (line.startsWith("step")) {
      let n = Number(line.split(/\s+/)[1] || 1);
      while (n > 0) {
        const piece = Math.min(n, 200);
        const [status, trace] = run(`step ${piece}\n`);
        if (status != 0) return fail(trace);
        if (trace.startsWith("error: ")) postMessage({ error: trace.trim().split("\n").pop().slice(7) });
        n -= piece;
        done += piece;
        postMessage({ progress: done / total });
        await new Promise((r) => setTimeout(r, 0));
      }
      session += line + "\n";
    } else if (line.trim().startsWith("load ")) {
      const name = line.split("#")[0].trim().split(/\s+/)[1];
      const bytes = states[name.split("/").pop()];
      if (!bytes) return fail(`die Sitzung lädt „${name}“: diese Datei bitte zusammen mit der Sitzung auswählen`);
      const refused = loadBytes(bytes);
      if (refused) return fail(`kann „${name}“ nicht laden: ${refused}`);
      session += line + "\n";
      done++;
    } else {
      const [status, trace] = run(line + "\n");
      if (status != 0) return fail(trace);
      session += line + "\n";
      done++;
    }
  }
  replaying = false;
  postMessage({ progress: 1, replayed: true });

  function fail(reason) {
    replaying = false;
    postMessage({ progress: 1, error: "Abspielen fehlgeschlagen: " + reason });
  }
}

onmessage = (e) => {
  const m = e.data;
  if (m.command) command(m.command);
  if (m.stepOnce) {
    // "Step" while paused, in the runner's words: the same single step.
    command("pause");
    command("step 1");
    command("pause");
  }
  if ("tempo" in m) tempo = m.tempo;
  if (m.replay) replay(m.replay, m.states || {});
  if (m.picture && !m.always && performance.now() - lastPicture < 3 * pictureCost) {
    // Painting may take a quarter of the time at most: the steps keep the rest.
    postMessage({ skipped: true, request: m.picture });
  } else if (m.picture) {
    const started = performance.now();
    const words = m.always || m.direct ? 0 : core._mp_snapshot(plate);
    if (words > 0) {
      const at = core._mp_words(plate) / 4;
      const snapshot = core.HEAP32.slice(at, at + words);
      postMessage({ snapshot: snapshot.buffer, stats: stats(), request: m.picture }, [snapshot.buffer]);
    } else {
      const at = core._mp_image(plate) / 4;
      const pixels = core.HEAPU32.slice(at, at + 777 * 450);
      postMessage({ picture: pixels.buffer, stats: stats(), request: m.picture }, [pixels.buffer]);
    }
    lastPicture = performance.now();
    pictureCost = 0.8 * pictureCost + 0.2 * (lastPicture - started);
  }
  if (m.monitors && performance.now() - lastMonitors >= 3 * monitorsCost) {
    const started = performance.now();
    const at = core._mp_monitors(plate) / 4;
    const v = [0, 1, 2, 3].map((k) => core.HEAP32[at + 2 * k]);
    postMessage({ monitors: { ...stats(), attached: v[0] + v[1], clusters: v[2], largest: v[3] } });
    lastMonitors = performance.now();
    monitorsCost = 0.8 * monitorsCost + 0.2 * (lastMonitors - started);
  }
  if (m.session) {
    flush();
    postMessage({ session, end: statsLine(), request: m.session });
  }
  if (m.saveState) {
    const size = core._mp_save(plate);
    const bytes = core.HEAPU8.slice(core._mp_bytes(plate), core._mp_bytes(plate) + size);
    postMessage({ state: bytes.buffer, request: m.saveState }, [bytes.buffer]);
  }
  if (m.loadState) {
    const refused = loadBytes(m.loadState.bytes);
    // The session names the file, as the window's does: replayed beside it.
    if (!refused) record(`load ${m.loadState.name}`);
    else postMessage({ error: `Laden fehlgeschlagen: ${m.loadState.name}\n${refused}` });
    postMessage({ loaded: true, request: m.loadState.request });
  }
};

MovePlateCore().then((c) => {
  core = c;
  fresh();
  const settings = [0, 1, 2, 3].map((id) => ({ value: core._mp_setting(plate, id, 0), min: core._mp_setting(plate, id, 1),
                                               max: core._mp_setting(plate, id, 2) }));
  postMessage({ ready: true, settings, stats: stats() });
  loop();
});
