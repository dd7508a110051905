// The page: the window's controls, sending the plate's commands to its
// Worker (the messages are listed in plate_worker.js); pictures are asked
// for only when the page can be seen, one per frame the browser draws.
// A page made into one file (a notebook's view) names its workers itself.
const files = window.movePlateFiles || {};
const worker = new Worker(files["plate_worker.js"] || "plate_worker.js");
const canvas = document.getElementById("plate");
const context = canvas.getContext("2d");
let image, limits;  // the plate's size and the page's bounds, from the core
const $ = (id) => document.getElementById(id);
let requests = 0;
const waiting = new Map();

// A message that gets a reply, by its id.
function ask(type, more = {}, transfer = []) {
  const id = ++requests;
  worker.postMessage({ type, id, ...more }, transfer);
  return new Promise((resolve) => waiting.set(id, resolve));
}
const send = (type, more = {}) => worker.postMessage({ type, ...more });

let pictures = 0, shown = 0;  // the request of the picture shown: an older one comes too late
function picture(m) {
  if (m.id < shown) return;
  shown = m.id;
  draw(new Uint32Array(m.pixels));
  show(m.stats);
}

function draw(pixels) {
  pictures++;
  const rgba = new Uint32Array(image.data.buffer);
  for (let k = 0; k < pixels.length; k++) {
    const p = pixels[k];  // 0x00RRGGBB
    rgba[k] = 0xff000000 | ((p & 0xff) << 16) | (p & 0xff00) | ((p >> 16) & 0xff);
  }
  context.putImageData(image, 0, 0);
}

function show(stats) {
  $("count").value = String(stats.agents).padStart(4, "0");
  $("pause").classList.toggle("held", stats.paused);
}

// Thirty pictures a second at most: more are not seen as smoother. The
// plate's worker gives the snapshot of the picture its last step left, and a
// worker of its own paints it while the plate steps on. One picture at a
// time, and painting a quarter of the time at most: on a busy machine the
// steps keep the processor.
const painter = new Worker(files["paint_worker.js"] || "paint_worker.js");
let lastAsked = 0, inFlight = false, paintCost = 0, paintEnded = 0;
let painterFailed = false;  // then the plate's worker paints them itself
function frame(now) {
  if (document.visibilityState == "visible" && !inFlight && now - lastAsked >= 30 && now - paintEnded >= 3 * paintCost) {
    lastAsked = now;
    inFlight = true;
    ask("picture", { direct: painterFailed }).then((m) => {
      if (m.type == "snapshot") painter.postMessage({ words: m.words, stats: m.stats, id: m.id }, [m.words]);
      else {
        inFlight = false;
        if (m.type == "picture") picture(m);
      }
    });
  }
  requestAnimationFrame(frame);
}
painter.onmessage = (e) => {
  const m = e.data;
  inFlight = false;
  paintEnded = performance.now();
  if (m.type == "failed") {
    painterFailed = true;
    return;
  }
  paintCost = 0.8 * paintCost + 0.2 * m.cost;
  picture(m);
};

// The monitors and the plot ten times a second, as the window's panel.
const series = [];  // [step, red, blue, yellow, attached, largest, bonds]
const lines = [["Rot", "rgb(230,40,40)", 1], ["Blau", "rgb(70,110,255)", 2], ["Gelb", "rgb(230,200,0)", 3],
               ["Angelagert", "rgb(0,190,0)", 4], ["Größter Cluster", "rgb(210,80,210)", 5],
               ["Bindungen", "rgb(180,180,180)", 6]];
let lastRate = null;
setInterval(() => {
  if (document.visibilityState == "visible") send("monitors");
}, 100);

function monitors(m) {
  const now = performance.now();
  // A rate needs two readings of the same run: after "Neu" the count starts again.
  const rate = lastRate && m.step >= lastRate.step ? Math.round((m.step - lastRate.step) * 1000 / (now - lastRate.time)) : 0;
  lastRate = { step: m.step, time: now };
  $("m-steps").value = m.step;
  $("m-rate").value = rate;
  $("m-kinds").value = `${m.red} / ${m.blue} / ${m.yellow}`;
  $("m-bonds").value = m.bonds;
  $("m-clusters").value = m.clusters;
  $("m-largest").value = m.largest;
  if (series.length && m.step < series[series.length - 1][0]) series.length = 0;
  // From the first step with agents on, as the window's plot.
  if (m.red + m.blue + m.yellow == 0 && !series.length) return plot();
  if (!series.length || m.step > series[series.length - 1][0])
    series.push([m.step, m.red, m.blue, m.yellow, m.attached, m.largest, m.bonds]);
  if (series.length > 600) series.splice(0, series.length - 600);
  plot();
}

