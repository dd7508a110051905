"""The programs the window tests drive, from the environment ctest gives
them: MOVEPLATE_WINDOW (the window) and MOVEPLATE_SCRIPT (the runner). A
test whose program is not named fails; it never skips."""
import os

import pytest


def program(variable):
    path = os.environ.get(variable, "")
    if not os.access(path, os.X_OK):
        pytest.fail("%s names no program: %r (ctest sets it)" % (variable, path), pytrace=False)
    return path


@pytest.fixture
def window_binary():
    return program("MOVEPLATE_WINDOW")


@pytest.fixture
def runner():
    return program("MOVEPLATE_SCRIPT")
