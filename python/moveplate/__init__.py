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
from .view import PlateView, measured  # noqa: E402

__all__ = ["Plate", "PlateError", "PlateView", "sweep", "IMAGE_WIDTH", "IMAGE_HEIGHT"]


class Plate(_CorePlate):
    """The plate: agents, cells and field, the settings, and its own
    generator. Threads may share a plate: each method holds the plate's
    lock, so a second thread calling while a step runs waits for it."""

    def __init__(self, seed=0, threads=None):
        if self._live():
            raise TypeError("a Plate is initialised once; make a new one with moveplate.Plate(...)")
        _CorePlate.__init__(self, seed, threads)

    def clusters(self):
        """The clusters, largest first (ties by the lowest list position): a
        pandas DataFrame with the columns of the runner's `clusters FILE`
        (step, cluster, size, red, blue, yellow)."""
        import pandas

        columns = ["step", "cluster", "size", "red", "blue", "yellow"]
        data = self._clusters()
        return pandas.DataFrame({c: pandas.Series(data[c], dtype="int64") for c in columns}, columns=columns)

    def record(self, steps, every=1, measure=None):
        """Steps the plate `steps` times, as step() does, and returns a pandas
        DataFrame with a row after every `every`-th step: the stats()
        counters, then the numbers of the dict measure(view) returns (view:
        a read-only PlateView), as a sweep's measure= gives them."""
        import pandas

        for name, value, least in (("steps", steps, 0), ("every", every, 1)):
            if not isinstance(value, int) or isinstance(value, bool) or value < least:
                raise ValueError("%s is a whole number of %d or more, not %r" % (name, least, value))
        if measure is not None and not callable(measure):
            raise TypeError("measure is a function of a plate, not %r" % (measure,))
        view = PlateView(self)
        rows = []
        for _ in range(steps // every):
            self.step(every)
            row = dict(self.stats())
            if measure is not None:
                row.update(measured(measure, view))
            rows.append(row)
        return pandas.DataFrame(rows)

    def save(self, path):
        """Writes the whole state to path, as the runner's `save` does (a
        regular file is replaced whole, a link's target written, a device or
        FIFO written directly); OSError with the reason if it cannot."""
        _CorePlate.save(self, _path(path))

    @classmethod
    def load(cls, path, threads=None):
        """A plate with the state saved at path (checked as the runner's
        `load` checks it: ValueError says what is wrong with the file)."""
        plate = cls(threads=threads)
        plate._load_file(_path(path))
        return plate

    @classmethod
    def _from_state(cls, state, threads):
        plate = cls(threads=threads)
        plate._load_state(state)
        return plate

    # A pickle always carries the state: it is made by _from_state.
    def __reduce__(self):
        return (type(self)._from_state, (self._state(), self.threads))

    def __setstate__(self, state):
        # Pickles written before __reduce__ held the state this way.
        if self._live():
            raise TypeError("a Plate is initialised once")
        _CorePlate.__init__(self, 0, state["threads"])
        self._load_state(state["state"])

    def __repr__(self):
        if not self._live():
            return "<moveplate.Plate, never initialised>"
        s = self.stats()
        return "<moveplate.Plate seed={} step={} agents={} bonds={}>".format(self.seed, s["step"], s["agents"], s["bonds"])


def _path(path):
    path = _os.fspath(path)
    if isinstance(path, bytes):
        path = _os.fsdecode(path)
    return path
