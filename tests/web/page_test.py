"""The page in Debian's Chromium (headless, driven by its driver through
Selenium), served on 127.0.0.1 and a free port: agents created, a scroll
bar moved with the keyboard, the mouse on the plate and a click, Pause and
Step. The page's session, replayed by the native runner, gives a picture
equal to the canvas pixel for pixel and the count the page shows; the saved
session replays to its `# ende:` line; the copied link, opened in a new
tab, replays to the same pixels; a command the plate refuses and a state
that is no state show the error box with the window's text; a session that
starts from a state plays when the state is chosen with it; a large state
loads and its pictures keep coming."""
import os
import subprocess
import sys
import tempfile
import time
import zlib

from page_driver import served_page, wait
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys


def png_pixels(path):
    """The runner's PNG (8-bit RGB, no filter) as a list of (r, g, b)."""
    data = open(path, "rb").read()
    at, idat, width = 8, b"", 0
    while at < len(data):
        length = int.from_bytes(data[at:at + 4], "big")
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width = int.from_bytes(body[:4], "big")
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    row = 3 * width + 1
    return [raw[r * row + 1:(r + 1) * row] for r in range(len(raw) // row)]


def main(page, runner):
    with served_page(page) as (driver, address):
        driver.get(address)
        wait(lambda: driver.execute_script("return document.body.dataset.ready == '1'"))
        for name in ("create-pts", "create-yellows"):
            driver.find_element(By.ID, name).click()
        yellow = driver.find_element(By.ID, "dist-gelb")
        yellow.send_keys(Keys.ARROW_RIGHT * 7)  # the keyboard moves it, as a scroll bar's arrows
        assert driver.find_element(By.CSS_SELECTOR, "output[for=dist-gelb]").text == "37"
        plate = driver.find_element(By.ID, "plate")
        ActionChains(driver).move_to_element_with_offset(plate, -88, -25).click().perform()
        time.sleep(0.5)
        driver.find_element(By.ID, "pause").click()
        for _ in range(2):
            driver.find_element(By.ID, "step").click()
        stats = driver.execute_script("return await window.movePlate.picture()")
        session = driver.execute_script("return await window.movePlate.session()")
        pixels = driver.execute_script(
            "const c = document.getElementById('plate');"
            "return Array.from(c.getContext('2d').getImageData(0, 0, 777, 450).data);")
        count = driver.find_element(By.ID, "count").text
        for word in ("create-pts\n", "create-yellows\n", "dist-gelb 37\n", "\nclick\n", "pause\nstep 1\npause\n"):
            assert word in session, (word, session)

        with tempfile.TemporaryDirectory() as folder:
            replay = subprocess.run([os.path.abspath(runner), "-"], input=session + "png page.png\nclusters\nstats\n", cwd=folder,
                                    capture_output=True, text=True, timeout=300)
            assert replay.returncode == 0, replay.stderr
            expected = png_pixels(os.path.join(folder, "page.png"))
        line = replay.stdout.strip().splitlines()[-1]
        assert line == ("stats step=%(step)d agents=%(agents)d red=%(red)d blue=%(blue)d yellow=%(yellow)d "
                        "bonds=%(bonds)d" % stats), (line, stats)
        assert count == "%04d" % stats["agents"]
        # The monitors (the plate is paused: they settle) say what the runner says.
        clusters = dict(word.split("=") for word in replay.stdout.strip().splitlines()[-2].split()[1:])
        shown = {"m-steps": str(stats["step"]), "m-kinds": "%(red)d / %(blue)d / %(yellow)d" % stats,
                 "m-bonds": str(stats["bonds"]), "m-clusters": clusters["count"], "m-largest": clusters["largest"],
                 "m-rate": "0"}
        wait(lambda: all(driver.find_element(By.ID, k).text == v for k, v in shown.items()), 10)
        differing = sum(1 for y in range(450) for x in range(777)
                        if tuple(pixels[4 * (777 * y + x):4 * (777 * y + x) + 3]) != tuple(expected[y][3 * x:3 * x + 3]))
        assert differing == 0, "%d pixels differ from the runner's picture" % differing
        lit = sum(1 for k in range(0, len(pixels), 4) if pixels[k] or pixels[k + 1] or pixels[k + 2])
        assert stats["agents"] == 151 and stats["step"] > 0 and lit > 1000, (stats, lit)
        print("replayed to", line, "with", lit, "pixels lit, all equal")

        # The saved session replays in the runner to its own last line.
        saved = driver.execute_script("return await window.movePlate.sessionFile()")
        assert saved.startswith("# MovePlate: eine Sitzung im Browser\n")
        end = saved.strip().splitlines()[-1]
        replay = subprocess.run([os.path.abspath(runner), "-"], input=saved + "stats\n", capture_output=True,
                                text=True, timeout=300)
        assert end == "# ende: " + replay.stdout.strip().splitlines()[-1], (end, replay.stdout[-200:])

        # The link, opened in a new tab, replays the session to the same picture.
        address = driver.execute_script("return await window.movePlate.link()")
        assert "#s=" in address and len(address) < 4000
        first = driver.current_window_handle
        driver.switch_to.new_window("tab")
        driver.get(address)
        wait(lambda: driver.execute_script("return document.body.dataset.replayed == '1'"))
        again = driver.execute_script("return await window.movePlate.picture()")
        shared = driver.execute_script(
            "const c = document.getElementById('plate');"
            "return Array.from(c.getContext('2d').getImageData(0, 0, 777, 450).data);")
        assert again == stats and shared == pixels, (again, stats)
        driver.close()
        driver.switch_to.window(first)

        # A file that is no state: the window's words, in the box.
        driver.execute_script("await window.movePlate.loadState('junk.mpstate', new TextEncoder().encode('no state').buffer)")
        wait(lambda: driver.find_element(By.ID, "error").is_displayed())
        assert driver.find_element(By.ID, "error-text").get_attribute("textContent") == \
            "Laden fehlgeschlagen: junk.mpstate\nkeine MovePlate-Zustandsdatei"
        driver.find_element(By.ID, "error-ok").click()

        # Deleting more agents than there are: the program's own error, in its box.
        for _ in range(3):
            driver.find_element(By.ID, "delete").click()
        box = wait(lambda: driver.find_element(By.ID, "error").is_displayed() and driver.find_element(By.ID, "error"))
        assert driver.find_element(By.ID, "error-text").text.startswith("Zu viele Einträge in der Liste"), \
            driver.find_element(By.ID, "error-text").text
        driver.find_element(By.ID, "error-ok").click()
        assert not box.is_displayed()

        # A session the window recorded from a plate it had: its start state
        # chosen with it plays to the session's last line; without, the box
        # names the state.
        with tempfile.TemporaryDirectory() as folder:
            made = subprocess.run([os.path.abspath(runner), "-"], cwd=folder, capture_output=True, text=True, timeout=300,
                                  input="create-pts\ncreate-blues\nstep 15\nsave sitzung.mps.start.mpstate\n")
            assert made.returncode == 0, made.stderr
            body = "load sitzung.mps.start.mpstate\nstep 12\nmouse 300 200\nclick\nstep 3\npause\n"  # ends paused: it stays
            ended = subprocess.run([os.path.abspath(runner), "-"], cwd=folder, input=body + "stats\n", capture_output=True,
                                   text=True, timeout=300)
            end = ended.stdout.strip().splitlines()[-1]
            with open(os.path.join(folder, "sitzung.mps"), "w") as f:
                f.write("# MovePlate-Sitzung\n" + body + "# ende: " + end + "\n")
            chooser = driver.find_element(By.ID, "play-session")
            driver.execute_script("document.body.dataset.replayed = ''")
            chooser.send_keys(os.path.join(folder, "sitzung.mps") + "\n" + os.path.join(folder, "sitzung.mps.start.mpstate"))
            wait(lambda: driver.execute_script("return document.body.dataset.replayed == '1'"))
            played = driver.execute_script("return await window.movePlate.picture()")
            assert end == ("stats step=%(step)d agents=%(agents)d red=%(red)d blue=%(blue)d yellow=%(yellow)d "
                           "bonds=%(bonds)d" % played), (end, played)
            chooser.send_keys(os.path.join(folder, "sitzung.mps"))
            wait(lambda: driver.find_element(By.ID, "error").is_displayed())
            assert driver.find_element(By.ID, "error-text").get_attribute("textContent") == \
                "Abspielen fehlgeschlagen: die Sitzung lädt „sitzung.mps.start.mpstate“: diese Datei bitte zusammen " \
                "mit der Sitzung auswählen"
            driver.find_element(By.ID, "error-ok").click()

            # A state larger than the page's memory so far loads through the
            # chooser (making its room grows the memory), and its plate's
            # pictures, painted beside the steps, keep coming.
            made = subprocess.run([os.path.abspath(runner), "-"], cwd=folder, capture_output=True, text=True, timeout=300,
                                  input="create-pts\n" * 200 + "step 2\nsave gross.mpstate\n")
            assert made.returncode == 0, made.stderr
            before = driver.execute_script("return window.movePlate.pictures()")
            driver.find_element(By.ID, "load-state").send_keys(os.path.join(folder, "gross.mpstate"))
            wait(lambda: driver.find_element(By.ID, "count").text == "20000")
            wait(lambda: driver.execute_script("return window.movePlate.pictures()") >= before + 3)
            assert not driver.find_element(By.ID, "error").is_displayed()
        print("1 passed, 0 failed")
        return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