// Round ticks between low and high: 1, 2 or 5 times a power of ten apart,
// about five of them, whole numbers only.
function ticks(low, high) {
  const raw = Math.max(1, (high - low) / 5), power = Math.pow(10, Math.floor(Math.log10(raw)));
  const step = Math.max(1, [1, 2, 5, 10].map((m) => m * power).find((v) => v >= raw));
  const out = [];
  for (let v = Math.ceil(low / step) * step; v <= high; v += step) out.push(v);
  return out;
}
let shownTicks = { steps: [], counts: [], bonds: [] };

function plot() {
  const chart = $("plot"), c = chart.getContext("2d"), w = chart.width, h = chart.height;
  const left = 40, right = 50, top = 24, bottom = 30;
  c.fillStyle = "#000";
  c.fillRect(0, 0, w, h);
  c.font = "11px Tahoma, sans-serif";
  let x = left;
  for (const [name, colour] of lines) {  // the legend
    c.fillStyle = colour;
    c.fillRect(x, 8, 10, 3);
    c.fillStyle = "#fff";
    c.fillText(name, x + 14, 13);
    x += c.measureText(name).width + 30;
  }
  if (series.length < 2) return;
  const first = series[0][0], last = series[series.length - 1][0];
  const most = Math.max(1, ...series.map((r) => Math.max(r[1], r[2], r[3], r[4], r[5])));
  const mostBonds = Math.max(1, ...series.map((r) => r[6]));
  const px = (step) => left + (w - left - right) * (step - first) / Math.max(1, last - first);
  const py = (value, top_) => h - bottom - (h - top - bottom) * value / top_;
  // Grid and ticks: steps below, counts left, bonds right.
  shownTicks = { steps: ticks(first, last), counts: ticks(0, most), bonds: ticks(0, mostBonds) };
  c.strokeStyle = "#3c3c3c";
  c.fillStyle = "#fff";
  c.textAlign = "center";
  for (const t of shownTicks.steps) {
    c.beginPath(), c.moveTo(px(t), top), c.lineTo(px(t), h - bottom), c.stroke();
    c.fillText(String(t), px(t), h - bottom + 13);
  }
  c.textAlign = "right";
  for (const t of shownTicks.counts) {
    c.beginPath(), c.moveTo(left, py(t, most)), c.lineTo(w - right, py(t, most)), c.stroke();
    c.fillText(String(t), left - 4, py(t, most) + 4);
  }
  c.textAlign = "left";
  for (const t of shownTicks.bonds) c.fillText(String(t), w - right + 4, py(t, mostBonds) + 4);
  for (const [, colour, k] of lines) {
    c.strokeStyle = colour;
    c.beginPath();
    series.forEach((r, i) => {
      const y = py(r[k], k == 6 ? mostBonds : most);
      i ? c.lineTo(px(r[0]), y) : c.moveTo(px(r[0]), y);
    });
    c.stroke();
  }
  c.textAlign = "center";
  c.fillText("Schritt", left + (w - left - right) / 2, h - 3);
  c.textAlign = "left";
}

function showError(text) {
  $("error-text").textContent = text;
  $("error").hidden = false;
  $("error-ok").focus();
}

// A replay's progress, with a button to cancel it; a link of many steps asks first.
function replaying(m) {
  $("replay").hidden = false;
  $("progress").value = m.total > 0 ? m.done / m.total : 1;
}
function replayed(m) {
  $("replay").hidden = true;
  if (opening && !m.cancelled) setTempo(opening.tempo);
  opening = null;
  $("ask").hidden = true;
  // A link not played to its end is not played again by a reload.
  if (m.cancelled && location.hash) history.replaceState(null, "", location.pathname + location.search);
  document.body.dataset.replayed = m.cancelled ? "cancelled" : "1";
}
function askToReplay(m) {
  $("ask-text").textContent = `Der Link spielt ${m.steps.toLocaleString("de-DE")} Schritte ab. Das kann lange ` +
                              "dauern. Abspielen?";
  $("ask").hidden = false;
  $("ask-go").focus();
}
$("ask-go").addEventListener("click", () => {
  $("ask").hidden = true;
  send("answer", { go: true });
});
$("ask-no").addEventListener("click", () => send("answer", { go: false }));
$("cancel-replay").addEventListener("click", () => send("cancel"));

