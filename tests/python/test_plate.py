"""The plate from Python gives what the runner gives."""
import pickle
import struct
import threading
import warnings
import zlib

import numpy
import pandas
import pytest

import moveplate
from conftest import run_script


def png_pixels(path):
    """The pixels of the runner's PNG (8-bit RGB, one IDAT run, no filter)."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, idat, width, height = 8, b"", 0, 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height = struct.unpack(">II", body[:8])
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    rows = [raw[r * (3 * width + 1):(r + 1) * (3 * width + 1)] for r in range(height)]
    assert all(row[0] == 0 for row in rows)
    return numpy.frombuffer(b"".join(row[1:] for row in rows), dtype=numpy.uint8).reshape(height, width, 3)


def test_every_example_runs_to_its_pinned_trace(examples):
    scenarios = sorted(examples.glob("*.mps"))
    assert scenarios
    for scenario in scenarios:
        expected = scenario.with_suffix(".expected").read_text()
        assert moveplate.Plate().run(scenario.read_text()) == expected, scenario.name


def test_commands_steps_and_readings_match_the_runner(runner, tmp_path):
    picture = tmp_path / "plate.png"
    clusters = tmp_path / "clusters.csv"
    series = tmp_path / "series.csv"
    text = "seed 7\ncreate-pts\ncreate-blues\nmouse 300 200\nclick\nradius 80\nattract-repel\nstep 39\n"
    out = run_script(runner, "-", stdin=text + "record %s\nstep 1\nstats\npng %s\nclusters %s\n" % (series, picture, clusters))
    assert out.returncode == 0, out.stderr
    plate = moveplate.Plate(seed=7)
    plate.create_points()
    plate.create_blues()
    plate.move_mouse(300, 200)
    plate.click()
    plate.mouse_radius = 80
    plate.toggle_force()
    plate.step(40)
    stats = out.stdout.splitlines()[0].split()[1:]
    # The stats line's counters, and the rest as a sweep's (and record's) row has them.
    assert list(plate.stats().items())[:6] == [(k, int(v)) for k, v in (w.split("=") for w in stats)]
    row = pandas.read_csv(series).iloc[0]
    assert plate.stats() == {k: int(row[k]) for k in plate.stats()}
    assert numpy.array_equal(plate.image(), png_pixels(picture))
    assert plate.image().shape == (450, 777, 3) and plate.image().dtype == numpy.uint8
    pandas.testing.assert_frame_equal(plate.clusters(), pandas.read_csv(clusters))
    agents = plate.agents()
    assert list(agents.columns) == ["x", "y", "vx", "vy", "kind", "bonds_left", "bond_state"]
    assert len(agents) == 151 and agents.x.dtype == numpy.int32 and agents.vx.dtype == numpy.float64
    assert list(agents.kind.cat.categories) == ["red", "blue", "yellow"]
    assert agents.kind.value_counts().to_dict() == {"red": 25, "blue": 75, "yellow": 51}  # the click's red node too
    assert list(agents.bond_state.cat.categories) == ["free", "attached", "bonded"]
    assert (agents.bond_state == "attached").sum() == row.bonded_blue + row.bonded_yellow
    offsets, targets = plate.links()
    assert offsets[0] == 0 and offsets[-1] == len(targets) == plate.stats()["bonds"]
    assert offsets.dtype == targets.dtype == numpy.int32


def test_two_plates_on_two_threads_give_their_solo_traces():
    scripts = ["".join("create-pts\n" for _ in range(25)) + "step 5\ndump\n",
               "seed 99\ncreate-pts\ncreate-yellows\nstep 60\ndump\n"]
    alone = [moveplate.Plate().run(s) for s in scripts]
    together = [None, None]

    def work(k):
        together[k] = moveplate.Plate().run(scripts[k])

    threads = [threading.Thread(target=work, args=(k,)) for k in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert together == alone


def test_a_pickled_plate_goes_on_exactly(tmp_path):
    plate = moveplate.Plate(seed=5, threads=1)
    plate.create_points()
    plate.step(30)
    copy = pickle.loads(pickle.dumps(plate))
    assert copy.threads == 1 and copy.seed == 5
    plate.step(20)
    copy.step(20)
    assert copy.run("dump\n") == plate.run("dump\n")
    assert numpy.array_equal(copy.image(), plate.image())
    plate.save(tmp_path / "saved.state")
    loaded = moveplate.Plate.load(tmp_path / "saved.state")
    assert loaded.run("step 3\ndump\n") == plate.run("step 3\ndump\n")


def test_errors_raise_and_the_plate_goes_on():
    plate = moveplate.Plate()
    plate.create_points()
    with pytest.raises(moveplate.PlateError, match=r"^too many entries in the list \(-100\)$") as raised:
        plate.delete_hundred()
        plate.delete_hundred()
    assert raised.value.german == "Zu viele Einträge in der Liste (-100)"  # the window's error box
    # A run and a sweep that fail say it the same way: English, the window's words beside.
    with pytest.raises(moveplate.PlateError, match=r"^line 1: cannot load '/nonexistent/state': ") as raised:
        moveplate.Plate().run("load /nonexistent/state\n")
    assert raised.value.german.startswith("Zeile 1: kann nicht laden: '/nonexistent/state': ")
    with pytest.raises(moveplate.PlateError, match=r"^sweep run 0 .*cannot load") as raised:
        moveplate.sweep("load /nonexistent/state\n", steps=1)
    assert "kann nicht laden" in raised.value.german
    assert plate.stats()["agents"] == 0
    plate.create_blues()
    plate.step(2)
    assert plate.stats()["agents"] == 50
    # Clamped as the scroll bar clamps, and said once per setting and value.
    with pytest.warns(RuntimeWarning, match=r"^mouse_radius 999 is outside 0\.\.200: the plate takes 200"):
        plate.mouse_radius = 999
    assert plate.mouse_radius == 200
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        plate.mouse_radius = 999  # said already
        plate.mouse_radius = 150
    with pytest.warns(RuntimeWarning, match="min_distance -5 is outside 1..50"):
        plate.min_distance = -5
    assert plate.min_distance == 1
    # Pause and force as switches that can be set.
    plate.paused = True
    assert plate.paused and plate.run("stats\n").startswith("stats step=2 ")
    plate.step(5)
    assert plate.stats()["step"] == 2
    plate.paused = False
    plate.force = -1
    assert plate.force == -1
    with pytest.raises(ValueError, match="force is 1"):
        plate.force = 0
    with pytest.raises(TypeError, match="paused takes True or False"):
        plate.paused = 1


@pytest.mark.parametrize("call, error", [
    (lambda p: p.step(-1), ValueError),
    (lambda p: p.step("many"), TypeError),
    (lambda p: p.move_mouse("x", 1), TypeError),
    (lambda p: p.run("fly\n"), ValueError),
    (lambda p: p.run("load /nonexistent/state\n"), moveplate.PlateError),
    (lambda p: moveplate.Plate(seed=-1), TypeError),
    (lambda p: moveplate.Plate(threads=0), ValueError),
    (lambda p: moveplate.Plate.load("/nonexistent/state"), ValueError),
    (lambda p: p.save("/nonexistent/dir/state"), OSError),
    (lambda p: pickle.loads(b"\x80\x04garbage"), pickle.UnpicklingError),
    (lambda p: moveplate.sweep("create-pts\n", vary={"radius": [99999]}, steps=1), ValueError),
    (lambda p: moveplate.sweep("create-pts\n", vary={"speed": [1]}, steps=1), ValueError),
    (lambda p: moveplate.sweep("create-pts\n", vary=[1, 2], steps=1), TypeError),
    (lambda p: moveplate.sweep("create-pts\n", steps=-1), ValueError),
])
def test_bad_arguments_raise_not_crash(call, error):
    with pytest.raises(error):
        call(moveplate.Plate())


def test_every_function_has_a_docstring():
    names = [n for n in dir(moveplate.Plate) if not n.startswith("_")]
    for name in names:
        assert getattr(moveplate.Plate, name).__doc__, name
    assert moveplate.sweep.__doc__ and moveplate.PlateError.__doc__


def test_every_setting_of_the_table_is_an_attribute_the_runner_agrees_with():
    from moveplate._core import _settings

    rows = _settings()
    assert [row[0] for row in rows][:4] == ["radius", "min-dist", "dist-gelb", "dist-blau"]
    for word, attribute, least, most, start, caption, _ in rows:
        plate, scripted = moveplate.Plate(), moveplate.Plate()
        assert getattr(plate, attribute) == start
        setattr(plate, attribute, most)
        scripted.run("%s %d\n" % (word, least))
        assert (getattr(plate, attribute), getattr(scripted, attribute)) == (most, least)
        assert caption.rstrip(":") in getattr(moveplate.Plate, attribute).__doc__
        assert getattr(moveplate.PlateView(plate), attribute) == most
