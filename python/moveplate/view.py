"""A read-only view of a plate, for a measure of one's own: what it may
read of a run's plate, and nothing that changes it."""


class PlateView:
    """The readings of a plate: stats(), agents(), links(), clusters(),
    image(), and its settings as attributes. A measure reads the plate
    through it and cannot step, command or reset it."""

    __slots__ = ("_plate",)

    _READINGS = ("seed", "mouse_radius", "min_distance", "yellow_attach_distance", "blue_attach_distance",
                 "field_on", "paused")

    def __init__(self, plate):
        object.__setattr__(self, "_plate", plate)

    def stats(self):
        """The counters of the runner's stats line, as a dict."""
        return self._plate.stats()

    def agents(self):
        """Every agent in list order: a dict of NumPy arrays."""
        return self._plate.agents()

    def links(self):
        """Every bond as a pair of list positions."""
        return self._plate.links()

    def clusters(self):
        """The clusters, largest first, as a pandas DataFrame."""
        return self._plate.clusters()

    def image(self):
        """The visible picture: uint8 array (450, 777, 3)."""
        return self._plate.image()

    def __getattr__(self, name):
        if name in PlateView._READINGS:
            return getattr(self._plate, name)
        raise AttributeError("a plate's view has no '%s': a measure reads the plate, it does not change it" % name)

    def __setattr__(self, name, value):
        raise AttributeError("a plate's view is read-only: '%s' cannot be set" % name)

    def __repr__(self):
        return "<moveplate.PlateView of %r>" % (self._plate,)


def measured(measure, view):
    """What measure(view) gives, checked to be a dict of columns."""
    values = measure(view)
    if not isinstance(values, dict):
        raise TypeError("measure returns a dict of column names to numbers, not %s" % type(values).__name__)
    return values
