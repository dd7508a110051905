"""Starts the real program under Xvfb, makes it create agents, checks that the
plate changes on screen, closes the window and expects a clean exit."""
import ctypes
import ctypes.util
import os
import shutil
import subprocess
import sys
import time

SKIP = 77


def main(binary):
    if not shutil.which("Xvfb"):
        print("skipped: Xvfb is not installed")
        return SKIP
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    line = xvfb.stdout.readline().strip()
    if not line:
        print("skipped: Xvfb could not start")
        return SKIP
    display = ":" + line.decode()
    try:
        return run(binary, display)
    finally:
        xvfb.terminate()
        xvfb.wait()


class X:
    """The few Xlib calls the test needs."""

    def __init__(self, display):
        self.lib = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
        self.tst = ctypes.cdll.LoadLibrary(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        lib = self.lib
        lib.XOpenDisplay.restype = ctypes.c_void_p
        lib.XDefaultRootWindow.restype = ctypes.c_ulong
        lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        lib.XInternAtom.restype = ctypes.c_ulong
        lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        lib.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                   ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                   ctypes.POINTER(ctypes.c_uint)]
        lib.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
        lib.XGetImage.restype = ctypes.c_void_p
        lib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        lib.XGetPixel.restype = ctypes.c_ulong
        lib.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        lib.XDestroyImage = None
        lib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        lib.XFlush.argtypes = [ctypes.c_void_p]
        self.tst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                  ctypes.c_ulong]
        self.tst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.dpy = lib.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError("cannot open display " + display)
        self.root = lib.XDefaultRootWindow(self.dpy)

    def find(self, name, window=None):
        window = self.root if window is None else window
        title = ctypes.c_char_p()
        if self.lib.XFetchName(self.dpy, window, ctypes.byref(title)) and title.value == name.encode():
            return window
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self.lib.XQueryTree(self.dpy, window, ctypes.byref(root), ctypes.byref(parent),
                                   ctypes.byref(children), ctypes.byref(count)):
            return None
        for i in range(count.value):
            found = self.find(name, children[i])
            if found:
                return found
        return None

    def pixels(self, x, y, w, h, step=7):
        image = self.lib.XGetImage(self.dpy, self.root, x, y, w, h, 0xFFFFFFFF, 2)  # ZPixmap
        return tuple(self.lib.XGetPixel(image, i, j) for j in range(0, h, step) for i in range(0, w, step))

    def click(self, x, y):
        self.tst.XTestFakeMotionEvent(self.dpy, -1, x, y, 0)
        self.tst.XTestFakeButtonEvent(self.dpy, 1, 1, 0)
        self.tst.XTestFakeButtonEvent(self.dpy, 1, 0, 0)
        self.lib.XFlush(self.dpy)

    def client_top(self):
        """The plate window's top: the first black row under the menu bar."""
        for y in range(0, 80):
            if self.pixels(4, y, 1, 1)[0] & 0xFFFFFF == 0:
                return y
        return 0

    def close(self, window):
        """Asks the window to close, as a window manager's close button does."""
        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                        ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]
        event = ClientMessage()
        event.type = 33  # ClientMessage
        event.window = window
        event.message_type = self.lib.XInternAtom(self.dpy, b"WM_PROTOCOLS", 0)
        event.format = 32
        event.data[0] = self.lib.XInternAtom(self.dpy, b"WM_DELETE_WINDOW", 0)
        self.lib.XSendEvent(self.dpy, window, 0, 0, ctypes.byref(event))
        self.lib.XFlush(self.dpy)


def run(binary, display):
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb")
    program = subprocess.Popen([binary], env=env)
    try:
        x = X(display)
        window = None
        for _ in range(100):
            window = x.find("MovePlate")
            if window:
                break
            time.sleep(0.1)
        if not window:
            print("FAIL: no window named MovePlate appeared")
            return 1
        top = 0
        for _ in range(50):  # until the plate window is drawn under the menu bar
            top = x.client_top()
            if top > 0:
                break
            time.sleep(0.1)
        time.sleep(0.5)  # without a window manager the window sits at 0, 0, the menu bar above the plate
        for _ in range(5):
            x.click(144 + 30, top + 469 + 7)  # "Create Pts"
            time.sleep(0.05)
        # A small population can settle into a still picture within seconds:
        # look while it is still moving.
        time.sleep(0.2)
        first = second = x.pixels(8, top + 8, 777, 450)
        for _ in range(20):
            time.sleep(0.1)
            second = x.pixels(8, top + 8, 777, 450)
            if second != first:
                break
        if first == second:
            print("FAIL: the plate did not change")
            return 1
        if len(set(second)) < 3:
            print("FAIL: the plate shows no agents")
            return 1
        x.close(window)
        code = program.wait(timeout=20)
        if code != 0:
            print("FAIL: exit status", code)
            return 1
        print("1 passed, 0 failed")
        return 0
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
