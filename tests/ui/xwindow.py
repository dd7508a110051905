"""What the window tests under Xvfb share: a private X server, the few Xlib
calls they need (finding windows, reading pixels, faking keys and clicks),
waiting for what the screen shows, and failing with words."""
import ctypes
import ctypes.util
import os
import shutil
import struct
import subprocess
import time

import pytest


def fail(*words):
    """Ends the test with the words, as print would join them."""
    pytest.fail(" ".join(str(w) for w in words), pytrace=False)


def on_xvfb(screen, work):
    """work(display) on a private Xvfb of that screen, stopped after; a failure where Xvfb cannot start."""
    if not shutil.which("Xvfb"):
        fail("Xvfb is not installed (scripts/setup.sh installs it)")
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    line = xvfb.stdout.readline().strip()
    if not line:
        fail("Xvfb could not start")
    try:
        return work(":" + line.decode())
    finally:
        xvfb.terminate()
        xvfb.wait()


def stop(program):
    """Ends a program the test started, if it still runs."""
    if program.poll() is None:
        program.kill()
        program.wait()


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
        self.tst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        lib.XStringToKeysym.restype = ctypes.c_ulong
        lib.XStringToKeysym.argtypes = [ctypes.c_char_p]
        lib.XKeysymToKeycode.restype = ctypes.c_ubyte
        lib.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        lib.XKeycodeToKeysym.restype = ctypes.c_ulong
        lib.XKeycodeToKeysym.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int]
        lib.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
        lib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        lib.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong)] + \
            [ctypes.POINTER(ctypes.c_int)] * 2 + [ctypes.POINTER(ctypes.c_uint)] * 4
        # A window can vanish between finding and using it: ignore the error
        # rather than let Xlib end the test.
        handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
        self.on_error = handler_type(lambda display, event: 0)
        lib.XSetErrorHandler.argtypes = [handler_type]
        lib.XSetErrorHandler(self.on_error)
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

    def find_all(self, name, window=None, found=None):
        found = [] if found is None else found
        window = self.root if window is None else window
        title = ctypes.c_char_p()
        if self.lib.XFetchName(self.dpy, window, ctypes.byref(title)) and title.value == name.encode():
            found.append(window)
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if self.lib.XQueryTree(self.dpy, window, ctypes.byref(root), ctypes.byref(parent),
                               ctypes.byref(children), ctypes.byref(count)):
            for i in range(count.value):
                self.find_all(name, children[i], found)
        return found

    def area(self, window):
        root = ctypes.c_ulong()
        x, y = ctypes.c_int(), ctypes.c_int()
        w, h, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        if not self.lib.XGetGeometry(self.dpy, window, ctypes.byref(root), ctypes.byref(x), ctypes.byref(y),
                                     ctypes.byref(w), ctypes.byref(h), ctypes.byref(border), ctypes.byref(depth)):
            return 0
        return w.value * h.value

    def find_main(self, name):
        """The largest window of that name: Qt also names a 1 x 1 helper window after the program."""
        best, area = None, 0
        for window in self.find_all(name):
            if self.area(window) > area:
                best, area = window, self.area(window)
        return best if area > 1 else None

    def find_box(self, name, main):
        """A message box of that name beside the main window, or None."""
        boxes = [w for w in self.find_all(name) if w != main and self.area(w) > 1]
        return boxes[0] if boxes else None

    def pixels(self, x, y, w, h, step=7):
        image = self.lib.XGetImage(self.dpy, self.root, x, y, w, h, 0xFFFFFFFF, 2)  # ZPixmap
        return tuple(self.lib.XGetPixel(image, i, j) for j in range(0, h, step) for i in range(0, w, step))

    def click(self, x, y):
        self.tst.XTestFakeMotionEvent(self.dpy, -1, x, y, 0)
        self.tst.XTestFakeButtonEvent(self.dpy, 1, 1, 0)
        self.tst.XTestFakeButtonEvent(self.dpy, 1, 0, 0)
        self.lib.XFlush(self.dpy)

    def key(self, name, modifier=None):
        """Presses and releases one key, by keysym name, with an optional modifier held."""
        keysym = self.lib.XStringToKeysym(name.encode())
        code = self.lib.XKeysymToKeycode(self.dpy, keysym)
        if modifier is None and self.lib.XKeycodeToKeysym(self.dpy, code, 0) != keysym:
            modifier = "Shift_L"  # the symbol sits on the shifted level
        held = self.lib.XKeysymToKeycode(self.dpy, self.lib.XStringToKeysym(modifier.encode())) if modifier else 0
        if held:
            self.tst.XTestFakeKeyEvent(self.dpy, held, 1, 0)
        self.tst.XTestFakeKeyEvent(self.dpy, code, 1, 0)
        self.tst.XTestFakeKeyEvent(self.dpy, code, 0, 0)
        if held:
            self.tst.XTestFakeKeyEvent(self.dpy, held, 0, 0)
        self.lib.XSync(self.dpy, 0)

    def type(self, text):
        names = {"/": "slash", ".": "period", "-": "minus", "_": "underscore", "~": "asciitilde", ",": "comma",
                 " ": "space"}
        for c in text:
            self.key(names.get(c, c))
            time.sleep(0.01)

    def focus(self, window):
        """Gives a window the keyboard, as a window manager does for a new dialog."""
        self.lib.XSetInputFocus(self.dpy, window, 2, 0)  # RevertToParent, CurrentTime
        self.lib.XSync(self.dpy, 0)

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


def without_offer(folder):
    """The window's settings in folder (its XDG_CONFIG_HOME) with the examples'
    offer at start turned off, so the plate alone comes up; gives folder."""
    os.makedirs(os.path.join(folder, "MovePlate"), exist_ok=True)
    with open(os.path.join(folder, "MovePlate", "MovePlate.conf"), "w") as conf:
        conf.write("[start]\nexamples=false\n")
    return folder


def wait_for(condition, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    return None


def shown_window(x, failure="no window"):
    """The main window once it is shown (30 s at most); the test fails with
    failure when it is not."""
    window = wait_for(lambda: x.find_main("MovePlate"), 30)
    if not window:
        fail(failure)
    return window


def save_through_dialog(x, main, shortcut, title, path):
    """Opens a file dialog by its shortcut and gives it a path. Without a window
    manager a key can reach a window before it has the keyboard, so each stage
    is retried until its effect shows."""
    for _ in range(3):
        x.focus(main)
        x.key(shortcut, "Control_L")
        dialog = wait_for(lambda: x.find(title), 5)
        if not dialog:
            continue
        for _ in range(3):
            time.sleep(0.3)  # the dialog puts its focus on the name field once shown
            x.focus(dialog)
            x.key("a", "Control_L")
            x.type(path)
            x.key("Return")
            if wait_for(lambda: not x.find(title), 3):
                return True
    return False


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


def video_frames(path):
    if not shutil.which("ffprobe"):
        return -1
    out = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                          "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", path],
                         capture_output=True, text=True)
    return int(out.stdout.strip() or 0) if out.returncode == 0 else 0


