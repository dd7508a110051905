"""The page (the plate in WebAssembly with the window's controls) made into
one HTML file, with a plate's state to start from: a notebook shows it in
its output and runs it in the browser, with no round trip to the kernel,
and the file opens anywhere without a server."""

from __future__ import annotations

import base64
import html
import importlib
import json
import os
import pathlib
from typing import TYPE_CHECKING, List, Optional

if TYPE_CHECKING:
    from . import Plate

FILES = ("page.css", "page.js", "plate_worker.js", "paint_worker.js", "moveplate-core.js")


def page_folder() -> pathlib.Path:
    """Where the page's files are: $MOVEPLATE_WEB_PAGE, the build's
    build-web/page, or the Debian package moveplate-web's folder."""
    places: List[str] = [os.environ.get("MOVEPLATE_WEB_PAGE", "")]
    try:
        places.append(str(importlib.import_module("._built", __package__).WEB_PAGE))
    except ImportError:  # installed: the build's folder is not there
        pass
    places.append("/usr/share/moveplate/web")
    for place in places:
        if place and all((pathlib.Path(place) / f).is_file() for f in FILES + ("index.html",)):
            return pathlib.Path(place)
    raise RuntimeError("the page's files are not here: build them with scripts/build_web.sh, install the package "
                       "moveplate-web, or name their folder in MOVEPLATE_WEB_PAGE")


def page_html(plate: Optional["Plate"] = None, name: str = "notebook.mpstate") -> str:
    """The page as one HTML document: its style, scripts, workers and core
    inside, and, given a plate, that plate's state loaded at the start (the
    page's session then begins with `load NAME`)."""
    folder = page_folder()
    text = (folder / "index.html").read_text(encoding="utf-8")
    packed = {f: base64.b64encode((folder / f).read_bytes()).decode() for f in FILES}
    start = "null" if plate is None else json.dumps({"name": name, "bytes": base64.b64encode(plate._state()).decode()})
    loader = """<script>
// The page's files, each made a URL of its own: the workers and the core.
(() => {
  const packed = JSON.parse(document.getElementById("moveplate-files").textContent);
  const bytes = (b64) => Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
  const url = (parts, type) => URL.createObjectURL(new Blob(parts, { type }));
  // Each worker's script begins with the core: a worker made from a file
  // (file://) may load no other script.
  const core = bytes(packed["moveplate-core.js"]);
  const worker = (f) => url([core, "\\n", bytes(packed[f])], "text/javascript");
  window.movePlateFiles = { "plate_worker.js": worker("plate_worker.js"), "paint_worker.js": worker("paint_worker.js") };
  const start = JSON.parse(document.getElementById("moveplate-start").textContent);
  if (start) window.movePlateStart = { name: start.name, bytes: () => bytes(start.bytes).buffer };
  const style = document.createElement("style");
  style.textContent = new TextDecoder().decode(bytes(packed["page.css"]));
  document.head.append(style);
  const page = document.createElement("script");
  page.type = "module";
  page.src = url([bytes(packed["page.js"])], "text/javascript");
  document.head.append(page);
})();
</script>"""
    data = ('<script type="application/json" id="moveplate-files">%s</script>\n'
            '<script type="application/json" id="moveplate-start">%s</script>\n' % (json.dumps(packed), start))
    text = text.replace('<link rel="stylesheet" href="page.css">\n', "")
    text = text.replace('<script type="module" src="page.js"></script>\n', "")
    return text.replace("</body>", data + loader + "\n</body>")


class PageView:
    """The page with a plate's state, in a frame of a notebook's output."""

    def __init__(self, plate: "Plate", height: int = 900) -> None:
        self.html = page_html(plate)
        self.height = height

    def _repr_html_(self) -> str:
        return ('<iframe srcdoc="%s" style="width: 100%%; max-width: 820px; height: %dpx; border: 0" '
                'title="MovePlate"></iframe>' % (html.escape(self.html, quote=True), self.height))

    def save(self, path: str) -> None:
        """Writes the page as one HTML file, which opens from the file itself."""
        pathlib.Path(path).write_text(self.html, encoding="utf-8")
