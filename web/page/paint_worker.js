// Paints the pictures the plate's worker leaves unpainted, from their
// snapshots, on a plate of its own: the plate steps on meanwhile, and the
// picture is the one it would have painted, pixel for pixel.
importScripts("moveplate-core.js");

const ready = MovePlateCore().then((core) => ({ core, painter: core._mp_new(0) }));

onmessage = async (e) => {
  const { core, painter } = await ready;
  const m = e.data;
  const started = performance.now();
  const words = new Int32Array(m.snapshot);
  // The room first: making it may grow the module's memory, which replaces its views.
  const room = core._mp_word_room(painter, words.length) / 4;
  core.HEAP32.set(words, room);
  if (core._mp_paint(painter) != 1) {
    postMessage({ failed: true });  // the page asks again
    return;
  }
  const at = core._mp_frame(painter) / 4;
  const pixels = core.HEAPU32.slice(at, at + 777 * 450);
  postMessage({ picture: pixels.buffer, stats: m.stats, request: m.request, cost: performance.now() - started },
              [pixels.buffer]);
};