function ready(m) {
  limits = m.limits;
  [canvas.width, canvas.height] = [limits.width, limits.height];
  image = context.createImageData(limits.width, limits.height);
  for (const c of m.controls) addControl(c);
  for (const s of m.settings) addSetting(s);
  document.body.dataset.ready = "1";
  requestAnimationFrame(frame);
  // A page made with a plate's state starts from it.
  if (window.movePlateStart) loadState(window.movePlateStart.name, window.movePlateStart.bytes());
  openLink();
}

// A link opened in this tab, or pasted into its address while it is open.
function openLink() {
  // The plate as it was: loaded at once, nothing replayed.
  if (location.hash.startsWith("#z="))
    return ask("openStateLink", { fragment: location.hash.slice(3) }).then(() => (document.body.dataset.opened = "1"));
  if (!location.hash.startsWith("#s=")) return;
  replaying({ done: 0, total: 1 });
  send("openLink", { fragment: location.hash.slice(3) });
}
addEventListener("hashchange", () => limits && openLink());

worker.onmessage = (e) => {
  const m = e.data;
  if (m.id && waiting.has(m.id)) {
    waiting.get(m.id)(m);
    waiting.delete(m.id);
    return;
  }
  switch (m.type) {
    case "ready": return ready(m);
    case "monitors": return monitors(m.monitors);
    case "progress": return replaying(m);
    case "ask": return askToReplay(m);
    case "replayed": return replayed(m);
    case "error": return showError(m.text);
  }
};

const command = (line) => send("command", { line });
// A command of the core's table that the form gives: a check box after the
// count for one that takes on|off, else a button before the bars; its id is
// its scenario word.
function addControl(c) {
  if (c.kind == "switch") {
    const box = Object.assign(document.createElement("input"), { type: "checkbox", id: c.word, checked: true });
    const label = Object.assign(document.createElement("label"), { title: c.tip });
    label.append(box, " " + c.caption);
    $("count").after(" ", label);
    box.addEventListener("change", () => command(`${c.word} ${box.checked ? "on" : "off"}`));
    return;
  }
  const button = Object.assign(document.createElement("button"), { id: c.word, title: c.tip, textContent: c.caption });
  $("step").before(button, " ");
  button.addEventListener("click", () => command(c.word));
}
$("step").addEventListener("click", () => send("stepOnce"));
// A bar for each of the core's settings, before "Step": its caption, its
// range, its value shown beside it; moving it is its scenario line.
function addSetting(s) {
  const label = Object.assign(document.createElement("label"), { className: "setting", title: s.tip });
  const input = Object.assign(document.createElement("input"),
                              { type: "range", id: s.word, min: s.min, max: s.max, step: 1, value: s.value });
  const shown = Object.assign(document.createElement("output"), { value: s.value });
  shown.htmlFor = s.word;
  label.append(Object.assign(document.createElement("span"), { textContent: s.caption }), " ", input, " ", shown);
  $("step").before(label, " ");
  input.addEventListener("input", () => {
    shown.value = input.value;
    command(`${s.word} ${input.value}`);
  });
}
// Mouse, touch and pen: a pointer over the plate (a finger or pen while it
// touches) moves the mouse force, a mouse click or a short tap is a click.
// Positions are the plate's own pixels, however large the plate is drawn.
function platePoint(e) {
  const box = canvas.getBoundingClientRect();
  const x = Math.floor((e.clientX - box.left) * canvas.width / box.width);
  const y = Math.floor((e.clientY - box.top) * canvas.height / box.height);
  return [Math.min(Math.max(x, 0), canvas.width - 1), Math.min(Math.max(y, 0), canvas.height - 1)];
}
let touching = null;  // where and when a finger or pen came down
canvas.addEventListener("pointerdown", (e) => {
  if (e.pointerType == "mouse") return;
  canvas.setPointerCapture(e.pointerId);
  touching = { x: e.clientX, y: e.clientY, time: performance.now() };
  command(`mouse ${platePoint(e).join(" ")}`);
});
canvas.addEventListener("pointermove", (e) => {
  if (e.pointerType == "mouse" || touching) command(`mouse ${platePoint(e).join(" ")}`);
});
canvas.addEventListener("pointerup", (e) => {
  if (e.pointerType == "mouse" || !touching) return;
  const tap = Math.hypot(e.clientX - touching.x, e.clientY - touching.y) < 10 && performance.now() - touching.time < 500;
  touching = null;
  if (tap) command("click");
});
canvas.addEventListener("pointercancel", () => (touching = null));
canvas.addEventListener("click", (e) => {
  if (e.pointerType === undefined || e.pointerType == "mouse" || e.pointerType == "") command("click");
});
$("error-ok").addEventListener("click", () => ($("error").hidden = true));

