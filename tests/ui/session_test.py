"""Drives the real window under Xvfb through a session of buttons, clicks on
the plate, scroll bars, the check box, Pause and Step while it records the
session (moveplate --record-session), closes it, and checks that the runner,
given the recorded scenario with `stats` appended, prints exactly the line
the session ended with."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xwindow import fail, without_offer, X, on_xvfb, shown_window, stop, wait_for# noqa: E402


def main(window_binary, runner):
    def in_folder(display):
        folder = tempfile.mkdtemp(prefix="moveplate-session")
        try:
            return run(window_binary, runner, display, folder)
        finally:
            shutil.rmtree(folder, ignore_errors=True)
    return on_xvfb("1400x900x24", in_folder)


def replayed(runner, text, folder=None):
    """The last `stats` line the runner prints for the scenario with `stats`
    appended, run from folder (where a session's start state lies)."""
    replay = subprocess.run([runner, "-"], input=text + "stats\n", capture_output=True, text=True, timeout=300,
                            cwd=folder)
    last = [line for line in replay.stdout.splitlines() if line.startswith("stats ")]
    return last[-1] if replay.returncode == 0 and last else "runner failed: " + replay.stderr


def closed_session(program, x, window, session):
    """Closes the window as a window manager would; the session file, or None."""
    x.close(window)
    if program.wait(timeout=60) != 0:
        fail("exit status", program.returncode)
    with open(session) as f:
        return f.read()


def run(window_binary, runner, display, folder):
    session = os.path.join(folder, "session.mps")
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", XDG_CONFIG_HOME=without_offer(folder), XDG_RUNTIME_DIR=folder, TMPDIR=folder)
    program = subprocess.Popen([os.path.abspath(window_binary), "--record-session", session], env=env, cwd=folder)
    x = X(display)
    try:
        window = shown_window(x, "no window named MovePlate appeared")
        top = wait_for(x.client_top, 30)
        if not top:
            fail("the plate was not drawn")
        time.sleep(0.5)

        def press(cx, cy, times=1):
            for _ in range(times):
                x.click(cx, top + cy)
                time.sleep(0.15)

        press(144 + 30, 469 + 7, 2)          # Create Pts
        press(400, 8 + 220)                   # a red node on the plate
        press(512 + 97 - 6, 469 + 7, 3)       # MausRadius, right arrow
        press(300, 8 + 150)                   # the pointer over the plate, another node
        press(342 + 33, 469 + 7)              # Attract/Repel
        press(6 + 5, 492 + 6)                 # Zellen markieren off
        press(144 + 34, 509 + 7)              # Create Yellows
        press(144 + 5, 571 + 7, 2)            # Anlager Dist. Gelb, left arrow
        press(216 + 34, 491 + 7)              # Pause
        press(622 + 34, 550 + 7, 3)           # Step
        press(144 + 97 - 6, 535 + 7)          # Mindestabstand, right arrow
        press(216 + 34, 491 + 7)              # Pause again
        time.sleep(0.5)
        text = closed_session(program, x, window, session)
        print(text if len(text) < 4000 else text[:4000] + "…")
        for command in ("create-pts", "click", "radius ", "attract-repel", "cells off", "create-yellows",
                        "dist-gelb ", "pause\nstep 1\npause", "min-dist ", "mouse "):
            if command not in text:
                fail("the session has no", repr(command))
        ending = [line for line in text.splitlines() if line.startswith("# ende: ")]
        if len(ending) != 1:
            fail("no single '# ende: ' line")
        last = replayed(runner, text)
        if last != ending[0][len("# ende: "):]:
            fail("the runner gives", last, "not", ending[0])
        print("replayed:", last)
    finally:
        stop(program)
    # `moveplate STATE` opens a saved state: a session begun then starts from it.
    state = os.path.join(folder, "given.mpstate")
    made = subprocess.run([runner, "-"], input="seed 8\ncreate-pts\nstep 10\nsave " + state + "\n", text=True,
                          capture_output=True)
    if made.returncode != 0:
        fail("the runner could not save a state:", made.stderr)
    second = os.path.join(folder, "second.mps")
    program = subprocess.Popen([os.path.abspath(window_binary), state, "--record-session", second], env=env,
                               cwd=folder)
    try:
        window = shown_window(x, "no window for the state")
        time.sleep(1)
        text = closed_session(program, x, window, second)
        lines = text.splitlines()
        if not lines[1].startswith("load ") or " agents=100 " not in lines[-1]:
            fail("the window did not start from the given state:", text)
        if replayed(runner, text, folder) != lines[-1][len("# ende: "):]:
            fail("replayed", replayed(runner, text, folder), "not", lines[-1])
    finally:
        stop(program)
    return lost_session(window_binary, env, x, folder) or fifo_given(window_binary, env, x, folder)


def dismissed_box(x, window, seconds):
    """Presses Return on the message box that appears within seconds; whether one did."""
    box = wait_for(lambda: x.find_box("MovePlate", window), seconds)
    if not box:
        return False
    time.sleep(0.3)
    x.focus(box)
    x.key("Return")
    return True


def lost_session(window_binary, env, x, folder):
    """A session whose folder is gone before the window closes cannot be
    written: the error box says so and the program ends with status 1."""
    gone = os.path.join(folder, "gone")
    os.mkdir(gone)
    program = subprocess.Popen([os.path.abspath(window_binary), "--record-session", os.path.join(gone, "s.mps")],
                               env=env, cwd=folder)
    try:
        window = wait_for(lambda: x.find_main("MovePlate"), 30)
        time.sleep(1)
        shutil.rmtree(gone)
        x.close(window)
        if not dismissed_box(x, window, 30):
            fail("no error box for the lost session")
        if program.wait(timeout=60) != 1:  # before: 0, as if all was written
            fail("a lost session ended with status", program.returncode)
        return 0
    finally:
        stop(program)


def fifo_given(window_binary, env, x, folder):
    """`moveplate FIFO` with nobody writing: the window says so within the
    input's bound and stays usable (before: black, not closable, for 30 s)."""
    fifo = os.path.join(folder, "nobody.mpstate")
    os.mkfifo(fifo)
    program = subprocess.Popen([os.path.abspath(window_binary), fifo], env=env, cwd=folder)
    try:
        window = wait_for(lambda: x.find_main("MovePlate"), 30)
        if not window or not dismissed_box(x, window, 30):
            fail("no error box for a FIFO nobody writes")
        time.sleep(0.5)
        x.close(window)
        if program.wait(timeout=60) != 0:
            fail("exit status", program.returncode)
        return 0
    finally:
        stop(program)


def test_a_recorded_session_replays_to_the_line_it_ended_with(window_binary, runner):
    assert main(window_binary, runner) == 0
