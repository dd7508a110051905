"""MovePlate from Python: the exact plate as an object, and sweeps.

    import moveplate
    plate = moveplate.Plate(seed=0)
    plate.create_points()
    plate.step(100)
    plate.stats()      # {'step': 100, 'agents': 100, ...}
    plate.image()      # NumPy uint8 array (450, 777, 3)

Every result is the one the runner (moveplate-script) gives for the same
commands; a failing command raises PlateError with the window's text.
"""

import os as _os

# Waiting threads spin briefly, then sleep, as in the programs: the OpenMP
# runtime reads this when the core is loaded, just below. A user's own
# setting is kept.
if "OMP_WAIT_POLICY" not in _os.environ and "GOMP_SPINCOUNT" not in _os.environ:
    _os.environ["GOMP_SPINCOUNT"] = "10000"

from ._core import IMAGE_HEIGHT, IMAGE_WIDTH, PlateError  # noqa: E402
from ._core import Plate as _CorePlate  # noqa: E402
from .sweep import sweep  # noqa: E402

__all__ = ["Plate", "PlateError", "sweep", "IMAGE_WIDTH", "IMAGE_HEIGHT"]


class Plate(_CorePlate):
    __doc__ = _CorePlate.__doc__

    def clusters(self):
        """The clusters, largest first (ties by the lowest list position): a
        pandas DataFrame with the columns of the runner's `clusters FILE`
        (step, cluster, size, red, blue, yellow)."""
        import pandas

        columns = ["step", "cluster", "size", "red", "blue", "yellow"]
        data = self._clusters()
        return pandas.DataFrame({c: pandas.Series(data[c], dtype="int64") for c in columns}, columns=columns)

    def save(self, path):
        """Writes the whole state to path, as the runner's `save` does (a
        regular file is replaced whole, a link's target written, a device or
        FIFO written directly); OSError with the reason if it cannot."""
        import os

        _CorePlate.save(self, os.fspath(path))

    @classmethod
    def load(cls, path, threads=None):
        """A plate with the state saved at path (checked as the runner's
        `load` checks it: ValueError says what is wrong with the file)."""
        import os

        plate = cls(threads=threads)
        plate._load_file(os.fspath(path))
        return plate

    def __getstate__(self):
        return {"state": self._state(), "threads": self.threads}

    def __setstate__(self, state):
        _CorePlate.__init__(self, 0, state["threads"])
        self._load_state(state["state"])

    def __repr__(self):
        s = self.stats()
        return "<moveplate.Plate seed={} step={} agents={} bonds={}>".format(self.seed, s["step"], s["agents"], s["bonds"])