// Tempo: the window's scroll bar, 10^(position / 20) steps a second, "max" at its end.
$("tempo").addEventListener("input", (e) => {
  const position = Number(e.target.value);
  const tempo = position >= Number(e.target.max) ? 0 : Math.round(Math.pow(10, position / 20));
  $("tempo-label").textContent = tempo ? `Tempo: ${tempo}/s` : "Tempo: max";
  send("tempo", { tempo });
});
// The bar's position nearest a rate (0: no limit), and the Tempo it gives.
function setTempo(rate) {
  const bar = $("tempo");
  const last = Number(bar.max);  // "max": no limit
  bar.value = rate > 0 ? Math.min(last - 1, Math.max(0, Math.round(20 * Math.log10(rate)))) : last;
  bar.dispatchEvent(new Event("input"));
}
$("seed").addEventListener("change", (e) => {
  const seed = Number(e.target.value);
  if (Number.isInteger(seed) && seed >= 0 && seed <= 4294967295) command(`seed ${seed}`);
  else e.target.value = "0";
});
$("new").addEventListener("click", () => command("reset"));

// Sessions: the runner's scenario, ending with the plate's stats line.
async function sessionFile() {
  const m = await ask("session");
  return "# MovePlate: eine Sitzung im Browser\n" + m.session + "# ende: " + m.end + "\n";
}

function download(name, data, type) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([data], { type }));
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

// The session so far, packed into the link's fragment by the core.
const link = async () => new URL("#s=" + (await ask("link")).fragment, location.href).href;

// A session, and the states it loads by name (the window's session names its start state).
function play(text, states = []) {
  replaying({ done: 0, total: 1 });
  worker.postMessage({ type: "replay", text, states }, states.map((s) => s.bytes).filter(Boolean));
}

$("copy-link").addEventListener("click", async () => {
  const address = await link();
  $("link").value = address;
  $("link").hidden = false;
  try {
    await navigator.clipboard.writeText(address);
  } catch {
    // No clipboard (a page not served securely): the link stays shown.
  }
});
// The plate as it is now in a link, while its state fits one (1 MiB of
// text); beyond that the page says so, and "Zustand speichern" gives a file.
$("state-link").addEventListener("click", async () => {
  const m = await ask("stateLink");
  if (!m.fragment) return showError("Link fehlgeschlagen: " + m.text);
  const address = new URL("#z=" + m.fragment, location.href).href;
  $("link").value = address;
  $("link").hidden = false;
  try {
    await navigator.clipboard.writeText(address);
  } catch {
    // No clipboard (a page not served securely): the link stays shown.
  }
});
$("save-session").addEventListener("click", async () => {
  download("sitzung.mps", await sessionFile(), "text/plain");
  // A state whose name a session cannot hold goes beside it under the name it holds.
  for (const [name, bytes] of (await ask("session")).renamed) download(name, bytes, "application/x-moveplate-state");
});
$("play-session").addEventListener("change", async (e) => {
  const files = [...e.target.files];
  e.target.value = "";
  const session = files.find((f) => !f.name.endsWith(".mpstate"));
  if (!session) return files.length && showError("Abspielen fehlgeschlagen: keine Sitzung gewählt, nur Zustände");
  const states = [];
  for (const f of files) if (f !== session) states.push({ name: f.name, size: f.size, bytes: await read(f) });
  // Beyond a scenario's bound the core refuses it: no more is read.
  const text = await read(session.slice(0, limits.mostScenario + 1), "text");
  play(text ?? "", states);
});
$("save-state").addEventListener("click", async () =>
  download("zustand.mpstate", (await ask("saveState")).bytes, "application/x-moveplate-state"));

// The page as one HTML file to hand out, with the plate as it is now: it
// opens from the file (no server, no network) on the same pixels and goes
// on live. The same form as a notebook's view (python/moveplate/page.py).
const PACKED = ["index.html", "page.css", "page.js", "plate_worker.js", "paint_worker.js", "moveplate-core.js",
                "standalone.js", "examples.json"];
