"""The page's rate in headless Chromium: steps and pictures a second at
1,000 and 20,000 agents (Tempo max, the page in view), and how long the
first picture takes after the page is opened. One run, one machine: quote
the figures side by side, not alone.

    /usr/bin/python3 bench/web_rate.py build-web/page [SECONDS]
"""
import functools
import http.server
import os
import sys
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def main(page, seconds=5.0):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=page))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless=new", "--window-size=1000,1100", "--no-first-run", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync"):
        options.add_argument(argument)
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium refuses to start as root with its sandbox
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    try:
        address = "http://127.0.0.1:%d/" % server.server_address[1]
        start = time.monotonic()
        driver.get(address)
        while not driver.execute_script("return window.movePlate && window.movePlate.pictures() > 0"):
            time.sleep(0.005)
        print("first picture %.2f s after opening" % (time.monotonic() - start))
        for agents in (1000, 20000):
            driver.get(address)
            while driver.execute_script("return document.body.dataset.ready") != "1":
                time.sleep(0.05)
            driver.execute_script("for (let k = 0; k < arguments[0]; k++) document.getElementById('create-pts').click()",
                                  agents // 100)
            time.sleep(1.0)
            read = "return [Number(document.getElementById('m-steps').value), window.movePlate.pictures()]"
            steps0, pictures0 = driver.execute_script(read)
            t0 = time.monotonic()
            time.sleep(seconds)
            steps1, pictures1 = driver.execute_script(read)
            elapsed = time.monotonic() - t0
            print("%6d agents: %7.1f steps/s, %5.1f pictures/s" % (agents, (steps1 - steps0) / elapsed,
                                                                    (pictures1 - pictures0) / elapsed))
    finally:
        driver.quit()
        server.shutdown()


if __name__ == "__main__":
    main(sys.argv[1], float(sys.argv[2]) if len(sys.argv) > 2 else 5.0)
