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
from typing import TYPE_CHECKING, List, Optional, Union

if TYPE_CHECKING:
    from . import Plate

# Packed into the one file: everything the page loads, and index.html and
# the loader again, so that the file can make a file of itself.
FILES = ("index.html", "page.css", "page.js", "plate_worker.js", "paint_worker.js", "moveplate-core.js", "standalone.js")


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
        if place and all((pathlib.Path(place) / f).is_file() for f in FILES):
            return pathlib.Path(place)
    raise RuntimeError("the page's files are not here: build them with scripts/build_web.sh, install the package "
                       "moveplate-web, or name their folder in MOVEPLATE_WEB_PAGE")


def page_html(plate: Optional["Plate"] = None, name: str = "notebook.mpstate") -> str:
    """The page as one HTML document: its style, scripts, workers and core
    inside, and, given a plate, that plate's state loaded at the start (the
    page's session then begins with `load NAME`). The page's own "Als Datei
    speichern…" makes the same (web/page/page.js, oneFile)."""
    folder = page_folder()
    packed = {f: base64.b64encode((folder / f).read_bytes()).decode() for f in FILES}
    start = None if plate is None else {"name": name, "bytes": base64.b64encode(plate._state()).decode()}
    text = (folder / "index.html").read_text(encoding="utf-8")
    text = text.replace('<link rel="stylesheet" href="page.css">\n', "")
    text = text.replace('<script type="module" src="page.js"></script>\n', "")
    data = ('<script type="application/json" id="moveplate-files">%s</script>\n'
            '<script type="application/json" id="moveplate-start">%s</script>\n<script>%s</script>\n'
            % (json.dumps(packed).replace("<", "\\u003c"), json.dumps(start).replace("<", "\\u003c"),
               (folder / "standalone.js").read_text(encoding="utf-8")))
    return text.replace("</body>", data + "</body>")


class PageView:
    """The page with a plate's state, in a frame of a notebook's output."""

    def __init__(self, plate: "Plate", height: int = 900) -> None:
        self.html = page_html(plate)
        self.height = height

    def _repr_html_(self) -> str:
        return ('<iframe srcdoc="%s" style="width: 100%%; max-width: 820px; height: %dpx; border: 0" '
                'title="MovePlate"></iframe>' % (html.escape(self.html, quote=True), self.height))

    def save(self, path: "Union[str, os.PathLike[str]]") -> None:
        """Writes the page as one HTML file, which opens from the file itself
        (as the programs write every output: replaced whole or not at all;
        OSError with the reason if it cannot)."""
        from ._core import _write_output

        _write_output(os.fspath(path), self.html.encode("utf-8"))
