#!/usr/bin/env python3
"""The layers of docs/ARCHITECTURE.md hold: every quoted include of a folder's
files names a folder its row's "may include" column allows (or its own), and
the lower layers include no Qt and no CLI11. The table is read from the
document itself, so the document and the code cannot drift apart.

Usage: layering_test.py SOURCE_ROOT
"""
import os
import re
import sys

CORE = ["model", "io", "search", "raster", "plate"]
# A quoted include's first folder, as the include roots (src/core, src) name it.
LAYER_OF = {name: name for name in CORE + ["script", "video"]}
# Files of a folder that name its own headers without a folder.
SOURCES = (".h", ".cpp")


def table(root):
    """{folder: set of layers it may include} from the document's table."""
    rows = {}
    with open(os.path.join(root, "docs", "ARCHITECTURE.md"), encoding="utf-8") as f:
        for line in f:
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            if len(cells) != 3 or not cells[0].startswith("`"):
                continue
            folder = cells[0].strip("`").rstrip("/")
            allowed = set()
            for word in re.split(r"[,\s]+", cells[2]):
                if word == "core":
                    allowed.update(CORE)
                elif word in LAYER_OF:
                    allowed.add(word)
                elif word == "tools":
                    allowed.add("tools")
            rows[folder] = allowed
    return rows


def own_layer(folder):
    name = folder.split("/")[-1]
    return name if name in LAYER_OF else None


def main(root):
    rows = table(root)
    if "src/core/model" not in rows or "src/ui" not in rows:
        print("FAIL: docs/ARCHITECTURE.md has no layer table to check against")
        return 1
    wrong = []
    for folder, allowed in sorted(rows.items()):
        path = os.path.join(root, folder)
        if not os.path.isdir(path):
            continue
        lower = folder.startswith("src/core") or folder == "src/script"
        for name in sorted(os.listdir(path)):
            if not name.endswith(SOURCES):
                continue
            with open(os.path.join(path, name), encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    quoted = re.match(r'\s*#\s*include\s+"([^"]+)"', line)
                    angled = re.match(r"\s*#\s*include\s+<([^>]+)>", line)
                    if quoted and "/" in quoted.group(1):
                        layer = quoted.group(1).split("/")[0]
                        if layer != own_layer(folder) and layer not in allowed:
                            wrong.append("%s/%s:%d: %s includes %s" % (folder, name, number, folder, quoted.group(1)))
                    if angled and lower and re.match(r"(Q[A-Z]|Qt|CLI/)", angled.group(1)):
                        wrong.append("%s/%s:%d: %s includes <%s>" % (folder, name, number, folder, angled.group(1)))
    for w in wrong:
        print("FAIL:", w)
    print("%d folders checked against docs/ARCHITECTURE.md" % len(rows))
    return 1 if wrong else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1]))
