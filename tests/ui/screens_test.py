"""The real window under Xvfb with a window manager (openbox) on a small
screen (1024 x 700) and a large one (1600 x 960, maximized): the whole
window, frame and title bar included, lies on the screen, and on the large
screen the panel takes the room. With MOVEPLATE_SCREENSHOT_DIR set, each
screen is kept there as window-WIDTHxHEIGHT.png (the README's pictures)."""
import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xwindow import fail, without_offer, X, on_xvfb, shown_window, stop# noqa: E402
from experiment_window_test import die_with_parent, origin, size, write_png  # noqa: E402


def frame_of(x, window):
    """The window manager's frame around a window: its ancestor just below the root."""
    x.lib.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                 ctypes.POINTER(ctypes.c_uint)]
    while True:
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        x.lib.XQueryTree(x.dpy, window, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(children),
                         ctypes.byref(count))
        if parent.value in (0, x.root):
            return window
        window = parent.value


def maximize(x, window):
    """Asks the window manager to maximize a window, as its title bar's button does."""
    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]
    atom = lambda name: x.lib.XInternAtom(x.dpy, name, 0)  # noqa: E731
    event = ClientMessage()
    event.type = 33
    event.window = window
    event.message_type = atom(b"_NET_WM_STATE")
    event.format = 32
    event.data[0] = 1  # add
    event.data[1] = atom(b"_NET_WM_STATE_MAXIMIZED_VERT")
    event.data[2] = atom(b"_NET_WM_STATE_MAXIMIZED_HORZ")
    x.lib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x.lib.XSendEvent(x.dpy, x.root, 0, (1 << 20) | (1 << 19), ctypes.byref(event))
    x.lib.XFlush(x.dpy)


def one_screen(window_binary, width, height):
    def work(display):
        folder = tempfile.mkdtemp(prefix="moveplate-screen")
        env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", XDG_CONFIG_HOME=without_offer(folder), TMPDIR=folder,
                   XDG_RUNTIME_DIR=folder, HOME=folder)
        manager = subprocess.Popen(["openbox", "--sm-disable"], env=env, preexec_fn=die_with_parent,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        program = None
        try:
            time.sleep(1.0)  # the manager takes the screen
            program = subprocess.Popen([os.path.abspath(window_binary)], env=env, cwd=folder,
                                       preexec_fn=die_with_parent)
            x = X(display)
            window = shown_window(x, "no window at %dx%d" % (width, height))
            time.sleep(1.0)
            large = width >= 1600
            if large:
                maximize(x, window)
                time.sleep(1.0)
            wx, wy = origin(x, window)
            for k in range(3):  # "Create Pts", under the plate
                x.click(wx + 178, wy + 495)
                time.sleep(0.3)
            time.sleep(1.5)
            frame = frame_of(x, window)
            fx, fy = origin(x, frame)
            fw, fh = size(x, frame)
            cw, ch = size(x, window)
            print("%dx%d: frame %dx%d at %d,%d; window %dx%d" % (width, height, fw, fh, fx, fy, cw, ch))
            if frame == window:
                fail("no window manager frame")
            if fx < 0 or fy < 0 or fx + fw > width or fy + fh > height:
                fail("the window reaches beyond the %dx%d screen" % (width, height))
            if large and cw < width - 100:
                fail("maximized, the window does not take the screen (%d of %d)" % (cw, width))
            keep = os.environ.get("MOVEPLATE_SCREENSHOT_DIR")
            if keep:
                pixels = x.pixels(0, 0, width, height, step=1)
                write_png(os.path.join(keep, "window-%dx%d.png" % (width, height)), width, height,
                          [p & 0xFFFFFF for p in pixels])
            return 0
        finally:
            if program:
                stop(program)
            stop(manager)
            shutil.rmtree(folder, ignore_errors=True)
    return on_xvfb("%dx%dx24" % (width, height), work)


def main(window_binary):
    if not shutil.which("openbox"):
        fail("openbox is not installed (scripts/setup.sh installs it)")
    status = 0
    for width, height in ((1024, 700), (1600, 960)):
        status = status or one_screen(window_binary, width, height)
    return status


def test_the_window_fits_small_and_large_screens_with_a_window_manager(window_binary):
    assert main(window_binary) == 0
