"""MovePlate from Python: the exact plate as an object, and sweeps.

    import moveplate
    plate = moveplate.Plate(seed=0)
    plate.create_points()
    plate.step(100)
    plate.stats()      # {'step': 100, 'agents': 100, ...}
    plate.image()      # NumPy uint8 array (450, 777, 3)
    plate              # in a notebook: its picture
    plate.show(steps=500)   # in a notebook: the plate stepping, live

Every result is the one the runner (moveplate-script) gives for the same
commands; a failing command raises PlateError, in English, with the
window's text as its attribute `german`.
"""

from __future__ import annotations

import os as _os
import warnings as _warnings
from typing import TYPE_CHECKING, Any, Callable, Dict, Optional, Set, Tuple, Union

from ._core import IMAGE_HEIGHT, IMAGE_WIDTH, PlateError
from ._core import Plate as _CorePlate
from ._core import _settings
from .sweep import sweep
from .view import PlateView, measured

if TYPE_CHECKING:
    import numpy
    import numpy.typing
    import pandas

    from .page import PageView

__all__ = ["Plate", "PlateError", "PlateView", "sweep", "IMAGE_WIDTH", "IMAGE_HEIGHT"]

Path = Union[str, bytes, "_os.PathLike[str]", "_os.PathLike[bytes]"]
Measure = Callable[[PlateView], Dict[str, Any]]

_warned: Set[Tuple[str, int]] = set()

KINDS = ("red", "blue", "yellow")
BOND_STATES = ("free", "attached", "bonded")


def _clamped(name: str, least: int, most: int, value: int) -> None:
    """Says once per setting and value that the plate takes a value outside
    the scroll bar's range to its nearest end."""
    if isinstance(value, int) and not least <= value <= most and (name, value) not in _warned:
        _warned.add((name, value))
        _warnings.warn("%s %d is outside %d..%d: the plate takes %d, as the scroll bar would"
                       % (name, value, least, most, least if value < least else most), RuntimeWarning, stacklevel=3)


