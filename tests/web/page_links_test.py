"""What the page does with links, sessions and states it cannot or should not
play, in Debian's Chromium: every refusal in German in the error box, a link
bounded while it is inflated, a link of many steps that asks first, a replay
cancelled mid-way with the input given meanwhile taken after it, names a
scenario cannot hold carried into the session, a state larger than the
page's memory refused before it is read, and messages that come before the
core is ready kept."""
import base64
import os
import shutil
import subprocess
import sys
import tempfile
import zlib

from page_driver import served_page, wait
from selenium.webdriver.common.by import By


def link(text):
    """A fragment as the page packs one (raw deflate, base64url)."""
    z = zlib.compressobj(9, zlib.DEFLATED, -15)
    packed = z.compress(text.encode()) + z.flush()
    return base64.urlsafe_b64encode(packed).decode().rstrip("=")


DAMAGED = "Abspielen fehlgeschlagen: der Link ist beschädigt: er enthält kein Szenario"
TOO_LARGE = "Abspielen fehlgeschlagen: größer als 16 MiB, mehr darf ein Szenario nicht sein"
NO_FILES = "Abspielen fehlgeschlagen: Zeile 2: „%s“ schreibt eine Datei, und das tut die Seite nicht"
LINE_2 = "Abspielen fehlgeschlagen: Zeile 2: "

# (fragment, the box's text, whether the runner refuses the line as well)
REFUSED = [
    (link("pause\n" * 3_000_000), TOO_LARGE, False),
    (link("#" * 40_000_000 + "\ncreate-pts\n"), TOO_LARGE, False),
    ("!!!***", DAMAGED, False),
    ("A", DAMAGED, False),
    (link("create-pts\nstep 10\n")[:-6], DAMAGED, False),
    ("bm90IGRlZmxhdGU", DAMAGED, False),
    ("", DAMAGED, False),
    (link("create-pts\nvideo v.mp4\n"), NO_FILES % "video", False),
    (link("create-pts\npng ../../x.png\n"), NO_FILES % "png", False),
    (link("create-pts\nsave ../x.mpstate\n"), NO_FILES % "save", False),
    (link("create-pts\nrecord r.csv 1\n"), NO_FILES % "record", False),
    (link("create-pts\nload\t/etc/passwd\n"),
     "Abspielen fehlgeschlagen: der Link lädt „/etc/passwd“, und ein Link kann keinen Zustand mitbringen: "
     "die Sitzung mit ihrem Zustand weitergeben", False),
    (link("create-pts\nsweep\n"), LINE_2 + "unbekannter Befehl 'sweep'", True),
    (link("create-pts\nradius 😀\n"), LINE_2 + "'😀' ist keine 32-Bit-Ganzzahl", True),
    (link("create-pts\nstep abc\n"), LINE_2 + "'abc' ist keine 32-Bit-Ganzzahl", True),
    (link("create-pts\nstep 1e3\n"), LINE_2 + "'1e3' ist keine 32-Bit-Ganzzahl", True),
    (link("create-pts\nstep 0x10\n"), LINE_2 + "'0x10' ist keine 32-Bit-Ganzzahl", True),
    (link("create-pts\nsteps 10\n"), LINE_2 + "unbekannter Befehl 'steps'", True),
    (link("create-pts\nstepx 7\n"), LINE_2 + "unbekannter Befehl 'stepx'", True),
    (link("create-pts\nstep -5\n"), LINE_2 + "'step' nimmt eine Anzahl ab 0", True),
]


def stats_line(s):
    return "stats step=%(step)d agents=%(agents)d red=%(red)d blue=%(blue)d yellow=%(yellow)d bonds=%(bonds)d" % s


