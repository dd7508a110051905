"""The page on every device, in Debian's headless Chromium: on a phone's
390 x 844 screen with touch, nothing wider than the screen, the plate scaled
to fit, a finger dragged over the plate steering the mouse force and a tap
dropping a red node, and the page's session, replayed by the runner, giving
the canvas pixel for pixel; and "Als Datei speichern…": the one HTML file it
writes opens from file:// with no server on the page's pixels, goes on
live, and makes a file of itself again."""
import os
import subprocess
import sys
import tempfile

from page_driver import served_page, wait
from page_test import png_pixels
from selenium.webdriver.common.by import By


def touch(driver, kind, points):
    driver.execute_cdp_cmd("Input.dispatchTouchEvent", {
        "type": kind, "touchPoints": [{"x": x, "y": y} for x, y in points]})


def canvas_pixels(driver):
    return driver.execute_script("const c = document.getElementById('plate');"
                                 "return Array.from(c.getContext('2d').getImageData(0, 0, 777, 450).data);")


def one_file(driver, pixels):
    """The paused page (its canvas: pixels) saved as one file and opened."""
    text = driver.execute_script("return await window.movePlate.oneFile()")
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "moveplate.html")
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        driver.get("file://" + path)
        js = driver.execute_script
        wait(lambda: js("return document.body.dataset.ready == '1'"))
        wait(lambda: driver.find_element(By.ID, "count").text == "0151")
        stats = js("return await window.movePlate.picture()")
        assert stats["paused"] and canvas_pixels(driver) == pixels, stats
        js("document.getElementById('pause').click()")  # and on, live
        wait(lambda: js("return (await window.movePlate.picture()).step") > stats["step"] + 10)
        again = js("return await window.movePlate.oneFile()")
        assert 'id="moveplate-files"' in again and len(again) > 0.9 * len(text)


def main(page, runner):
    with served_page(page) as (driver, address):
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True})
        driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        driver.get(address)
        js = driver.execute_script
        wait(lambda: js("return document.body.dataset.ready == '1'"))
        width = js("return window.innerWidth")
        assert width == 390, width
        assert js("return document.documentElement.scrollWidth") <= width, js("return document.documentElement.scrollWidth")
        box = js("const b = document.getElementById('plate').getBoundingClientRect(); "
                 "return [b.left, b.top, b.width, b.height];")
        assert box[0] >= 0 and box[0] + box[2] <= width and abs(box[2] / box[3] - 777 / 450) < 0.01, box
        js("document.getElementById('create-pts').click(); document.getElementById('create-yellows').click();")
        js("document.getElementById('radius').value = 120; "
           "document.getElementById('radius').dispatchEvent(new Event('input'));")
        # A drag across the plate, then a tap: in the plate's own pixels.
        at = lambda fx, fy: (box[0] + fx * box[2], box[1] + fy * box[3])  # noqa: E731
        touch(driver, "touchStart", [at(0.2, 0.3)])
        for k in range(1, 11):
            touch(driver, "touchMove", [at(0.2 + 0.05 * k, 0.3 + 0.03 * k)])
        touch(driver, "touchEnd", [])
        touch(driver, "touchStart", [at(0.5, 0.5)])
        touch(driver, "touchEnd", [])
        js("document.getElementById('pause').click()")
        stats = js("return await window.movePlate.picture()")
        session = js("return await window.movePlate.session()")
        pixels = canvas_pixels(driver)
        one_file(driver, pixels)
    mice = [l for l in session.splitlines() if l.startswith("mouse ")]
    assert len(mice) >= 2 and "\nclick\n" in session, session
    x, y = map(int, mice[-1].split()[1:])
    assert abs(x - 0.5 * 777) <= 2 and abs(y - 0.5 * 450) <= 2, mice[-1]  # the tap, at the plate's pixel
    assert stats["agents"] == 151, stats  # the tap's red node
    with tempfile.TemporaryDirectory() as folder:
        replay = subprocess.run([os.path.abspath(runner), "-"], input=session + "png page.png\nstats\n", cwd=folder,
                                capture_output=True, text=True, timeout=300)
        assert replay.returncode == 0, replay.stderr
        expected = png_pixels(os.path.join(folder, "page.png"))
    differing = sum(1 for r in range(450) for c in range(777)
                    if tuple(pixels[4 * (777 * r + c):4 * (777 * r + c) + 3]) != tuple(expected[r][3 * c:3 * c + 3]))
    assert differing == 0, "%d pixels differ" % differing
    print("a phone's touch: %d mouse lines, a tap, the runner's pixels" % len(mice))
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
