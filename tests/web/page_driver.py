"""The page served on 127.0.0.1 and a free port, in Debian's Chromium
(headless, driven by its driver through Selenium), with its profile and
scratch in a folder of its own that is removed after."""
import contextlib
import functools
import http.server
import os
import sys
import tempfile
import threading

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ui"))
from smoke_test import wait_for  # noqa: E402


def wait(condition, seconds=60):
    value = wait_for(condition, seconds)
    if not value:
        raise AssertionError("timed out")
    return value


def serve(page, isolated=False):
    """The page's folder served on 127.0.0.1 and a free port, quietly, from a
    thread. isolated: every response carries the headers that isolate the
    page across origins, as a host configured for it sends them."""
    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def end_headers(self):
            if isolated:
                self.send_header("Cross-Origin-Opener-Policy", "same-origin")
                self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
            super().end_headers()

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=page))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


@contextlib.contextmanager
def served_page(page, isolated=False):
    """Yields (driver, address of the page); driver.page_server is the server
    (see serve for isolated)."""
    server = serve(page, isolated)
    # Chromium's singleton socket lives in the scratch folder, and a socket's
    # path holds 108 bytes: under a long TMPDIR the folder is made in /tmp.
    base = tempfile.gettempdir()
    scratch = tempfile.TemporaryDirectory(prefix="mp-chromium-", dir=base if len(base) <= 40 else "/tmp")
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless=new", "--disable-gpu", "--window-size=1000,800", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     "--user-data-dir=" + os.path.join(scratch.name, "profile")):
        options.add_argument(argument)
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium refuses to start as root with its sandbox
    service = Service("/usr/bin/chromedriver", env=dict(os.environ, TMPDIR=scratch.name))
    driver = None
    try:
        driver = webdriver.Chrome(service=service, options=options)
        driver.page_server = server  # a test may stop it: the network gone
        yield driver, "http://127.0.0.1:%d/" % server.server_address[1]
    finally:
        if driver:
            driver.quit()
        scratch.cleanup()
        server.shutdown()
