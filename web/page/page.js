// The page: the window's controls, sending the plate's commands to its
// Worker; pictures are asked for only when the page can be seen, one per
// frame the browser draws.
const worker = new Worker("plate_worker.js");
const canvas = document.getElementById("plate");
const context = canvas.getContext("2d");
const image = context.createImageData(777, 450);
const $ = (id) => document.getElementById(id);
let requests = 0;
const waiting = new Map();

function ask(kind) {
  const request = ++requests;
  worker.postMessage({ [kind]: request });
  return new Promise((resolve) => waiting.set(request, resolve));
}

function draw(pixels) {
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

function frame() {
  if (document.visibilityState == "visible") ask("picture");
  requestAnimationFrame(frame);
}

worker.onmessage = (e) => {
  const m = e.data;
  if (m.ready) {
    for (const input of document.querySelectorAll("input[type=range]")) {
      const s = m.settings[Number(input.dataset.id)];
      Object.assign(input, { min: s.min, max: s.max, value: s.value });
      input.nextElementSibling.value = s.value;
    }
    document.body.dataset.ready = "1";
    requestAnimationFrame(frame);
  }
  if (m.picture) {
    draw(new Uint32Array(m.picture));
    show(m.stats);
  }
  if (m.error) {
    $("error-text").textContent = m.error;
    $("error").hidden = false;
    $("error-ok").focus();
  }
  if (m.request && waiting.has(m.request)) {
    waiting.get(m.request)(m);
    waiting.delete(m.request);
  }
};

const send = (line) => worker.postMessage({ command: line });
for (const id of ["create-pts", "create-blues", "create-yellows", "delete", "pause", "attract-repel"])
  $(id).addEventListener("click", () => send(id));
$("step").addEventListener("click", () => worker.postMessage({ stepOnce: true }));
$("cells").addEventListener("change", (e) => send(`cells ${e.target.checked ? "on" : "off"}`));
for (const input of document.querySelectorAll("input[type=range]"))
  input.addEventListener("input", () => {
    input.nextElementSibling.value = input.value;
    send(`${input.dataset.word} ${input.value}`);
  });
canvas.addEventListener("mousemove", (e) => send(`mouse ${Math.floor(e.offsetX)} ${Math.floor(e.offsetY)}`));
canvas.addEventListener("click", () => send("click"));
$("error-ok").addEventListener("click", () => ($("error").hidden = true));

// For tests and for saving: the session so far, and a fresh picture drawn.
window.movePlate = {
  session: async () => (await ask("session")).session,
  picture: async () => {
    const m = await ask("picture");
    draw(new Uint32Array(m.picture));
    show(m.stats);
    return m.stats;
  },
};
