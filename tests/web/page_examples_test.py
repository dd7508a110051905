"""The window's examples and help on the page, in Debian's headless
Chromium: each example of the menu "Beispiele" plays on a new plate to the
runner's stats for its scenario, shows its German text under the plate and
leaves the plate at its Tempo; a plate with agents is replaced only after
asking. Every control has a tooltip, "Erste Schritte" is there, and the
plot has whole, round ticks on both axes from the first step with agents."""
import json
import os
import subprocess
import sys

from page_driver import served_page, wait


def runner_stats(runner, scenario):
    done = subprocess.run([runner, "-"], input=scenario + "stats\n", capture_output=True, text=True, timeout=300,
                          check=True)
    return [line for line in done.stdout.splitlines() if line.startswith("stats ")][-1]


def main(page, runner):
    with open(os.path.join(page, "examples.json"), encoding="utf-8") as f:
        library = json.load(f)["examples"]
    assert len(library) >= 8
    with served_page(page) as (driver, address):
        driver.get(address)
        js = driver.execute_script
        wait(lambda: js("return document.body.dataset.ready == '1'"))
        wait(lambda: js("return document.getElementById('examples').options.length") == len(library) + 1)
        untipped = js("return [...document.querySelectorAll('button, select, input, label.file')]"
                      ".filter((e) => !e.closest('[title]') && !e.closest('.box')).map((e) => e.id || e.textContent)")
        assert not untipped, untipped
        assert "Erste Schritte" in js("return document.getElementById('first-steps').textContent")
        # An empty plate steps, but the plot waits for the first agent.
        wait(lambda: js("return (await window.movePlate.picture()).step") > 50)
        js("document.getElementById('create-pts').click()")
        wait(lambda: len(js("return window.movePlate.plotTicks().steps")) >= 2)
        plotted = js("return window.movePlate.plotTicks()")
        first_agent = plotted["first"]
        assert first_agent > 50, plotted
        for axis in ("steps", "counts", "bonds"):
            values = plotted[axis]
            assert values and all(v == int(v) for v in values), plotted
            gaps = {b - a for a, b in zip(values, values[1:])}
            assert len(gaps) <= 1 and all(str(int(g)).strip("0") in ("1", "2", "5") for g in gaps), plotted
        assert all(v >= first_agent for v in plotted["steps"]), plotted
        js("window.asked = 0; window.confirm = () => (++window.asked, true);")
        for k, example in enumerate(library):
            js("document.body.dataset.replayed = '';"
               "const s = document.getElementById('examples'); s.value = arguments[0];"
               "s.dispatchEvent(new Event('change'));", str(k))
            wait(lambda: js("return document.body.dataset.replayed") == "1")
            # The session so far replays in the runner to the page's plate; an
            # example left paused is the runner's plate of its scenario.
            session = js("return await window.movePlate.sessionFile()")
            end = session.rstrip("\n").rsplit("\n", 1)[-1]
            assert end == "# ende: " + runner_stats(runner, session), (example["file"], end)
            if example["scenario"].rstrip().endswith("pause"):
                assert end == "# ende: " + runner_stats(runner, example["scenario"]), (example["file"], end)
            text = js("return document.getElementById('example').textContent")
            assert example["de"]["title"] in text and example["de"]["look"] in text, text
            label = js("return document.getElementById('tempo-label').textContent")
            assert (label == "Tempo: max") == (example["tempo"] == 0), (example["file"], label)
            assert js("return window.asked") == k + 1, (k, js("return window.asked"))
        # Refused: the plate stays as it is.
        js("window.confirm = () => false;")
        before = js("return (await window.movePlate.picture()).agents")
        js("const s = document.getElementById('examples'); s.value = '0'; s.dispatchEvent(new Event('change'));")
        assert js("return (await window.movePlate.picture()).agents") == before
    print("ok: %d examples played on the page as the runner plays them" % len(library))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
