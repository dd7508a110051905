"""The page's rate in headless Chromium: steps and pictures a second at
1,000 and 20,000 agents (Tempo max, the page in view), served with the
headers that isolate it across origins (the plate on a WebAssembly thread for
each core) and without them (one thread), the two taking turns; then the
same with a CPU-bound process pinned to each core beside it, started here
and stopped by process id. Also how long the first picture takes after the
page is opened. One run, one machine: quote the figures side by side, not
alone.

    /usr/bin/python3 bench/web_rate.py build-web/page [SECONDS] [ROUNDS]
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from page_driver import serve  # noqa: E402


def rate(driver, page, isolated, agents, seconds):
    """(threads, steps a second, pictures a second) of a page on an origin of
    its own (no service worker from an earlier visit isolates it)."""
    server = serve(page, isolated)
    try:
        driver.get("http://127.0.0.1:%d/" % server.server_address[1])
        while driver.execute_script("return document.body.dataset.ready") != "1":
            time.sleep(0.05)
        threads = driver.execute_script("return window.movePlate.limits().threads")
        driver.execute_script("for (let k = 0; k < arguments[0]; k++) document.getElementById('create-pts').click()",
                              agents // 100)
        time.sleep(1.0)
        read = "return [Number(document.getElementById('m-steps').value), window.movePlate.pictures()]"
        steps0, pictures0 = driver.execute_script(read)
        t0 = time.monotonic()
        time.sleep(seconds)
        steps1, pictures1 = driver.execute_script(read)
        elapsed = time.monotonic() - t0
        return threads, (steps1 - steps0) / elapsed, (pictures1 - pictures0) / elapsed
    finally:
        server.shutdown()


def table(driver, page, seconds, rounds, load):
    for agents in (1000, 20000):
        runs = {True: [], False: []}
        for r in range(rounds):
            for isolated in ((True, False) if r % 2 == 0 else (False, True)):
                runs[isolated].append(rate(driver, page, isolated, agents, seconds))
        threads = runs[True][0][0]
        many, one = (statistics.median(s for _, s, _ in runs[k]) for k in (True, False))
        pictures = (statistics.median(p for _, _, p in runs[k]) for k in (True, False))
        print("%6d agents, %s: %d threads %8.1f steps/s, one thread %8.1f steps/s, ratio %.2f; pictures/s %.1f and %.1f"
              % (agents, load, threads, many, one, many / one, *pictures))
        sys.stdout.flush()


def main(page, seconds=5.0, rounds=3):
    # Chromium's profile and scratch in a folder of its own, removed after.
    scratch = tempfile.TemporaryDirectory(prefix="mp-chromium-", dir="/tmp")
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless=new", "--window-size=1000,1100", "--no-first-run", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync",
                     "--user-data-dir=" + os.path.join(scratch.name, "profile")):
        options.add_argument(argument)
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium refuses to start as root with its sandbox
    service = Service("/usr/bin/chromedriver", env=dict(os.environ, TMPDIR=scratch.name))
    driver = webdriver.Chrome(service=service, options=options)
    hogs = []
    try:
        server = serve(page, False)
        start = time.monotonic()
        driver.get("http://127.0.0.1:%d/" % server.server_address[1])
        while not driver.execute_script("return window.movePlate && window.movePlate.pictures() > 0"):
            time.sleep(0.005)
        print("first picture %.2f s after opening" % (time.monotonic() - start))
        server.shutdown()
        cores = sorted(os.sched_getaffinity(0))
        print("%d cores; median of %d rounds of %.0f s each" % (len(cores), rounds, seconds))
        table(driver, page, seconds, rounds, "quiet")
        hogs = [subprocess.Popen(["taskset", "-c", str(c), "sh", "-c", "while :; do :; done"]) for c in cores]
        table(driver, page, seconds, rounds, "busy")
    finally:
        for hog in hogs:
            hog.kill()
            hog.wait()
        driver.quit()
        scratch.cleanup()


if __name__ == "__main__":
    main(sys.argv[1], float(sys.argv[2]) if len(sys.argv) > 2 else 5.0, int(sys.argv[3]) if len(sys.argv) > 3 else 3)
