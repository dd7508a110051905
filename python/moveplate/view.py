"""A read-only view of a plate, for a measure of one's own: what it may
read of a run's plate, and nothing that changes it."""

from __future__ import annotations

from typing import TYPE_CHECKING, Any, Callable, Dict, Tuple

from ._core import _settings

if TYPE_CHECKING:
    import numpy
    import numpy.typing
    import pandas

    from . import Plate


class PlateView:
    """The readings of a plate: stats(), agents(), links(), clusters(),
    image(), and its settings as attributes. A measure reads the plate
    through it and cannot step, command or reset it."""

    __slots__ = ("_plate",)
    _plate: "Plate"

    _READINGS = ("seed",) + tuple(row[1] for row in _settings()) + ("field_on", "paused", "force")

    def __init__(self, plate: "Plate") -> None:
        object.__setattr__(self, "_plate", plate)

    def stats(self) -> Dict[str, int]:
        """The counters of a sweep's row, as a dict."""
        return self._plate.stats()

    def agents(self) -> "pandas.DataFrame":
        """Every agent in list order, a row each (Plate.agents)."""
        return self._plate.agents()

    def links(self) -> Tuple["numpy.typing.NDArray[numpy.int32]", "numpy.typing.NDArray[numpy.int32]"]:
        """The links as (offsets, targets), as Plate.links gives them."""
        return self._plate.links()

    def clusters(self) -> "pandas.DataFrame":
        """The clusters, largest first, as a pandas DataFrame."""
        return self._plate.clusters()

    def image(self) -> "numpy.typing.NDArray[numpy.uint8]":
        """The visible picture: uint8 array (450, 777, 3)."""
        return self._plate.image()

    def __getattr__(self, name: str) -> Any:
        if name in PlateView._READINGS:
            return getattr(self._plate, name)
        raise AttributeError("a plate's view has no '%s': a measure reads the plate, it does not change it" % name)

    def __setattr__(self, name: str, value: Any) -> None:
        raise AttributeError("a plate's view is read-only: '%s' cannot be set" % name)

    def __repr__(self) -> str:
        return "<moveplate.PlateView of %r>" % (self._plate,)


def measured(measure: Callable[[PlateView], Dict[str, Any]], view: PlateView) -> Dict[str, Any]:
    """What measure(view) gives, checked to be a dict of columns."""
    values = measure(view)
    if not isinstance(values, dict):
        raise TypeError("measure returns a dict of column names to numbers, not %s" % type(values).__name__)
    return values
