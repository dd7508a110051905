"""The window for a class on a real X server with a window manager (openbox)
at 1920 x 1080: the start offers the examples beside the window; each
example opens from the menu "Beispiele" by keys, shows its text beside the
plate and plays; the guide (F1) opens whole on the screen; at 200 % a click
on the shown place of plate pixel (100, 100) drops the red node there, as
the runner's dump of the window's session says, and the next start comes
back at 200 %. With
MOVEPLATE_SCREENSHOT_DIR set, the window is kept there at 100 % and 200 %
(window-100.png, window-200.png)."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xwindow import fail, X, on_xvfb, shown_window, stop, wait_for, without_offer# noqa: E402
from experiment_window_test import die_with_parent, origin, size, write_png  # noqa: E402
from screens_test import frame_of  # noqa: E402
from session_test import closed_session  # noqa: E402

WIDTH, HEIGHT = 1920, 1080
EXAMPLES = 10  # the entries of the menu "Beispiele", in its order


def keep(x, name):
    folder = os.environ.get("MOVEPLATE_SCREENSHOT_DIR")
    if folder:
        pixels = x.pixels(0, 0, WIDTH, HEIGHT, step=1)
        write_png(os.path.join(folder, name), WIDTH, HEIGHT, [p & 0xFFFFFF for p in pixels])


def lit(x, left, top, w, h):
    """How many of the area's sampled pixels are neither black nor grey."""
    return sum(1 for p in x.pixels(left, top, w, h, step=5)
               if len({(p >> 16) & 255, (p >> 8) & 255, p & 255}) > 1)


def start(window_binary, env, folder, *args):
    return subprocess.Popen([os.path.abspath(window_binary), *args], env=env, cwd=folder, preexec_fn=die_with_parent)


def examples(window_binary, runner, env, folder, x):
    program = start(window_binary, env, folder)
    try:
        window = wait_for(lambda: x.find_main("MovePlate"), 30)
        offer = wait_for(lambda: x.find("Beispiele"), 30)
        if not window or not offer:
            fail("the window or its offer of the examples did not appear")
        time.sleep(1.0)
        ox, _ = origin(x, offer)
        wx, wy = origin(x, window)
        ww, wh = size(x, window)
        if ox < wx + ww:
            fail("the offer covers the window (%d < %d)" % (ox, wx + ww))
        x.focus(offer)
        x.key("Escape")  # "Leere Platte"
        time.sleep(0.5)
        last = None
        for k in range(EXAMPLES):
            x.focus(window)
            x.key("b", "Alt_L")  # &Beispiele
            time.sleep(0.3)
            for _ in range(k):
                x.key("Down")
            x.key("Return")
            time.sleep(0.5)
            if k > 0:  # "the points of this plate are lost": yes
                box = wait_for(lambda: x.find_box("MovePlate", window), 5)
                if not box:
                    fail("example %d replaced a plate with agents without asking" % k)
                x.focus(box)
                x.key("Return")
            time.sleep(2.5)
            wx, wy = origin(x, window)
            ww, wh = size(x, window)
            plate = lit(x, wx + 8, wy + 40, 777, 450)
            # The text beside the plate: the dock at the window's right, on white.
            text = sum(1 for p in x.pixels(wx + ww - 250, wy + 60, 200, 300, step=5) if p & 0xFFFFFF == 0xFFFFFF)
            picture = x.pixels(wx + 8, wy + 40, 777, 450, step=9)
            print("example %d: %d coloured samples on the plate, %d white beside it" % (k, plate, text))
            if plate < 50 or text < 500 or picture == last:
                fail("example %d did not open, play or show its text" % k)
            last = picture
            if k == 0:
                keep(x, "window-100.png")  # the first example open, at 100 %
        # The guide opens whole on the screen, frame and all.
        x.focus(window)
        x.key("F1")
        guide = wait_for(lambda: x.find("Kurzanleitung"), 10)
        if not guide:
            fail("F1 opened no guide")
        time.sleep(1.0)
        frame = frame_of(x, guide)
        gx, gy = origin(x, frame)
        gw, gh = size(x, frame)
        if gx < 0 or gy < 0 or gx + gw > WIDTH or gy + gh > HEIGHT:
            fail("the guide reaches beyond the screen: %dx%d at %d,%d" % (gw, gh, gx, gy))
        return 0
    finally:
        stop(program)


