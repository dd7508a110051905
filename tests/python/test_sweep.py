"""Sweeps from Python give the rows of `moveplate-script sweep`, on threads
here and on a real Dask cluster (a scheduler and two one-thread workers on
127.0.0.1, started on free ports and stopped by process id)."""
import json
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


@pytest.fixture(scope="module")
def cli_rows(runner, tmp_path_factory):
    folder = tmp_path_factory.mktemp("sweep")
    (folder / "s.mps").write_text(SCENARIO)
    out = run_script(runner, "sweep", "--vary", "dist-gelb=10,60", "--vary", "cells=on,off", "--seeds", "3..5",
                     "--steps", "30", "--every", "10", "--jobs", "2", "--csv", str(folder / "s.csv"),
                     str(folder / "s.mps"))
    assert out.returncode == 0, out.stderr
    return pandas.read_csv(folder / "s.csv")


def test_threads_give_the_runners_rows(cli_rows):
    for jobs in (1, 2):
        rows = moveplate.sweep(SCENARIO, vary=VARY, seeds=range(3, 6), steps=30, every=10, jobs=jobs)
        pandas.testing.assert_frame_equal(rows, cli_rows)


def test_a_failing_run_raises_with_its_settings_and_reason():
    with pytest.raises(moveplate.PlateError,
                       match=r"^sweep run 0 \(radius=0, seed 1\): line 2: cannot load '/nonexistent.state'"):
        moveplate.sweep("create-pts\nload /nonexistent.state\n", vary={"radius": [0, 50]}, seeds=(1, 2), steps=3)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


@pytest.fixture(scope="module")
def dask_cluster(tmp_path_factory):
    pytest.importorskip("distributed")
    scheduler_program = shutil.which("dask-scheduler") or "/usr/bin/dask-scheduler"
    worker_program = shutil.which("dask-worker") or "/usr/bin/dask-worker"
    if not os.path.exists(scheduler_program):
        pytest.skip("dask-scheduler is not installed")
    folder = tmp_path_factory.mktemp("dask")
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path), DASK_DISTRIBUTED__WORKER__DAEMON="False")
    address = "tcp://127.0.0.1:%d" % free_port()
    processes = [subprocess.Popen([sys.executable, scheduler_program, "--host", "127.0.0.1", "--port",
                                   address.rsplit(":", 1)[1], "--dashboard-address", "127.0.0.1:%d" % free_port(),
                                   "--scheduler-file", str(folder / "scheduler.json")],
                                  env=env, cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)]
    try:
        for k in range(2):
            processes.append(subprocess.Popen([sys.executable, worker_program, address, "--nthreads", "1",
                                               "--nworkers", "1", "--host", "127.0.0.1", "--no-dashboard",
                                               "--local-directory", str(folder / ("w%d" % k))],
                                              env=env, cwd=folder, stdout=subprocess.DEVNULL,
                                              stderr=subprocess.DEVNULL))
        from distributed import Client

        client = Client(address, timeout=120)
        client.wait_for_workers(2, timeout=120)
        yield client
        client.close()
    finally:
        for p in reversed(processes):
            p.send_signal(signal.SIGTERM)
        for p in reversed(processes):
            try:
                p.wait(timeout=30)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()


def test_a_dask_cluster_gives_the_runners_rows(dask_cluster, cli_rows):
    assert len(dask_cluster.scheduler_info()["workers"]) == 2
    rows = moveplate.sweep(SCENARIO, vary=VARY, seeds=range(3, 6), steps=30, every=10, client=dask_cluster)
    pandas.testing.assert_frame_equal(rows, cli_rows)
    with pytest.raises(moveplate.PlateError, match=r"sweep run 0 .*cannot load"):
        moveplate.sweep("load /nonexistent.state\n", seeds=(1, 2), steps=3, client=dask_cluster)
