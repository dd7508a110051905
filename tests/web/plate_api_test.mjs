// The plate the page's Worker uses (build-web/moveplate-core.js) against the
// native runner: the same picture pixel for pixel, the same counters, the
// same state file, steps taken one at a time equal to `step N`, and a
// refused state named in the window's German.
import { createRequire } from "module";
import { execFileSync } from "child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "fs";
import { inflateSync } from "zlib";
import { tmpdir } from "os";
import { join } from "path";

const require = createRequire(import.meta.url);
const [corePath, native] = process.argv.slice(2);
const core = await require(corePath)();
const folder = mkdtempSync(join(tmpdir(), "moveplate-api-"));
let failures = 0;
const check = (ok, what) => {
  if (!ok) {
    failures++;
    console.log("FAIL: " + what);
  }
};

const text = (s) => {
  const n = core.lengthBytesUTF8(s) + 1;
  const p = core._malloc(n);
  core.stringToUTF8(s, p, n);
  return p;
};
const run = (plate, scenario) => {
  const p = text(scenario);
  const status = core._mp_run(plate, p);
  core._free(p);
  return [status, core.UTF8ToString(core._mp_text(plate))];
};
const stats = (plate) => {
  const v = new BigInt64Array(core.HEAPU8.buffer, core._mp_stats(plate), 6);
  return `stats step=${v[0]} agents=${v[1]} red=${v[2]} blue=${v[3]} yellow=${v[4]} bonds=${v[5]}`;
};
// The PNG's pixels (8-bit RGB, no filter: what the runner writes) as 0xRRGGBB.
const pngPixels = (file) => {
  const data = readFileSync(file);
  let at = 8, idat = [], width = 0, height = 0;
  while (at < data.length) {
    const length = data.readUInt32BE(at), kind = data.toString("latin1", at + 4, at + 8);
    const body = data.subarray(at + 8, at + 8 + length);
    if (kind == "IHDR") [width, height] = [body.readUInt32BE(0), body.readUInt32BE(4)];
    if (kind == "IDAT") idat.push(body);
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(idat)), out = new Uint32Array(width * height);
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++) {
      const k = y * (3 * width + 1) + 1 + 3 * x;
      out[y * width + x] = (raw[k] << 16) | (raw[k + 1] << 8) | raw[k + 2];
    }
  return out;
};

const scenario = "seed 7\ncreate-pts\ncreate-yellows\ncells on\nradius 120\nmouse 300 200\nstep 40\nattract-repel\nclick\n";
const plate = core._mp_new(0);
check(run(plate, scenario)[0] == 1, "the scenario ran");
for (let k = 0; k < 25; k++) check(core._mp_step(plate, 0) == 1, "a step");
// The picture the last step left, painted by a plate of its own (as the
// page's painter does): what this plate paints.
const painter = core._mp_new(0);
const words = core._mp_snapshot(plate);
check(words > 1000, "a snapshot to paint");
const snapshot = core.HEAP32.slice(core._mp_words(plate) / 4, core._mp_words(plate) / 4 + words);
let room = core._mp_word_room(painter, words) / 4;  // before the view: making room may grow the memory
core.HEAP32.set(snapshot, room);
check(core._mp_paint(painter) == 1, "the snapshot painted");
const painted = core.HEAPU32.slice(core._mp_frame(painter) / 4, core._mp_frame(painter) / 4 + 777 * 450);
room = core._mp_word_room(painter, 7) / 4;
core.HEAP32.set(snapshot.subarray(0, 7), room);
check(core._mp_paint(painter) == -1, "a cut snapshot refused");
const image = new Uint32Array(core.HEAPU32.subarray(core._mp_image(plate) / 4, core._mp_image(plate) / 4 + 777 * 450));
const size = core._mp_save(plate);
const bytes = core.HEAPU8.slice(core._mp_bytes(plate), core._mp_bytes(plate) + size);

writeFileSync(join(folder, "s.mps"), scenario + "step 25\npng p.png\nsave s.mpstate\nstats\n");
const trace = execFileSync(native, ["s.mps"], { cwd: folder, encoding: "utf8" });
check(stats(plate) == trace.trim().split("\n").pop(), `counters: ${stats(plate)} against ${trace.trim()}`);
const expected = pngPixels(join(folder, "p.png"));
check(expected.length == image.length && expected.every((v, k) => v == (image[k] & 0xffffff)), "the picture differs");
check(painted.every((v, k) => v == image[k]), "the painter's picture differs");
check(core._mp_snapshot(plate) == 0, "no snapshot once painted");
check(Buffer.from(bytes).equals(readFileSync(join(folder, "s.mpstate"))), "the state file differs");

// A state from the native runner goes on as there; junk is refused in German.
const other = core._mp_new(0);
const native_state = readFileSync(join(folder, "s.mpstate"));
const stateRoom = core._mp_room(other, native_state.length);
core.HEAPU8.set(native_state, stateRoom);
const name = text("s.mpstate");
check(core._mp_load(other, name) == 1, "the native state loads: " + core.UTF8ToString(core._mp_text(other)));
check(stats(other) == stats(plate), "the loaded state's counters");
const junkRoom = core._mp_room(other, 8);
core.HEAPU8.set(Buffer.from("no state"), junkRoom);
check(core._mp_load(other, name) == -1, "junk is refused");
core._free(name);
check(core.UTF8ToString(core._mp_text(other)) == "keine MovePlate-Zustandsdatei",
      "the reason in German: " + core.UTF8ToString(core._mp_text(other)));
check(run(other, "stepp\n")[1] == "Zeile 1: unbekannter Befehl 'stepp'", "a malformed line: " + run(other, "stepp\n")[1]);
// The plate's own stats line equals the one this test builds from the counters.
check(core.UTF8ToString(core._mp_stats_line(plate)) == stats(plate), "the stats line");
core._mp_free(other);
core._mp_free(plate);
rmSync(folder, { recursive: true });
console.log(failures ? `${failures} failed` : "1 passed, 0 failed");
process.exit(failures ? 1 : 0);