class Plate(_CorePlate):
    """The plate: agents, cells and field, the settings, and its own
    generator. Threads may share a plate: each method holds the plate's
    lock, so a second thread calling while a step runs waits for it."""

    def __init__(self, seed: int = 0, threads: Optional[int] = None) -> None:
        """A fresh plate whose generator starts at seed (0 is the original
        program); threads limits the threads its steps use (default: one per
        CPU this process may use, as many as start)."""
        if self._live():
            raise TypeError("a Plate is initialised once; make a new one with moveplate.Plate(...)")
        _CorePlate.__init__(self, seed, threads)

    # --- what the user can do
    def create_points(self) -> None:
        """"Create Pts": 100 agents, 24 red, 25 blue, 51 yellow."""
        _CorePlate.create_points(self)

    def create_blues(self) -> None:
        """"Create Blues": 50 blue agents."""
        _CorePlate.create_blues(self)

    def create_yellows(self) -> None:
        """"Create Yellows": 50 yellow agents."""
        _CorePlate.create_yellows(self)

    def move_mouse(self, x: int, y: int) -> None:
        """The mouse moves to (x, y) on the plate."""
        _CorePlate.move_mouse(self, x, y)

    def click(self) -> None:
        """A red node where the mouse is."""
        _CorePlate.click(self)

    def delete_hundred(self) -> None:
        """"Delete 100 Pts": the 100 agents created last."""
        _CorePlate.delete_hundred(self)

    def toggle_pause(self) -> None:
        """"Pause": paused or going, the other way round."""
        _CorePlate.toggle_pause(self)

    def toggle_force(self) -> None:
        """"Attract/Repel": the mouse between pushing and pulling."""
        _CorePlate.toggle_force(self)

    def step(self, n: int = 1) -> None:
        """n passes of the idle loop: a step each unless paused. The GIL is
        released meanwhile; Ctrl-C (KeyboardInterrupt) ends it after the step
        under way."""
        _CorePlate.step(self, n)

    def reset(self) -> None:
        """The simulation's start-up state; settings, field switch, pause,
        force, mouse and seed stay."""
        _CorePlate.reset(self)

    def run(self, text: str) -> str:
        """Runs a scenario on this plate and returns the trace the runner
        prints for it; Ctrl-C (KeyboardInterrupt) ends it after the step
        under way."""
        return str(_CorePlate.run(self, text))

    # --- settings and switches
    @property
    def seed(self) -> int:
        """The generator's start: set now and at every reset."""
        return int(self._seed)

    @seed.setter
    def seed(self, value: int) -> None:
        self._seed = value

    # The settings (mouse_radius, min_distance, yellow_attach_distance,
    # blue_attach_distance, ...) are made from the settings table below the
    # class; declared here for type checkers.
    if TYPE_CHECKING:
        mouse_radius: int
        min_distance: int
        yellow_attach_distance: int
        blue_attach_distance: int

    @property
    def field_on(self) -> bool:
        """"Zellen markieren": the field on or off (True or False)."""
        return bool(self._field_on)

    @field_on.setter
    def field_on(self, value: bool) -> None:
        self._field_on = value

    @property
    def paused(self) -> bool:
        """Whether the plate is paused; set True or False ("Pause" when it changes)."""
        return bool(self._paused)

    @paused.setter
    def paused(self, value: bool) -> None:
        self._paused = value

    @property
    def force(self) -> int:
        """The mouse's force: 1 repels, -1 attracts; set it ("Attract/Repel" when it changes)."""
        return int(self._force)

    @force.setter
    def force(self, value: int) -> None:
        self._force = value

    @property
    def threads(self) -> Optional[int]:
        """The threads a step may use (None: the machine's)."""
        return self._threads

    # --- readings
    def stats(self) -> Dict[str, int]:
        """The counters of a sweep's row: the runner's stats line (step,
        agents, red, blue, yellow, bonds), then bonded_blue, bonded_yellow,
        clusters, largest and clustered."""
        return dict(_CorePlate.stats(self))

    def agents(self) -> "pandas.DataFrame":
        """Every agent in list order, a row each: x, y, vx, vy, kind (a
        category: red, blue, yellow), bonds_left, and bond_state (a category:
        free, attached to a red node, bonded)."""
        import pandas

        columns = _CorePlate.agents(self)
        frame = pandas.DataFrame({name: columns[name] for name in ("x", "y", "vx", "vy")})
        frame["kind"] = pandas.Categorical.from_codes(columns["kind"], categories=KINDS)
        frame["bonds_left"] = columns["bonds_left"]
        frame["bond_state"] = pandas.Categorical.from_codes(columns["bond_state"], categories=BOND_STATES)
        return frame

    def links(self) -> Tuple["numpy.typing.NDArray[numpy.int32]", "numpy.typing.NDArray[numpy.int32]"]:
        """The links as (offsets, targets): agent i links to
        targets[offsets[i]:offsets[i + 1]]."""
        offsets, targets = _CorePlate.links(self)
        return offsets, targets

    def image(self) -> "numpy.typing.NDArray[numpy.uint8]":
        """The visible picture: uint8 array (450, 777, 3), the pixels `png` writes."""
        return _CorePlate.image(self)

    def png(self) -> bytes:
        """The visible picture as PNG bytes: the file `png FILE` writes."""
        return bytes(_CorePlate._png(self))

    def clusters(self) -> "pandas.DataFrame":
        """The clusters, largest first (ties by the lowest list position): a
        pandas DataFrame with the columns of the runner's `clusters FILE`
        (step, cluster, size, red, blue, yellow)."""
        import pandas

        columns = ["step", "cluster", "size", "red", "blue", "yellow"]
        data = self._clusters()
        return pandas.DataFrame({c: pandas.Series(data[c], dtype="int64") for c in columns}, columns=columns)

    def record(self, steps: int, every: int = 1, measure: Optional[Measure] = None) -> "pandas.DataFrame":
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
            row: Dict[str, Any] = dict(self.stats())
            if measure is not None:
                row.update(measured(measure, view))
            rows.append(row)
        return pandas.DataFrame(rows)

    # --- in a notebook
    def _repr_png_(self) -> bytes:
        return self.png()

    def show(self, steps: int = 1000, every: int = 5) -> int:
        """Steps the plate in a notebook's output, live: one display whose
        picture is replaced after every `every` steps, at the plate's own pace
        (a picture is made between the steps, never held back). Ctrl-C or the kernel's interrupt stops
        it with the last picture shown. Returns how many pictures it showed."""
        from .live import show

        return show(self, steps, every)

    def interactive(self, height: int = 900) -> "PageView":
        """The plate with the window's controls in a notebook's output: the
        page's own WebAssembly plate, started from this plate's state, which
        runs in the browser (buttons, the four settings, Pause, Step, the
        monitors and the plot) with no round trip to the kernel. Its session
        ("Sitzung speichern") begins with `load notebook.mpstate`: save this
        plate there to replay it with the runner."""
        from .page import PageView

        return PageView(self, height)

    # --- files and pickles
    def save(self, path: Path) -> None:
        """Writes the whole state to path, as the runner's `save` does (a
        regular file is replaced whole, a link's target written, a device or
        FIFO written directly); OSError with the reason if it cannot."""
        _CorePlate.save(self, _path(path))

    @classmethod
    def load(cls, path: Path, threads: Optional[int] = None) -> "Plate":
        """A plate with the state saved at path (checked as the runner's
        `load` checks it: ValueError says what is wrong with the file)."""
        plate = cls(threads=threads)
        plate._load_file(_path(path))
        return plate

    @classmethod
    def _from_state(cls, state: bytes, threads: Optional[int]) -> "Plate":
        plate = cls(threads=threads)
        plate._load_state(state)
        return plate

    # A pickle always carries the state: it is made by _from_state.
    def __reduce__(self) -> Tuple[Any, ...]:
        return (type(self)._from_state, (self._state(), self.threads))

    def __setstate__(self, state: Dict[str, Any]) -> None:
        # Pickles written before __reduce__ held the state this way.
        if self._live():
            raise TypeError("a Plate is initialised once")
        _CorePlate.__init__(self, 0, state["threads"])
        self._load_state(state["state"])

    def __repr__(self) -> str:
        if not self._live():
            return "<moveplate.Plate, never initialised>"
        s = self.stats()
        return "<moveplate.Plate seed={} step={} agents={} bonds={}>".format(self.seed, s["step"], s["agents"], s["bonds"])


def _path(path: Path) -> str:
    path = _os.fspath(path)
    if isinstance(path, bytes):
        path = _os.fsdecode(path)
    return path


def _setting(word: str, attribute: str, least: int, most: int, caption: str, does: str) -> property:
    """A setting of the table as a Plate attribute: its value, set within
    its range (outside, the nearest end, with a warning)."""
    raw = "_" + attribute

    def get(self: Plate) -> int:
        return int(getattr(self, raw))

    def put(self: Plate, value: int) -> None:
        _clamped(attribute, least, most, value)
        setattr(self, raw, value)

    return property(get, put, doc='"%s", %d to %d; outside, the nearest end (with a warning). %s (the runner\'s %s).'
                    % (caption.rstrip(":"), least, most, does, word))


for _word, _attribute, _least, _most, _start, _caption, _does in _settings():
    setattr(Plate, _attribute, _setting(_word, _attribute, _least, _most, _caption, _does))
