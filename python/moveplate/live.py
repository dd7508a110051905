"""The plate stepping in a notebook's output: one display, its picture
replaced as the plate steps."""

from __future__ import annotations

import base64
from typing import TYPE_CHECKING

if TYPE_CHECKING:
    from . import Plate


def show(plate: "Plate", steps: int, every: int) -> int:
    """Takes `steps` steps, a picture after every `every` of them in one
    display (the first before the first step); returns how many pictures it
    showed. An interrupt stops it after the step under way, with the
    plate's last picture shown."""
    from IPython.display import HTML, display

    for name, value, least in (("steps", steps, 0), ("every", every, 1)):
        if not isinstance(value, int) or isinstance(value, bool) or value < least:
            raise ValueError("%s is a whole number of %d or more, not %r" % (name, least, value))

    def picture() -> HTML:
        # Fast to pack, the same pixels; drawn at the plate's own size.
        png = base64.b64encode(plate._png(1)).decode()
        stats = plate.stats()
        return HTML('<img src="data:image/png;base64,%s" width="777" height="450" style="image-rendering: pixelated"'
                    ' alt="the plate at step %d"><div>Schritt %d · %d Punkte · %d Bindungen · größter Cluster %d</div>'
                    % (png, stats["step"], stats["step"], stats["agents"], stats["bonds"], stats["largest"]))

    handle = display(picture(), display_id=True)
    shown = 1
    done = 0
    try:
        while done < steps:
            n = min(every, steps - done)
            plate.step(n)
            done += n
            handle.update(picture())
            shown += 1
    except KeyboardInterrupt:
        handle.update(picture())
        shown += 1
    return shown
