"""What the Python tests share: where the runner and the examples are."""
import os
import pathlib
import subprocess

import pytest


@pytest.fixture(scope="session")
def runner():
    path = os.environ.get("MOVEPLATE_SCRIPT")
    if not path:
        pytest.fail("MOVEPLATE_SCRIPT is not set: run the tests through ctest, which sets it")
    return os.path.abspath(path)


@pytest.fixture(scope="session")
def examples():
    return pathlib.Path(__file__).resolve().parents[2] / "examples"


def run_script(runner, *args, stdin=""):
    return subprocess.run([runner, *args], input=stdin, capture_output=True, text=True)
