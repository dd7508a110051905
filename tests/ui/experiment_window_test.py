"""Drives the real window under Xvfb through "Neues Experiment…" with keys
only (two settings x three seeds x 200 steps from the plate as it is), waits
for the experiment window to say it is done, and checks that its chart shows
(a heat map of many colours). With MOVEPLATE_SCREENSHOT set, the experiment
window is kept there as a PNG (the README's picture)."""
import ctypes
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xwindow import fail, without_offer, X, on_xvfb, stop, wait_for# noqa: E402

def die_with_parent():
    """The window ends when the test does, however the test ends."""
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


def origin(x, window):
    """Where a window's top left lies on the screen."""
    x.lib.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                            ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                            ctypes.POINTER(ctypes.c_ulong)]
    ox, oy, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
    x.lib.XTranslateCoordinates(x.dpy, window, x.root, 0, 0, ctypes.byref(ox), ctypes.byref(oy), ctypes.byref(child))
    return ox.value, oy.value


def size(x, window):
    x.lib.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
    root = ctypes.c_ulong()
    px, py = ctypes.c_int(), ctypes.c_int()
    w, h, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
    x.lib.XGetGeometry(x.dpy, window, ctypes.byref(root), ctypes.byref(px), ctypes.byref(py), ctypes.byref(w),
                       ctypes.byref(h), ctypes.byref(border), ctypes.byref(depth))
    return w.value, h.value


def write_png(path, width, height, pixels):
    """pixels: 0xRRGGBB values row by row."""
    raw = b"".join(b"\0" + b"".join(struct.pack(">I", p)[1:] for p in pixels[y * width:(y + 1) * width])
                   for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main(window_binary):
    def in_folder(display):
        folder = tempfile.mkdtemp(prefix="moveplate-experiment")
        try:
            return run(window_binary, display, folder)
        finally:
            shutil.rmtree(folder, ignore_errors=True)
    return on_xvfb("1400x1000x24", in_folder)


def run(window_binary, display, folder):
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", XDG_CONFIG_HOME=without_offer(folder), XDG_RUNTIME_DIR=folder, TMPDIR=folder)
    program = subprocess.Popen([os.path.abspath(window_binary)], env=env, cwd=folder, preexec_fn=die_with_parent)
    x = X(display)
    try:
        main_window = wait_for(lambda: x.find_main("MovePlate"), 30)
        if not main_window or not wait_for(x.client_top, 30):
            fail("the window did not appear")
        time.sleep(0.5)
        top = x.client_top()
        wx, wy = origin(x, main_window)
        for _ in range(2):
            x.click(wx + 178, top + 475)  # "Create Pts" below the plate
            time.sleep(0.2)
        dialog = None
        for _ in range(5):
            x.focus(main_window)
            x.key("x", "Alt_L")  # E&xperiment
            time.sleep(0.3)
            x.key("Return")  # its first entry: "Neues Experiment…"
            dialog = wait_for(lambda: x.find("Neues Experiment"), 5)
            if dialog:
                break
        if not dialog:
            fail("the dialog did not open from the menu by keys")
        time.sleep(0.5)
        x.focus(dialog)
        for key, text in (("g", "10 bis 100, Schritt 15"), ("d", "5, 10, 20, 40"), ("e", "1 bis 3"), ("h", "200"),
                          ("m", "10")):
            x.key(key, "Alt_L")
            x.key("a", "Control_L")
            x.type(text)
        x.key("Return")  # "Starten"
        done = wait_for(lambda: x.find("Experiment: fertig"), 120)
        if not done:
            fail("the experiment did not finish (titles:", x.find("Neues Experiment") and "dialog still open", ")")
        time.sleep(1.0)  # the last picture of the chart
        ex, ey = origin(x, done)
        w, h = size(x, done)
        pixels = x.pixels(ex, ey, w, h, step=1)
        chart = x.pixels(ex + 20, ey + 120, w - 40, 260, step=3)
        colours = len(set(p & 0xFFFFFF for p in chart))
        if colours < 20:
            fail("no chart: %d colours where the heat map should be" % colours)
        keep = os.environ.get("MOVEPLATE_SCREENSHOT")
        if keep:
            write_png(keep, w, h, [p & 0xFFFFFF for p in pixels])
        print("ok: experiment ran from the dialog, %d colours in the chart" % colours)
        return 0
    finally:
        stop(program)


def test_an_experiment_runs_from_the_dialog_and_charts(window_binary):
    assert main(window_binary) == 0