def main(page, runner):
    runner = os.path.abspath(runner)
    with served_page(page) as (driver, address), tempfile.TemporaryDirectory() as folder:
        js = driver.execute_script
        box = lambda: driver.find_element(By.ID, "error-text").get_attribute("textContent")  # noqa: E731

        for fragment, text, runner_refuses in REFUSED:
            driver.get("about:blank")  # else only the fragment changes: the same page plays it
            driver.get(address + "#s=" + fragment)
            wait(lambda: js("return document.body.dataset.replayed == 'cancelled'"), 30)
            assert driver.find_element(By.ID, "error").is_displayed(), fragment[:40]
            assert box() == text, (box(), text)
            # Nothing played, and a reload plays nothing again.
            assert driver.find_element(By.ID, "count").text == "0000"
            assert js("return location.hash") == "", js("return location.hash")[:40]
            if runner_refuses:
                line = zlib.decompress(base64.urlsafe_b64decode(fragment + "=" * (-len(fragment) % 4)), -15)
                done = subprocess.run([runner, "-"], input=line, capture_output=True, timeout=60, cwd=folder)
                assert done.returncode == 2, (line, done.returncode)
        assert os.listdir(folder) == [], os.listdir(folder)
        print(len(REFUSED), "refused links, each in German")

        # A link of two billion steps asks; not played, it is gone from the address.
        long_link = address + "#s=" + link("create-pts\nstep 2000000000\n")
        driver.get("about:blank")
        driver.get(long_link)
        wait(lambda: driver.find_element(By.ID, "ask").is_displayed())
        assert driver.find_element(By.ID, "ask-text").text == \
            "Der Link spielt 2.000.000.001 Schritte ab. Das kann lange dauern. Abspielen?"
        driver.find_element(By.ID, "ask-no").click()
        wait(lambda: js("return document.body.dataset.replayed == 'cancelled'"))
        assert js("return location.hash") == "" and driver.find_element(By.ID, "count").text == "0000"

        # Played, then cancelled: the clicks given meanwhile come after the
        # replayed steps, and the session replays in the runner to the plate.
        # The link pasted into the open page plays there.
        js("location.hash = arguments[0]", long_link.split("#")[1])
        wait(lambda: driver.find_element(By.ID, "ask").is_displayed())
        driver.find_element(By.ID, "ask-go").click()
        wait(lambda: js("return document.getElementById('progress').value > 0"))
        for name in ("create-blues", "pause"):
            driver.find_element(By.ID, name).click()
        assert driver.find_element(By.ID, "count").text == "0100"  # held: not yet
        driver.find_element(By.ID, "cancel-replay").click()
        wait(lambda: js("return document.body.dataset.replayed == 'cancelled'"))
        wait(lambda: driver.find_element(By.ID, "count").text == "0150")
        session = js("return await window.movePlate.session()")
        lines = session.splitlines()
        assert lines[0] == "create-pts" and lines[1].startswith("step ") and lines[2:] == ["create-blues", "pause"], lines
        shown = js("return await window.movePlate.picture()")
        replay = subprocess.run([runner, "-"], input=session + "stats\n", capture_output=True, text=True, timeout=300)
        assert replay.stdout.strip().splitlines()[-1] == stats_line(shown), (replay.stdout, shown)
        print("a long link asked first; cancelled at", lines[1])

        # A state named with a blank or '#': the session names it as one
        # word, and plays with the file chosen under its own name. The state
        # is paused, so the plate stays as it was loaded.
        made = subprocess.run([runner, "-"], cwd=folder, input="create-pts\nstep 9\npause\nsave s.mpstate\n", text=True,
                              capture_output=True, timeout=60)
        assert made.returncode == 0
        for name in ("my state.mpstate", "a#b.mpstate"):
            driver.get(address)
            wait(lambda: js("return document.body.dataset.ready == '1'"))
            chosen = os.path.join(folder, name)
            shutil.copy(os.path.join(folder, "s.mpstate"), chosen)
            driver.find_element(By.ID, "load-state").send_keys(chosen)
            wait(lambda: driver.find_element(By.ID, "count").text == "0100")
            saved = js("return await window.movePlate.sessionFile()")
            word = name.replace(" ", "_").replace("#", "_")
            assert "\nload %s\n" % word in saved, saved
            with open(os.path.join(folder, "sitzung.mps"), "w") as f:
                f.write(saved)
            js("document.body.dataset.replayed = ''")
            driver.find_element(By.ID, "play-session").send_keys(os.path.join(folder, "sitzung.mps") + "\n" + chosen)
            wait(lambda: js("return document.body.dataset.replayed == '1'"))
            assert not driver.find_element(By.ID, "error").is_displayed(), box()
            played = js("return await window.movePlate.picture()")
            assert saved.strip().splitlines()[-1] == "# ende: " + stats_line(played), (saved, played)
            shutil.copy(chosen, os.path.join(folder, word))
            replay = subprocess.run([runner, "sitzung.mps"], cwd=folder, capture_output=True, text=True, timeout=60)
            assert replay.returncode == 0, replay.stderr
        print("names with a blank and '#' carried as one word")

        # A state beyond the page's memory: refused by its size, unread.
        big = os.path.join(folder, "gross.mpstate")
        with open(big, "wb") as f:
            f.truncate(1_500_000_000)
        driver.get(address)
        wait(lambda: js("return document.body.dataset.ready == '1'"))
        driver.find_element(By.ID, "load-state").send_keys(big)
        wait(lambda: driver.find_element(By.ID, "error").is_displayed())
        assert box() == "Laden fehlgeschlagen: gross.mpstate\nZu wenig Arbeitsspeicher: der Zustand hat 1431 MB, " \
                        "die Seite lädt höchstens 512 MB", box()
        os.remove(big)

        # Messages sent to a fresh worker before its core is ready are kept.
        early = js("""
            const w = new Worker('plate_worker.js');
            w.postMessage({ type: 'command', line: 'create-pts' });
            w.postMessage({ type: 'session', id: 1 });
            const m = await new Promise((resolve) => w.addEventListener('message', (e) => e.data.id == 1 && resolve(e.data)));
            w.terminate();
            return m.session;""")
        assert early == "create-pts\n", early
        print("1 passed, 0 failed")
        return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
