"""The notebook's interactive view (Plate.interactive: the page made into one
file with the plate's state, in a frame), opened from a file in Debian's
headless Chromium: the plate starts from the notebook's state, its buttons
run it in the browser, and the page's session, replayed by the runner beside
that state, reaches the page's stats line. Usage: notebook_view_test.py
RUNNER (with PYTHONPATH naming the module and MOVEPLATE_WEB_PAGE the page)."""
import os
import subprocess
import sys
import tempfile

from page_driver import served_page, wait
from selenium.webdriver.common.by import By

import moveplate


def main(runner):
    with tempfile.TemporaryDirectory() as folder:
        plate = moveplate.Plate(seed=3)
        plate.create_points()
        plate.step(20)
        plate.paused = True
        plate.save(os.path.join(folder, "notebook.mpstate"))
        view = plate.interactive()
        with open(os.path.join(folder, "view.html"), "w", encoding="utf-8") as f:
            f.write("<!doctype html><html><body>%s</body></html>" % view._repr_html_())
        view.save(os.path.join(folder, "plate.html"))  # the same page as one file of its own
        with open(os.path.join(folder, "plate.html"), encoding="utf-8") as f:
            assert f.read() == view.html
        with served_page(folder) as (driver, _):
            driver.get("file://" + os.path.join(folder, "view.html"))
            driver.switch_to.frame(wait(lambda: driver.find_element(By.TAG_NAME, "iframe")))
            wait(lambda: driver.execute_script("return document.body.dataset.ready == '1'"))
            wait(lambda: driver.find_element(By.ID, "count").text == "0100")  # the notebook's plate
            started = driver.execute_script("return await window.movePlate.picture()")
            assert started["step"] == 20 and started["paused"], started
            for name in ("create-blues", "pause"):
                driver.find_element(By.ID, name).click()
            wait(lambda: driver.execute_script("return (await window.movePlate.picture()).step") > 40)
            driver.find_element(By.ID, "pause").click()
            shown = driver.execute_script("return await window.movePlate.picture()")
            session = driver.execute_script("return await window.movePlate.session()")
        assert "load notebook.mpstate\n" in session and "create-blues\n" in session, session
        replay = subprocess.run([os.path.abspath(runner), "-"], input=session + "stats\n", cwd=folder,
                                capture_output=True, text=True, timeout=300)
        assert replay.returncode == 0, replay.stderr
        line = replay.stdout.strip().splitlines()[-1]
        assert line == ("stats step=%(step)d agents=%(agents)d red=%(red)d blue=%(blue)d yellow=%(yellow)d "
                        "bonds=%(bonds)d" % shown), (line, shown)
        print("the view ran to", line)
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
