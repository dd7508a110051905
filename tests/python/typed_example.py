"""A typed use of the module, which `mypy --strict` must pass: the plate,
its readings, a measure and a sweep, as an editor sees them."""
from typing import Any, Dict

import moveplate


def largest(view: moveplate.PlateView) -> Dict[str, Any]:
    return {"largest_by_hand": int(view.clusters()["size"].max() if len(view.clusters()) else 0)}


def study() -> float:
    plate = moveplate.Plate(seed=3)
    plate.create_points()
    plate.mouse_radius = 60
    plate.paused = False
    plate.force = -1
    plate.step(20)
    stats: Dict[str, int] = plate.stats()
    kinds = plate.agents()["kind"].value_counts()
    offsets, targets = plate.links()
    picture = plate.image()
    png: bytes = plate.png()
    assert picture.shape == (moveplate.IMAGE_HEIGHT, moveplate.IMAGE_WIDTH, 3) and png[:4] == b"\x89PNG"
    assert int(offsets[-1]) == len(targets) == stats["bonds"] and kinds["red"] == 24
    rows = moveplate.sweep("create-pts\ndist-gelb $\n", vary={"dist-gelb": [10, 90]}, seeds=range(1, 3), steps=10,
                           every=5, measure=largest)
    try:
        plate.delete_hundred()
        plate.delete_hundred()
    except moveplate.PlateError as e:
        german: str = e.german
        assert german.startswith("Zu viele")
    return float(rows["largest"].mean())


if __name__ == "__main__":
    print(study())
