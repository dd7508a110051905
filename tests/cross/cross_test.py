#!/usr/bin/env python3
"""The runner built for another processor, run under qemu-user, against the
native runner: every example's pinned trace, a table of generated scenarios
(creations, the mouse, settings, cells, seeds, resets, pictures, records,
clusters, states saved and loaded mid-run) whose traces and written files must
match byte for byte, and states saved on one side loaded and run on the other.

Usage: cross_test.py NATIVE_RUNNER TARGET_RUNNER QEMU EXAMPLES_FOLDER
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile

SCENARIOS = 40  # a few seconds in all under qemu


def scenario(k):
    """Scenario k of the table: the same lines on every run."""
    pick = random.Random(1000 + k)
    lines = ["seed %d" % pick.randrange(2 ** 32)] if k % 3 else []
    for _ in range(1 + k % 3):
        lines.append(pick.choice(["create-pts", "create-pts", "create-blues", "create-yellows"]))
    if k % 4 == 1:
        lines.append("record r%d.csv %d" % (k, pick.randint(1, 7)))
    for n in range(pick.randint(8, 14)):
        choice = pick.randrange(12)
        if choice == 0:
            lines += ["mouse %d %d" % (pick.randrange(-20, 800), pick.randrange(-20, 470)), "click"]
        elif choice == 1:
            lines += ["radius %d" % pick.randrange(0, 201), "mouse %d %d" % (pick.randrange(777), pick.randrange(450))]
        elif choice == 2:
            lines.append("attract-repel")
        elif choice == 3:
            word = pick.choice(["min-dist", "dist-gelb", "dist-blau"])
            lines.append("%s %d" % (word, pick.randrange(1, 101)))
        elif choice == 4:
            lines.append("cells %s" % pick.choice(["on", "off"]))
        elif choice == 5:
            lines.append(pick.choice(["create-pts", "create-yellows", "delete"]))
        elif choice == 6:
            lines += ["save s%d_%d.mpstate" % (k, n), "step 3", "load s%d_%d.mpstate" % (k, n)]
        elif choice == 7:
            lines.append("png p%d_%d.png" % (k, n))
        elif choice == 8:
            lines.append("clusters")
        elif choice == 9:
            lines.append("pause")
        elif choice == 10 and k % 5 == 4:
            lines += ["reset", "create-pts"]
        else:
            lines.append("stats")
        lines.append("step %d" % pick.randint(1, 30))
    lines += ["stats", "clusters c%d.csv" % k, "dump" if k % 4 == 0 else "stats"]
    return "\n".join(lines) + "\n"


def run(command, folder, text):
    out = subprocess.run(command + ["-"], input=text.encode(), capture_output=True, cwd=folder, timeout=600)
    files = {}
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            files[name] = f.read()
    return out.returncode, out.stdout, out.stderr, files


def main(native, target, qemu, examples):
    here = [os.path.abspath(native)]
    there = [qemu, os.path.abspath(target)]
    failures = []
    for name in sorted(os.listdir(examples)):
        if name.endswith(".mps"):
            with open(os.path.join(examples, name), "rb") as f:
                text = f.read()
            with open(os.path.join(examples, name[:-4] + ".expected"), "rb") as f:
                expected = f.read()
            got = subprocess.run(there + ["-"], input=text, capture_output=True, cwd=examples, timeout=600).stdout
            if got != expected:
                failures.append("example %s: the trace differs from its pinned one" % name)
    matched = 0
    with tempfile.TemporaryDirectory(prefix="moveplate-cross-") as root:
        for k in range(SCENARIOS):
            text = scenario(k)
            folders = [os.path.join(root, "%d-%s" % (k, side)) for side in ("native", "target")]
            for f in folders:
                os.mkdir(f)
            a, b = run(here, folders[0], text), run(there, folders[1], text)
            if a[0] != 0:
                failures.append("scenario %d does not run natively (status %d): %s" % (k, a[0], a[2].decode()))
            differing = [what for what, x, y in zip(("status", "trace", "messages", "files"), a, b) if x != y]
            if differing:
                failures.append("scenario %d differs in %s:\n%s" % (k, ", ".join(differing), text))
            else:
                matched += 1
            # A state saved on one side, loaded and run on the other.
            states = [n for n in a[3] if n.endswith(".mpstate")]
            if states:
                state = states[-1]
                after = "load %s\nstep 25\ncreate-blues\nstep 5\ndump\n" % state
                crossed = [os.path.join(root, "%d-%s-crossed" % (k, side)) for side in ("native", "target")]
                for f, source in zip(crossed, reversed(folders)):
                    shutil.copytree(source, f)
                if run(here, crossed[0], after) != run(there, crossed[1], after):
                    failures.append("scenario %d: %s saved on one side runs otherwise on the other" % (k, state))
    for f in failures:
        print("FAIL:", f)
    print("%s: examples and %d of %d scenarios match the native runner" % (os.path.basename(qemu), matched,
                                                                              SCENARIOS))
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
