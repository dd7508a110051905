// The plate, in a Web Worker so the page never waits for a step. It runs
// the idle loop (a step unless paused), takes the page's commands as
// scenario lines, keeps the session (the commands with the steps between
// them, which the runner replays exactly) and sends a picture when asked.
importScripts("moveplate-core.js");

let core, plate;
let session = "";
let stepsSince = 0;

function text(s) {
  const n = core.lengthBytesUTF8(s) + 1;
  const p = core._malloc(n);
  core.stringToUTF8(s, p, n);
  return p;
}

// A command, noted after the steps taken since the last one.
function command(line) {
  if (stepsSince > 0) session += `step ${stepsSince}\n`;
  stepsSince = 0;
  session += line + "\n";
  const p = text(line + "\n");
  core._mp_run(plate, p);
  core._free(p);
  const trace = core.UTF8ToString(core._mp_text(plate));
  if (trace.startsWith("error: ")) postMessage({ error: trace.slice(7).trim() });
}

function stats() {
  const at = core._mp_stats(plate) / 4;
  const v = [];
  for (let k = 0; k < 6; k++) v.push(core.HEAP32[at + 2 * k]);
  return { step: v[0], agents: v[1], red: v[2], blue: v[3], yellow: v[4], bonds: v[5], paused: core._mp_paused(plate) == 1 };
}

// Steps for a few milliseconds at a time, then lets messages in.
function loop() {
  const until = performance.now() + 8;
  while (performance.now() < until) {
    const outcome = core._mp_step(plate, 0);
    if (outcome == 1) break;  // paused
    stepsSince++;
    if (outcome == 2) postMessage({ error: core.UTF8ToString(core._mp_text(plate)) });
  }
  setTimeout(loop, core._mp_paused(plate) ? 20 : 0);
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
  if (m.picture) {
    const at = core._mp_image(plate) / 4;
    const pixels = core.HEAPU32.slice(at, at + 777 * 450);
    postMessage({ picture: pixels.buffer, stats: stats(), request: m.picture }, [pixels.buffer]);
  }
  if (m.session) postMessage({ session: session + (stepsSince > 0 ? `step ${stepsSince}\n` : ""), request: m.session });
};

MovePlateCore().then((c) => {
  core = c;
  plate = core._mp_new(0);
  const settings = [0, 1, 2, 3].map((id) => ({ value: core._mp_setting(plate, id, 0), min: core._mp_setting(plate, id, 1),
                                               max: core._mp_setting(plate, id, 2) }));
  postMessage({ ready: true, settings, stats: stats() });
  loop();
});
