"""The page on every core, in Debian's headless Chromium: served with the
headers that isolate it across origins, the plate steps on WebAssembly
threads, one for each core the browser reports, and its session, replayed by
the native runner, gives the canvas pixel for pixel; served without them, it
steps on one thread."""
import os
import subprocess
import sys
import tempfile

from page_driver import served_page, wait
from page_devices_test import canvas_pixels
from page_test import png_pixels


def run(page, isolated):
    """(threads, the browser's cores, session, stats, canvas pixels) of a page
    that made a plate of 2,050 agents and stepped it."""
    with served_page(page, isolated) as (driver, address):
        js = driver.execute_script
        driver.get(address)
        wait(lambda: js("return document.body.dataset.ready == '1'"))
        assert js("return self.crossOriginIsolated") == isolated
        threads, cores = js("return [window.movePlate.limits().threads, navigator.hardwareConcurrency]")
        js("for (let k = 0; k < 20; k++) document.getElementById('create-pts').click();"
           "document.getElementById('create-yellows').click();")
        wait(lambda: js("return (await window.movePlate.picture()).step") > 25, 120)
        js("document.getElementById('pause').click()")
        wait(lambda: js("return (await window.movePlate.picture()).paused"))
        stats = js("return await window.movePlate.picture()")
        return threads, cores, js("return await window.movePlate.session()"), stats, canvas_pixels(driver)


def main(page, runner):
    threads, cores, session, stats, pixels = run(page, True)
    assert threads == cores, (threads, cores)  # a worker a core, each started
    assert stats["agents"] == 2050, stats
    with tempfile.TemporaryDirectory() as folder:
        replay = subprocess.run([os.path.abspath(runner), "--threads", "1", "-"], input=session + "png page.png\nstats\n",
                                cwd=folder, capture_output=True, text=True, timeout=300)
        assert replay.returncode == 0, replay.stderr
        expected = png_pixels(os.path.join(folder, "page.png"))
    differing = sum(1 for r in range(450) for c in range(777)
                    if tuple(pixels[4 * (777 * r + c):4 * (777 * r + c) + 3]) != tuple(expected[r][3 * c:3 * c + 3]))
    assert differing == 0, "%d pixels differ" % differing
    alone = run(page, False)[0]
    assert alone == 1, alone
    print("isolated: %d threads for %d cores, %d steps, the runner's pixels; not isolated: 1 thread"
          % (threads, cores, stats["step"]))
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
