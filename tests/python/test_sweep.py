"""Sweeps from Python give the rows of `moveplate-script sweep`, on threads
here and on a real Dask cluster (a scheduler and two one-thread workers on
127.0.0.1, started on free ports and stopped by process id)."""
import contextlib
import json
import threading
import os
import pathlib
import shutil
import signal
import socket
import subprocess
import sys
import time

import pandas
import pytest

import moveplate
from conftest import run_script

SCENARIO = "create-pts\ncreate-yellows\n"
VARY = {"dist-gelb": [10, 60], "cells": ["on", "off"]}


def runner_sweep(runner, folder, *last):
    """The runner's sweep of SCENARIO and VARY over seeds 3..5, then the given options."""
    (folder / "s.mps").write_text(SCENARIO)
    out = run_script(runner, "sweep", "--vary", "dist-gelb=10,60", "--vary", "cells=on,off", "--seeds", "3..5",
                     "--steps", "30", "--every", "10", "--jobs", "2", *last, str(folder / "s.mps"))
    assert out.returncode == 0, out.stderr


@pytest.fixture(scope="module")
def cli_rows(runner, tmp_path_factory):
    folder = tmp_path_factory.mktemp("sweep")
    runner_sweep(runner, folder, "--csv", str(folder / "s.csv"))
    # Python names the varied settings' columns by the Plate's attributes.
    return pandas.read_csv(folder / "s.csv").rename(
        columns={"set_dist-gelb": "set_yellow_attach_distance", "set_cells": "set_field_on"})


def test_threads_give_the_runners_rows(cli_rows):
    for jobs in (1, 2):
        rows = moveplate.sweep(SCENARIO, vary=VARY, seeds=range(3, 6), steps=30, every=10, jobs=jobs)
        pandas.testing.assert_frame_equal(rows, cli_rows)


@pytest.fixture(scope="module")
def plan_file(runner, tmp_path_factory):
    """The options of cli_rows as a plan, written by the runner."""
    folder = tmp_path_factory.mktemp("plan")
    runner_sweep(runner, folder, "--save-plan", str(folder / "p.mpplan"))
    return folder / "p.mpplan"


def test_a_plan_gives_the_runners_rows_and_takes_no_other_description(plan_file, cli_rows):
    pandas.testing.assert_frame_equal(moveplate.sweep(plan=plan_file), cli_rows)
    pandas.testing.assert_frame_equal(moveplate.sweep(plan=str(plan_file), jobs=1), cli_rows)
    with pytest.raises(TypeError, match="plan takes the place of"):
        moveplate.sweep(SCENARIO, plan=plan_file)
    bad = plan_file.parent / "bad.mpplan"
    bad.write_text("moveplate-plan 1\nvary radius 300\nsteps 1\nscenario:\n")
    with pytest.raises(ValueError, match=r"^line 2: --vary radius takes values from 0 to 200, not '300'"):
        moveplate.sweep(plan=bad)


def test_a_failing_run_raises_with_its_settings_and_reason():
    with pytest.raises(moveplate.PlateError,
                       match=r"^sweep run 0 \(radius=0, seed 1\): line 2: cannot load '/nonexistent.state'"):
        moveplate.sweep("create-pts\nload /nonexistent.state\n", vary={"radius": [0, 50]}, seeds=(1, 2), steps=3)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


SCHEDULER = "/usr/bin/dask-scheduler"
WORKER = "/usr/bin/dask-worker"


