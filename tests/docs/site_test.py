"""The documentation site as built (scripts/build_site.sh): every link
inside it and every anchor it names resolves; the commands' reference lists
exactly what the runner's --help lists; the Python reference has every
public name of moveplate; a scenario example the runner refuses fails a
build; and in Debian's Chromium the site's own search finds a setting's
reference entry. Usage: site_test.py SITE RUNNER"""
import html.parser
import os
import subprocess
import sys
import tempfile
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web"))
from page_driver import served_page, wait  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402

DOCS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs")


class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.links, self.ids = [], set()

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if "id" in attrs:
            self.ids.add(attrs["id"])
        for name in ("href", "src"):
            if name in attrs and tag in ("a", "img", "link", "script"):
                self.links.append(attrs[name])


def parsed(path, cache={}):
    if path not in cache:
        page = Page()
        page.feed(open(path, encoding="utf-8").read())
        cache[path] = page
    return cache[path]


def check_links(site):
    broken, checked = [], 0
    for folder, _, files in os.walk(site):
        if os.path.relpath(folder, site).split(os.sep)[0] in ("_sources", "play"):
            continue
        for name in files:
            if not name.endswith(".html"):
                continue
            path = os.path.join(folder, name)
            for link in parsed(path).links:
                url = urllib.parse.urlsplit(link)
                if url.scheme or url.netloc or link.startswith("mailto:"):
                    assert url.scheme in ("http", "https", "mailto"), link
                    continue
                checked += 1
                target = os.path.normpath(os.path.join(folder, urllib.parse.unquote(url.path))) if url.path else path
                if os.path.isdir(target):
                    target = os.path.join(target, "index.html")
                if not os.path.exists(target):
                    broken.append("%s: %s" % (os.path.relpath(path, site), link))
                elif url.fragment and target.endswith(".html") and url.fragment not in parsed(target).ids:
                    broken.append("%s: %s (no such anchor)" % (os.path.relpath(path, site), link))
    assert not broken, "\n".join(broken)
    return checked


def check_references(site, runner):
    help_text = subprocess.run([runner, "--help"], capture_output=True, text=True).stdout
    listed = help_text.split("or - for standard input:\n", 1)[1].split("\n\n", 1)[0].split("\n")
    words = {line.split()[0] for line in listed if line.strip()}
    page = parsed(os.path.join(site, "reference", "commands.html"))
    documented = {i[len("command-"):] for i in page.ids if i.startswith("command-")}
    assert documented == words, (sorted(documented ^ words))
    import moveplate
    api = parsed(os.path.join(site, "reference", "python.html")).ids
    missing = [n for n in moveplate.__all__ if "moveplate." + n not in api]
    assert not missing, missing
    return len(words), len(moveplate.__all__)


def check_malformed_example_fails(runner):
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "conf.py"), "w") as f:
            f.write("import sys\nsys.path.insert(0, %r)\nextensions = ['myst_parser', 'moveplate_docs']\n"
                    % os.path.join(os.path.abspath(DOCS), "_ext"))
        with open(os.path.join(folder, "index.md"), "w") as f:
            f.write("# A page\n\n```mps\ncreate-pts\nstep abc\n```\n")
        done = subprocess.run([sys.executable, "-m", "sphinx", "-W", "-q", "-b", "html", "-d",
                               os.path.join(folder, "trees"), folder, os.path.join(folder, "out")],
                              capture_output=True, text=True, env=dict(os.environ, MOVEPLATE_SCRIPT=runner))
        assert done.returncode != 0 and "'abc' is not a 32-bit integer" in done.stderr, done.stderr


def check_search(site):
    with served_page(site) as (driver, address):
        driver.get(address + "index.html")
        box = wait(lambda: driver.find_element(By.CSS_SELECTOR, "input[name=q]"))
        box.send_keys("dist-gelb", Keys.ENTER)
        found = wait(lambda: [a.get_attribute("href") for a in driver.find_elements(By.CSS_SELECTOR, "#search-results a")
                              if "reference/commands.html" in (a.get_attribute("href") or "")])
        assert found, "the search finds no reference entry"
        assert os.path.exists(os.path.join(site, "play", "index.html")), "the page is not under play/"


def main(site, runner):
    checked = check_links(site)
    commands, names = check_references(site, runner)
    check_malformed_example_fails(runner)
    check_search(site)
    print("%d links resolve; %d commands and %d Python names documented; a bad example fails; search finds "
          "dist-gelb" % (checked, commands, names))
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])))