function base64(bytes) {
  let text = "";
  for (let k = 0; k < bytes.length; k += 32768) text += String.fromCharCode(...bytes.subarray(k, k + 32768));
  return btoa(text);
}
async function oneFile() {
  // A page that is one file already has its files inside.
  const packed = files.packed || Object.fromEntries(await Promise.all(PACKED.map(async (name) =>
    [name, base64(new Uint8Array(await (await fetch(name)).arrayBuffer()))])));
  const start = { name: "zustand.mpstate", bytes: base64(new Uint8Array((await ask("saveState")).bytes)) };
  const decode = (name) => new TextDecoder().decode(Uint8Array.from(atob(packed[name]), (c) => c.charCodeAt(0)));
  const json = (value) => JSON.stringify(value).replace(/</g, "\\u003c");
  // A file keeps no icons, manifest or service worker: they belong to a served page.
  const text = decode("index.html").replace(/<link rel="(icon|apple-touch-icon|manifest)"[^>]*>\n/g, "")
    .replace('<link rel="stylesheet" href="page.css">\n', "")
    .replace('<script type="module" src="page.js"></script>\n', "");
  // A function, so that nothing in the files is read as a replacement pattern.
  return text.replace("</body>", () => `<script type="application/json" id="moveplate-files">${json(packed)}</script>\n` +
    `<script type="application/json" id="moveplate-start">${json(start)}</script>\n` +
    `<script>${decode("standalone.js")}</script>\n</body>`);
}
$("save-file").addEventListener("click", async () => download("moveplate.html", await oneFile(), "text/html"));

// A file's contents, or null when the browser cannot hold them; a file
// larger than the page takes is not read at all.
async function read(file, as = "arrayBuffer") {
  if (as == "arrayBuffer" && file.size > limits.mostState) return null;
  try {
    return await file[as]();
  } catch {
    return null;
  }
}
async function loadState(name, bytes, size = bytes.byteLength) {
  await ask("loadState", { name, bytes, size }, bytes ? [bytes] : []);
}
$("load-state").addEventListener("change", async (e) => {
  const file = e.target.files[0];
  e.target.value = "";
  if (file) await loadState(file.name, await read(file), file.size);
});

// For tests and for saving: the session so far, and a fresh picture drawn.
// The window's examples (examples/library, packed by the build): each plays
// on a new plate, shows its text under the plate and leaves the plate at
// its Tempo.
let examples = [], opening = null;
async function loadExamples() {
  try {
    const text = files.packed ? new TextDecoder().decode(Uint8Array.from(atob(files.packed["examples.json"]), (c) => c.charCodeAt(0)))
                              : await (await fetch("examples.json")).text();
    examples = JSON.parse(text).examples;
  } catch {
    return;  // a page without its library offers none
  }
  for (const [k, e] of examples.entries()) $("examples").append(new Option(e.de.title, String(k)));
}
function showExample(e) {
  const section = $("example");
  section.replaceChildren();
  const add = (tag, text, parent = section) => parent.appendChild(Object.assign(document.createElement(tag), { textContent: text }));
  add("h2", e.de.title);
  add("p", e.de.shows);
  const look = add("p", " " + e.de.look);
  look.prepend(Object.assign(document.createElement("b"), { textContent: "Worauf achten:" }));
  add("p", "Zum Ausprobieren:").className = "head";
  const tries = add("ul", "");
  for (const t of e.de.try) add("li", t, tries);
  const settings = add("p", " " + e.de.settings);
  settings.prepend(Object.assign(document.createElement("b"), { textContent: "Einstellungen:" }));
  section.hidden = false;
}
function openExample(k) {
  const e = examples[k];
  const count = Number($("count").textContent);
  if (count > 0 && !confirm(`Ein Beispiel beginnt auf einer neuen Platte: die ${count} Punkte dieser Platte gehen ` +
                            `verloren.\nBeispiel „${e.de.title}“ öffnen?`)) return;
  opening = e;
  showExample(e);
  setTempo(0);  // it plays at full speed, then takes its own Tempo
  play(e.scenario);
}
$("examples").addEventListener("change", (e) => {
  const k = e.target.value;
  e.target.value = "";
  if (k !== "") openExample(Number(k));
});
loadExamples();

// Served, the page keeps its files for the next visit without a network,
// and from then on its responses isolate it across origins. A page made
// into one file has nothing to keep.
if ("serviceWorker" in navigator && location.protocol.startsWith("http") && !files.packed)
  navigator.serviceWorker.register("service_worker.js").catch(() => {});

window.movePlate = {
  pictures: () => pictures,
  session: async () => (await ask("session")).session,
  sessionFile,
  link,
  loadState,
  // The plate's picture now, drawn on the canvas before it is read.
  picture: async () => {
    const m = await ask("picture", { always: true });
    picture(m);
    return m.stats;
  },
  oneFile,
  limits: () => limits,
  // The plot's ticks as last drawn, and its first step.
  plotTicks: () => ({ ...shownTicks, first: series.length ? series[0][0] : null }),
};