class DaskProcesses:
    """A scheduler and workers on 127.0.0.1, each a process of its own,
    stopped by process id."""

    def __init__(self, folder):
        assert os.path.exists(SCHEDULER) and os.path.exists(WORKER), "python3-distributed is not installed"
        self.folder = folder
        self.address = "tcp://127.0.0.1:%d" % free_port()
        self.processes = []
        self.start([SCHEDULER, "--host", "127.0.0.1", "--port", self.address.rsplit(":", 1)[1],
                    "--dashboard-address", "127.0.0.1:%d" % free_port()], self.env())

    @staticmethod
    def env(with_moveplate=True):
        env = dict(os.environ, DASK_DISTRIBUTED__WORKER__DAEMON="False")
        path = sys.path if with_moveplate else [p for p in sys.path if not os.path.exists(os.path.join(p, "moveplate"))]
        env["PYTHONPATH"] = os.pathsep.join(path)
        return env

    def start(self, args, env, python=()):
        self.processes.append(subprocess.Popen([sys.executable, *python, *args], env=env, cwd=self.folder,
                                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        return self.processes[-1]

    def add_worker(self, with_moveplate=True):
        """A one-thread worker without a nanny (its process is the worker).
        Without moveplate it runs without site packages, so nothing
        installed on this machine lends it the module."""
        return self.start([WORKER, self.address, "--nthreads", "1", "--no-nanny", "--host", "127.0.0.1",
                           "--no-dashboard", "--local-directory", str(self.folder / ("w%d" % len(self.processes)))],
                          self.env(with_moveplate), () if with_moveplate else ("-S",))

    def client(self, workers):
        from distributed import Client

        client = Client(self.address, timeout=120)
        client.wait_for_workers(workers, timeout=120)
        return client

    def stop(self):
        for p in reversed(self.processes):
            if p.poll() is None:
                p.send_signal(signal.SIGTERM)
        for p in reversed(self.processes):
            try:
                p.wait(timeout=30)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()


@pytest.fixture
def dask(tmp_path):
    cluster = DaskProcesses(tmp_path)
    clients = []
    try:
        yield cluster, clients
    finally:
        for c in clients:
            c.close()
        cluster.stop()


def test_a_dask_cluster_gives_the_runners_rows(dask, cli_rows, plan_file):
    cluster, clients = dask
    for _ in range(2):
        cluster.add_worker()
    clients.append(cluster.client(2))
    rows = moveplate.sweep(SCENARIO, vary=VARY, seeds=range(3, 6), steps=30, every=10, client=clients[0])
    pandas.testing.assert_frame_equal(rows, cli_rows)
    pandas.testing.assert_frame_equal(moveplate.sweep(plan=plan_file, client=clients[0]), cli_rows)
    with pytest.raises(moveplate.PlateError, match=r"sweep run 0 .*cannot load"):
        moveplate.sweep("load /nonexistent.state\n", seeds=(1, 2), steps=3, client=clients[0])

    # A measure of one's own, made here: it travels to the workers by value.
    def big_yellows(view):
        clusters = view.clusters()
        return {"big_yellow": int(clusters[clusters["size"] >= 10]["yellow"].sum()), "links": len(view.links()[1])}

    measured = dict(vary=VARY, seeds=range(3, 6), steps=30, every=10, measure=big_yellows)
    on_dask = moveplate.sweep(SCENARIO, client=clients[0], **measured)
    pandas.testing.assert_frame_equal(on_dask, moveplate.sweep(SCENARIO, jobs=2, **measured))
    pandas.testing.assert_frame_equal(on_dask[list(cli_rows.columns)], cli_rows)
    assert list(on_dask.columns[-2:]) == ["big_yellow", "links"] and on_dask["big_yellow"].sum() > 0


def test_runs_a_worker_without_moveplate_took_are_done_by_the_others(dask, cli_rows):
    cluster, clients = dask
    cluster.add_worker(with_moveplate=False)
    cluster.add_worker()
    clients.append(cluster.client(2))
    # before: the sweep failed at once with a bare ModuleNotFoundError
    rows = moveplate.sweep(SCENARIO, vary=VARY, seeds=range(3, 6), steps=30, every=10, client=clients[0])
    pandas.testing.assert_frame_equal(rows, cli_rows)


def test_with_no_worker_that_has_moveplate_the_sweep_says_what_to_install(dask):
    cluster, clients = dask
    cluster.add_worker(with_moveplate=False)
    clients.append(cluster.client(1))
    with pytest.raises(RuntimeError) as raised:
        moveplate.sweep(SCENARIO, seeds=(0, 3), steps=5, client=clients[0])
    message = str(raised.value)
    assert "\n" not in message
    assert message.startswith("no Dask worker can import moveplate (No module named 'moveplate'): install it")


def test_a_sweep_whose_workers_are_all_gone_fails_after_a_bounded_wait(dask):
    cluster, clients = dask
    workers = [cluster.add_worker() for _ in range(2)]
    clients.append(cluster.client(2))

    def kill_all():
        for w in workers:
            w.send_signal(signal.SIGKILL)

    killer = threading.Timer(3, kill_all)
    killer.start()
    started = time.monotonic()
    try:
        # before: it waited silently for ever
        with pytest.raises(RuntimeError, match=r"^the Dask cluster has had no worker for 4 s: the sweep stops "
                                               r"with \d+ of 40 runs done$"):
            moveplate.sweep(SCENARIO, seeds=(0, 39), steps=10**6, client=clients[0], worker_wait=4)
    finally:
        killer.cancel()
    assert time.monotonic() - started < 120


def test_a_placed_value_reaches_the_agents_and_a_misplaced_one_warns():
    study = dict(vary={"yellow_attach_distance": [10, 50, 90]}, seeds=range(1, 3), steps=60, every=60, jobs=2)
    with pytest.warns(RuntimeWarning, match="varying dist-gelb changes nothing .* place 'dist-gelb \\$' after"):
        unplaced = moveplate.sweep("create-pts\n" * 3, **study)
    assert all(c.isidentifier() for c in unplaced.columns)
    assert unplaced.groupby("set_yellow_attach_distance")["largest"].mean().nunique() == 1
    placed = moveplate.sweep("create-pts\n" * 3 + "dist-gelb $\n", **study)
    assert placed.groupby("set_yellow_attach_distance")["largest"].mean().nunique() == 3


def test_a_paused_start_is_refused_before_any_run():
    with pytest.raises(ValueError, match="the plate is paused when the recorded steps begin"):
        moveplate.sweep("create-pts\npause\n", vary={"dist-gelb": [10, 50]}, seeds=range(1, 3), steps=100, every=50)
    with pytest.raises(ValueError, match="'radius \\$' places a value the sweep does not vary"):
        moveplate.sweep("create-pts\nradius $\n", vary={"dist-gelb": [10, 50]}, seeds=range(1, 3), steps=10)


def test_a_measure_reads_a_view_and_a_failing_one_names_its_run(cli_rows):
    seen = []

    def measure(view):
        seen.append(view.stats()["step"])
        with pytest.raises(AttributeError, match="read-only"):
            view.mouse_radius = 5
        with pytest.raises(AttributeError, match="does not change it"):
            view.step()
        return {"bonds_again": view.stats()["bonds"], "radius": view.mouse_radius}

    rows = moveplate.sweep(SCENARIO, vary=VARY, seeds=range(3, 6), steps=30, every=10, jobs=1, measure=measure)
    assert (rows["bonds_again"] == rows["bonds"]).all() and (rows["radius"] == rows["mouse_radius"]).all()
    pandas.testing.assert_frame_equal(rows[list(cli_rows.columns)], cli_rows)
    assert len(seen) == len(rows)

    def failing(view):
        return {"x": 1 / (view.stats()["step"] - 20)}

    with pytest.raises(moveplate.PlateError, match=r"sweep run 0 \(dist-gelb=10, cells=on, seed 3\): measure raised "
                                                   r"ZeroDivisionError"):
        moveplate.sweep(SCENARIO, vary=VARY, seeds=range(3, 6), steps=30, every=10, measure=failing)
    with pytest.raises(moveplate.PlateError, match="measure returns a dict"):
        moveplate.sweep(SCENARIO, seeds=range(3, 4), steps=3, measure=lambda view: 3)


def test_a_plate_records_its_rows_with_a_measure():
    plate = moveplate.Plate(seed=3)
    plate.create_points()
    rows = plate.record(30, every=10, measure=lambda view: {"links": len(view.links()[1])})
    assert list(rows["step"]) == [10, 20, 30]
    assert list(rows.columns[-1:]) == ["links"] and (rows["links"] == rows["bonds"]).all()
    with pytest.raises(ValueError, match="every is a whole number of 1 or more"):
        plate.record(10, every=0)


def test_a_plan_is_read_as_the_runner_reads_one_and_its_runs_are_counted(tmp_path):
    fifo = tmp_path / "p.mpplan"
    os.mkfifo(fifo)
    with pytest.raises(ValueError, match=r"nothing came to read for 3 s"):  # before: waited for ever
        moveplate.sweep(plan=fifo)
    bad = tmp_path / "b.mpplan"
    bad.write_bytes(b"\xff\xfe\n")
    with pytest.raises(ValueError, match="not a MovePlate plan"):  # before: UnicodeDecodeError
        moveplate.sweep(plan=bad)
    with pytest.raises(ValueError, match="the sweep would make 4294967296 seeds x 96 dist-gelb x 96 dist-blau runs"):
        moveplate.sweep("create-pts\n", vary={"dist-gelb": range(5, 101), "dist-blau": range(5, 101)},
                        seeds=(0, 4294967295), steps=1)  # before: an empty DataFrame


def test_a_sweep_whose_scheduler_is_killed_keeps_the_runs_done(dask, tmp_path):
    from distributed import Client

    cluster, _ = dask
    for _ in range(2):
        cluster.add_worker()
    client = Client(cluster.address, timeout=5)  # it gives up on a lost scheduler soon
    client.wait_for_workers(2, timeout=120)
    rows_seen = tmp_path / "rows"

    def counted(view):  # each row, on whichever worker: the killer waits for a few whole runs
        with open(rows_seen, "a") as f:
            f.write("x")
        return {"bonds_too": view.stats()["bonds"]}

    def kill_after_some_runs():
        while not rows_seen.exists() or rows_seen.stat().st_size < 30:  # ten runs' rows
            time.sleep(0.05)
        time.sleep(2.0)  # their results reach the client
        cluster.processes[0].send_signal(signal.SIGKILL)

    killer = threading.Thread(target=kill_after_some_runs, daemon=True)
    killer.start()
    long_runs = dict(vary=VARY, steps=3000, every=1000, measure=counted)  # far more runs than come before the kill
    try:
        with pytest.raises(RuntimeError, match=r"the Dask scheduler was lost .* runs done") as raised:
            # before: OSError "Timed out trying to connect" after 10 s, every finished run lost
            moveplate.sweep(SCENARIO, seeds=range(3, 1000), client=client, worker_wait=5, **long_runs)
    finally:
        killer.join(timeout=120)
        with contextlib.suppress(Exception):
            client.close(timeout=5)
    kept = raised.value.frame
    runs = kept["run"].nunique()
    assert list(kept["run"].unique()) == list(range(runs))  # whole runs from the first
    assert " %d of 3988 runs done" % runs in str(raised.value)
    alone = moveplate.sweep(SCENARIO, seeds=(3, 3), jobs=1, **long_runs)
    if runs > 0:  # how many reached the client before the kill is the machine's business
        assert list(kept.columns) == list(alone.columns)
        pandas.testing.assert_frame_equal(kept[kept["run"] == 0].reset_index(drop=True), alone[alone["run"] == 0])


def test_a_lost_scheduler_keeps_the_whole_runs_from_the_first():
    from moveplate._dask import _lost

    error = _lost({0: "a", 1: "b", 3: "d"}, 5, "CommClosedError")
    assert error.rows == ["a", "b"]
    assert str(error).startswith("the Dask scheduler was lost (CommClosedError): the sweep stops with 2 of 5 runs "
                                 "done")
