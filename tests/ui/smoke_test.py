"""Starts the real program under Xvfb, makes it create agents, checks that the
plate changes on screen, records a short video and saves a picture through the
menu's shortcuts and file dialogs, closes the window and expects a clean exit."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xwindow import X, fail, on_xvfb, png_size, save_through_dialog, stop, video_frames, wait_for, without_offer  # noqa: E402

def main(binary):
    return on_xvfb("1280x800x24", lambda display: run(binary, display))


def run(binary, display):
    folder = tempfile.mkdtemp(prefix="moveplate-smoke")
    try:
        return run_in(binary, display, folder)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def run_in(binary, display, folder):
    # Its own config folder, so the file dialog remembers nothing from elsewhere.
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", XDG_CONFIG_HOME=without_offer(folder), TMPDIR=folder,
               XDG_RUNTIME_DIR=folder)
    program = subprocess.Popen([os.path.abspath(binary)], env=env, cwd=folder)
    try:
        x = X(display)
        window = None
        for _ in range(100):
            window = x.find_main("MovePlate")
            if window:
                break
            time.sleep(0.1)
        if not window:
            fail("no window named MovePlate appeared")
        top = 0
        for _ in range(50):  # until the plate window is drawn under the menu bar
            top = x.client_top()
            if top > 0:
                break
            time.sleep(0.1)
        time.sleep(0.5)  # without a window manager the window sits at 0, 0, the menu bar above the plate
        # A click may come before the window takes input, and a small population can
        # settle into a still picture within seconds: add agents again until it moves.
        moved = False
        for _ in range(10):
            for _ in range(5):
                x.click(144 + 30, top + 469 + 7)  # "Create Pts"
                time.sleep(0.05)
            time.sleep(0.2)  # the new agents drawn, so a change after this is a step
            first = x.pixels(8, top + 8, 777, 450)
            changed = wait_for(lambda: (lambda p: p if p != first else None)(x.pixels(8, top + 8, 777, 450)), 10)
            if changed:
                second = changed
                moved = True
                break
        if not moved:
            fail("the plate did not change")
        if len(set(second)) < 3:
            fail("the plate shows no agents")
        movie = os.path.join(folder, "movie.mp4")
        if not save_through_dialog(x, window, "r", "Video aufnehmen", movie):
            fail("the recording's file dialog did not take a path")
        # Recorded pictures come with steps: wait until the step counter's
        # monitor ("Schritte:") has changed twice (however slow the machine; the
        # plate itself may have settled into a still picture), then stop. The
        # file appears only once the recording is closed, so the key is sent
        # again until it does.
        for _ in range(2):
            before = x.pixels(700, top + 468, 88, 13, 1)
            wait_for(lambda: x.pixels(700, top + 468, 88, 13, 1) != before, 30)
        for _ in range(3):
            x.focus(window)
            time.sleep(0.6)  # Qt takes a new keyboard focus after a short delay; a key before it is lost
            x.key("r", "Control_L")  # stops the recording
            if wait_for(lambda: os.path.exists(movie), 10):
                break
        frames = wait_for(lambda: os.path.exists(movie) and video_frames(movie), 30)
        if not frames:
            fail("no playable video at", movie)
        picture = os.path.join(folder, "picture.png")
        if not save_through_dialog(x, window, "e", "Bild speichern", picture):
            fail("the picture's file dialog did not take a path")
        size = wait_for(lambda: os.path.exists(picture) and png_size(picture), 5)
        if size != (777, 450):
            fail("the saved picture is", size, "not 777 x 450")
        print("video of", frames, "pictures, picture of", size)
        x.close(window)
        code = program.wait(timeout=20)
        if code != 0:
            fail("exit status", code)
        return 0
    finally:
        stop(program)


def test_the_window_steps_records_a_video_saves_a_picture_and_closes(window_binary):
    assert main(window_binary) == 0
