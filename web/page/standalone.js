// What makes the page one file (a notebook's view, "Als Datei speichern…"):
// its files, packed into the document, each become a URL of its own, and
// the state packed with them is where the plate starts. Each worker's
// script begins with the core: a page opened from a file may load no other.
(() => {
  const packed = JSON.parse(document.getElementById("moveplate-files").textContent);
  const bytes = (b64) => Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
  const url = (parts) => URL.createObjectURL(new Blob(parts, { type: "text/javascript" }));
  const core = bytes(packed["moveplate-core.js"]);
  const worker = (f) => url([core, "\n", bytes(packed[f])]);
  window.movePlateFiles = { "plate_worker.js": worker("plate_worker.js"), "paint_worker.js": worker("paint_worker.js"),
                            packed };
  const start = JSON.parse(document.getElementById("moveplate-start").textContent);
  if (start) window.movePlateStart = { name: start.name, bytes: () => bytes(start.bytes).buffer };
  const style = document.createElement("style");
  style.textContent = new TextDecoder().decode(bytes(packed["page.css"]));
  document.head.append(style);
  const page = document.createElement("script");
  page.type = "module";
  page.src = url([bytes(packed["page.js"])]);
  document.head.append(page);
})();
