"""A link to the plate as it is now, in Debian's headless Chromium: "Platte
als Link" gives a link that, opened in a fresh tab, loads the plate at once
(no replay, no progress bar) on the same pixels and the same stats, and goes
on from there."""
import sys

from page_driver import served_page, wait
from page_devices_test import canvas_pixels


def main(page):
    with served_page(page) as (driver, address):
        js = driver.execute_script
        driver.get(address)
        wait(lambda: js("return document.body.dataset.ready == '1'"))
        for command in ("create-pts", "create-yellows", "create-pts"):
            js("document.getElementById(arguments[0]).click()", command)
        wait(lambda: js("return (await window.movePlate.picture()).step") > 30)
        js("document.getElementById('pause').click()")
        wait(lambda: js("return (await window.movePlate.picture()).paused"))
        stats = js("return await window.movePlate.picture()")
        pixels = canvas_pixels(driver)
        count = js("return document.getElementById('count').textContent")
        js("document.getElementById('state-link').click()")
        wait(lambda: js("return document.getElementById('link').value").startswith(address + "#z="))
        link = js("return document.getElementById('link').value")
        assert js("return document.getElementById('error').hidden"), js("return document.getElementById('error-text').textContent")
        driver.switch_to.new_window("tab")
        js("window.open(arguments[0], '_self')", link)
        wait(lambda: js("return document.body.dataset.opened == '1'"))
        assert js("return document.getElementById('replay').hidden") and not js("return document.body.dataset.replayed")
        opened = js("return await window.movePlate.picture()")
        assert opened == stats, (opened, stats)
        assert canvas_pixels(driver) == pixels
        assert js("return document.getElementById('count').textContent") == count, count
        js("document.getElementById('pause').click()")  # and on
        wait(lambda: js("return (await window.movePlate.picture()).step") > stats["step"] + 5)
    print("ok: a state link of %d characters opened on the same pixels without a replay" % len(link))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
