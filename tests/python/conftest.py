"""What the Python tests share: where the runner and the examples are."""
import os
import pathlib
import shutil
import subprocess
import tempfile

import pytest


def pytest_configure(config):
    # The tests' files in a folder of this run's own, removed when it ends:
    # pytest would keep its last three runs in the temporary folder.
    if not config.option.basetemp:
        folder = tempfile.mkdtemp(prefix="moveplate-pytest-")
        config.option.basetemp = folder
        config.add_cleanup(lambda: shutil.rmtree(folder, ignore_errors=True))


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