def scaled_click(window_binary, runner, env, folder, x):
    session = os.path.join(folder, "scaled.mps")
    program = start(window_binary, env, folder, "--record-session", session)
    try:
        window = shown_window(x)
        time.sleep(1.0)
        x.focus(window)
        for key in ("a", "g", "2"):  # &Ansicht > &Größe > &200 %
            x.key(key, "Alt_L" if key == "a" else None)
            time.sleep(0.3)
        time.sleep(1.0)
        wx, wy = origin(x, window)
        # The form begins under the menu bar: the first row of the plate's grey edge.
        ww, _ = size(x, window)
        menu = next(y for y in range(wy, wy + 80) if x.pixels(wx + 4, y, 1, 1)[0] & 0xFFFFFF == 0)
        shown = (wx + 16 + 200, menu + 16 + 200)  # 200 %: plate pixel (100, 100) at 200, 200 of the image
        x.click(*shown)
        time.sleep(0.5)
        text = closed_session(program, x, window, session)
        replay = subprocess.run([os.path.abspath(runner), "-"], input=text + "dump\n", capture_output=True, text=True,
                                timeout=300, cwd=folder)
        dump = replay.stdout
        if "agent 0 x=100 y=100" not in dump or "kind=0" not in dump.split("agent 0 ", 1)[1].split("\n")[0]:
            fail("at 200 %% the click at %d,%d did not drop a red node at 100, 100:\n%s" % (
                shown[0], shown[1], "\n".join(l for l in dump.splitlines() if l.startswith("agent"))[:400]))
        print("200 %%: a click at %d,%d dropped the red node at 100, 100" % shown)
        return 0
    finally:
        stop(program)


def scale_kept(window_binary, env, folder, x):
    """The next start comes back at 200 %; with an example open, the picture."""
    program = start(window_binary, env, folder)
    try:
        window = shown_window(x)
        time.sleep(1.5)
        x.focus(window)
        x.key("b", "Alt_L")  # &Beispiele, its first entry
        time.sleep(0.3)
        x.key("Return")
        time.sleep(4.0)
        wx, wy = origin(x, window)
        ww, wh = size(x, window)
        if ww < 1500:
            fail("the window did not come back at 200 %% (%d px wide)" % ww)
        if lit(x, wx + 16, wy + 60, 1500, 800) < 200:
            fail("the example does not show at 200 %")
        keep(x, "window-200.png")
        return 0
    finally:
        stop(program)


def main(window_binary, runner):
    if not shutil.which("openbox"):
        fail("openbox is not installed (scripts/setup.sh installs it)")

    def work(display):
        folder = tempfile.mkdtemp(prefix="moveplate-class")
        env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", XDG_CONFIG_HOME=folder, TMPDIR=folder,
                   XDG_RUNTIME_DIR=folder, HOME=folder)
        manager = subprocess.Popen(["openbox", "--sm-disable"], env=env, preexec_fn=die_with_parent,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            time.sleep(1.0)
            x = X(display)
            status = examples(window_binary, runner, env, folder, x)
            # The next start: the offer off, and the size as chosen there.
            without_offer(folder)
            return (status or scaled_click(window_binary, runner, env, folder, x)
                    or scale_kept(window_binary, env, folder, x))
        finally:
            stop(manager)
            shutil.rmtree(folder, ignore_errors=True)
    return on_xvfb("%dx%dx24" % (WIDTH, HEIGHT), work)


def test_examples_guide_and_scale_on_a_classroom_screen(window_binary, runner):
    assert main(window_binary, runner) == 0
