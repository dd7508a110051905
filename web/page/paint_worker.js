// Paints the pictures the plate's worker leaves unpainted, from their
// snapshots, on a plate of its own: the plate steps on meanwhile, and the
// picture is the one it would have painted, pixel for pixel.
// A page made into one file has the core in this worker's own script.
if (typeof MovePlateCore === "undefined") importScripts("moveplate-core.js");

const ready = MovePlateCore().then((core) => ({ core, painter: core._mp_new(0), size: core._mp_limit(0) * core._mp_limit(1) }));

onmessage = async (e) => {
  const { core, painter, size } = await ready;
  const m = e.data;
  const started = performance.now();
  const words = new Int32Array(m.words);
  // The room first: making it may grow the module's memory, which replaces its views.
  const room = core._mp_word_room(painter, words.length) / 4;
  core.HEAP32.set(words, room);
  if (core._mp_paint(painter) != 1) {
    postMessage({ type: "failed" });  // the page asks again
    return;
  }
  const at = core._mp_frame(painter) / 4;
  const pixels = core.HEAPU32.slice(at, at + size);
  postMessage({ type: "picture", pixels: pixels.buffer, stats: m.stats, id: m.id, cost: performance.now() - started },
              [pixels.buffer]);
};
