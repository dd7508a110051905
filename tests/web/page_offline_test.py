"""The page offline and installable, in Debian's headless Chromium: after
one visit its service worker answers for it, so with the server gone a
reload opens a working page (the plate steps, the examples are there); the
responses it serves isolate the page across origins; a file changed on the
server takes effect on the next visit; the manifest makes it installable
(name, start, standalone display, icons of 192 and 512 pixels)."""
import os
import shutil
import sys
import tempfile

from page_driver import served_page, wait


def main(page):
    with tempfile.TemporaryDirectory() as folder:
        served = os.path.join(folder, "page")
        shutil.copytree(page, served)
        with served_page(served) as (driver, address):
            js = driver.execute_script
            driver.get(address)
            wait(lambda: js("return document.body.dataset.ready == '1'"))
            assert js("return await navigator.serviceWorker.ready.then((r) => !!r.active)")
            manifest = js("return await (await fetch(document.querySelector('link[rel=manifest]').href)).json()")
            assert manifest["display"] == "standalone" and manifest["start_url"] and manifest["name"] == "MovePlate"
            sizes = {icon["sizes"] for icon in manifest["icons"]}
            assert {"192x192", "512x512"} <= sizes, sizes
            for icon in manifest["icons"]:
                assert js("return (await fetch(arguments[0])).ok", icon["src"]), icon
            # The second visit: the worker answers, and isolates the page.
            driver.refresh()
            wait(lambda: js("return document.body.dataset.ready == '1'"))
            assert js("return navigator.serviceWorker.controller !== null")
            assert js("return self.crossOriginIsolated") is True
            # A file changed on the server is what the next visit shows.
            index = os.path.join(served, "index.html")
            with open(index, encoding="utf-8") as f:
                text = f.read()
            with open(index, "w", encoding="utf-8") as f:
                f.write(text.replace("<title>MovePlate</title>", "<title>MovePlate neu</title>"))
            driver.refresh()
            wait(lambda: js("return document.body.dataset.ready == '1'"))
            assert driver.title == "MovePlate neu", driver.title
            # No network: the server stopped, the page opens and works.
            driver.page_server.shutdown()
            driver.page_server.server_close()
            driver.refresh()
            wait(lambda: js("return document.body.dataset.ready == '1'"))
            assert driver.title == "MovePlate neu", driver.title
            js("document.getElementById('create-pts').click()")
            wait(lambda: js("return document.getElementById('count').textContent") == "0100")
            step = js("return (await window.movePlate.picture()).step")
            wait(lambda: js("return (await window.movePlate.picture()).step") > step + 5)
            wait(lambda: js("return document.getElementById('examples').options.length") > 8)
    print("ok: offline after one visit, isolated, updated on the next visit, installable")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
