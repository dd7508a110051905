"""Sweeps from Python: the runner's sweep, run on threads of this process or
on a Dask cluster, with the same rows whatever the executor."""

from __future__ import annotations

import os
import warnings
from typing import TYPE_CHECKING, Any, Callable, Dict, Iterable, List, Mapping, Optional, Tuple, Union

from ._core import _settings

if TYPE_CHECKING:
    import pandas

    from ._core import _Sweep
    from .view import PlateView

Measure = Callable[["PlateView"], Dict[str, Any]]
PlanArgs = Tuple[Any, ...]

# Each setting's word in the runner, its plans and CSV files, and its name as
# a Plate attribute: Python takes either, and names the DataFrame's columns
# by the attribute (a valid identifier: rows.set_yellow_attach_distance).
_ATTRIBUTES = {row[0]: row[1] for row in _settings()}
_ATTRIBUTES["cells"] = "field_on"
_WORDS = {attribute: word for word, attribute in _ATTRIBUTES.items()}


def _varied(vary: Optional[Mapping[str, Iterable[Any]]]) -> List[Tuple[str, List[int]]]:
    """{"radius": [0, 50, 100], "cells": ["on", "off"]} as typed values, in
    the dict's order (the first changes slowest): a list of (name, [int]),
    the field switch as 1 (on) and 0 (off)."""
    if vary is None:
        return []
    if not isinstance(vary, dict):
        raise TypeError("vary takes a dict of setting name to a list of values")
    varied: List[Tuple[str, List[int]]] = []
    for name, values in vary.items():
        if not isinstance(name, str):
            raise TypeError("a varied setting's name is a string, not %r" % (name,))
        name = _WORDS.get(name, name)
        if isinstance(values, (str, bytes)) or not hasattr(values, "__iter__"):
            raise TypeError("the values of %s are a list, not %r" % (name, values))
        typed: List[int] = []
        for v in values:
            if name == "cells" and (isinstance(v, bool) or v in ("on", "off")):
                typed.append(1 if v in (True, "on") else 0)
            elif isinstance(v, int) and not isinstance(v, bool) and -2**31 <= v < 2**31:
                typed.append(v)
            elif isinstance(v, str):
                # The runner's "10:20:5" or " 10" is text: here values are numbers.
                raise TypeError("a value of %s is a whole number%s, not the text %r (for a range of values "
                                "give range(FROM, TO + 1, STEP))" % (name, " or 'on'/'off'" if name == "cells" else "", v))
            else:
                raise TypeError("a value of %s is a whole number%s, not %r"
                                % (name, " or 'on'/'off'" if name == "cells" else "", v))
        varied.append((name, typed))
    return varied


def _seed_range(seeds: Union[range, Tuple[int, int], None]) -> Tuple[int, int]:
    if seeds is None:
        return (0, 0)
    if isinstance(seeds, range):
        if seeds.step != 1 or len(seeds) == 0:
            raise ValueError("seeds takes a range with step 1 and at least one seed")
        return (seeds.start, seeds.stop - 1)
    if isinstance(seeds, tuple) and len(seeds) == 2 and all(isinstance(s, int) for s in seeds):
        return seeds
    raise TypeError("seeds takes range(A, B + 1) or (A, B)")


def sweep(scenario: Optional[str] = None, vary: Optional[Mapping[str, Iterable[Union[int, str, bool]]]] = None,
          seeds: Union[range, Tuple[int, int], None] = None, steps: int = 1000, every: Optional[int] = None,
          client: Any = None, jobs: Optional[int] = None, worker_wait: float = 30,
          plan: Union[str, "os.PathLike[str]", None] = None,
          measure: Optional[Callable[["PlateView"], Dict[str, Any]]] = None) -> "pandas.DataFrame":
    """Runs scenario (the text of a scenario file) for every combination of
    the varied settings and seeds, as `moveplate-script sweep` does, and
    returns its CSV as a pandas DataFrame (the same values; the varied
    settings' columns named by attribute, set_yellow_attach_distance for the
    CSV's set_dist-gelb). A plate paused when the recorded steps begin
    raises ValueError before any run; a varied setting whose first two
    values leave the plate the same warns (RuntimeWarning).

    vary: {"radius": [0, 50, 100], ...} (the runner's words or the Plate's
    attribute names: "dist-gelb" or "yellow_attach_distance"), the first
    changing slowest; a line "dist-gelb $" in the scenario places the value
    there (after the creations, so that it reaches their agents); seeds:
    range(A, B + 1) or (A, B), fastest; steps recorded after the scenario,
    a row every `every` (default 1). Without client the runs go to a pool of
    `jobs` threads here (default: one per core); with a
    dask.distributed.Client they are submitted to its cluster, whose workers
    must import moveplate (a run a worker without it took is done by
    another; with none left that can, RuntimeError says what to install).
    With no worker at all for worker_wait seconds, RuntimeError says so.
    A failing run raises PlateError naming the run's settings and the
    reason. Ctrl-C (KeyboardInterrupt) cancels the runs not yet done.

    measure: f(plate) called at each row with a read-only view of the run's
    plate (stats(), agents(), links(), clusters(), image(), the settings);
    the names and numbers of the dict it returns become columns after the
    fixed ones, on threads and on Dask alike (f travels by value). A failing
    f raises PlateError naming the run, as a failing run does.

    plan: the path of an experiment plan (docs/plan.md; the window's
    "Experiment" menu and `moveplate-script sweep --save-plan` write them) in
    place of scenario, vary, seeds, steps and every; its runs at once are
    the threads' count unless jobs is given."""
    import pandas

    from ._core import _Sweep

    if plan is not None:
        if scenario is not None or vary is not None or seeds is not None or every is not None:
            raise TypeError("plan takes the place of scenario, vary, seeds, steps and every")
        plan_args = _plan_args(plan)
        swept = _probed(_Sweep(*plan_args))
        if jobs is None and swept.jobs() > 0:
            jobs = swept.jobs()
        return _rows_frame(swept, plan_args, client, jobs, worker_wait, measure)
    if not isinstance(scenario, str):
        raise TypeError("scenario is the text of a scenario")
    if not isinstance(steps, int) or isinstance(steps, bool):
        raise TypeError("steps is a whole number")
    every = 1 if every is None else every
    if not isinstance(every, int) or isinstance(every, bool):
        raise TypeError("every is a whole number")
    plan_args = (scenario, _varied(vary), _seed_range(seeds), steps, every)
    # checked before anything runs
    return _rows_frame(_probed(_Sweep(*plan_args)), plan_args, client, jobs, worker_wait, measure)


def _probed(swept: "_Sweep") -> "_Sweep":
    """The sweep, after what it finds before any run: a paused start raises
    ValueError, a varied setting that changes nothing warns."""
    for words in swept.probe():
        warnings.warn(words, RuntimeWarning, stacklevel=3)
    return swept


def _plan_args(path: Union[str, "os.PathLike[str]"]) -> PlanArgs:
    """A plan file as the text and folder a _Sweep is made from (on a Dask
    worker too: the files it names are read there by their full names)."""
    from ._core import _read_plan

    path = os.fspath(path)
    if not isinstance(path, str):
        raise TypeError("plan is the path of a plan file")
    # Read as the runner reads it: its bound, FIFOs, and its refusal of what is no plan.
    return (_read_plan(path), os.path.dirname(os.path.abspath(path)))


def measured_run(plan: "_Sweep", run: int, measure: Measure) -> Tuple[Any, List[Dict[str, Any]]]:
    """Run `run` of the plan with measure(view) at each row: its CSV rows and
    the dicts measure gave. A failing measure raises PlateError naming the run."""
    from . import Plate, PlateError
    from .view import PlateView, measured

    plate = Plate()
    view = PlateView(plate)
    found: List[Dict[str, Any]] = []

    def at_row() -> None:
        try:
            values = measured(measure, view)
        except Exception as e:
            raise PlateError(plan.named(run, "measure raised %s: %s" % (type(e).__name__, e))) from e
        found.append(values)

    return plan.run_on(run, plate, at_row), found


def _rows_frame(plan: "_Sweep", plan_args: PlanArgs, client: Any, jobs: Optional[int], worker_wait: float,
                measure: Optional[Measure] = None) -> "pandas.DataFrame":
    if measure is not None and not callable(measure):
        raise TypeError("measure is a function of a plate, not %r" % (measure,))
    if client is not None:
        from ._dask import dask_rows

        try:
            rows = dask_rows(client, plan_args, plan.runs(), worker_wait, measure)
        except RuntimeError as e:
            if not hasattr(e, "rows"):
                raise
            e.frame = _frame(plan, e.rows, measure)  # type: ignore[attr-defined]  # the runs done, kept
            raise
    else:
        rows = _thread_rows(plan, jobs, measure)
    return _frame(plan, rows, measure)


def _frame(plan: "_Sweep", rows: List[Any], measure: Optional[Measure]) -> "pandas.DataFrame":
    """The DataFrame of runs' rows in run order (with measure's columns)."""
    import pandas

    found: List[Dict[str, Any]] = []
    if measure is not None:
        found = [values for _, run_found in rows for values in run_found]
        rows = [run_rows for run_rows, _ in rows]
    import numpy

    columns = plan.header().strip().split(",")
    # Numbers from the runs themselves, typed as the CSV's columns read back.
    data = numpy.concatenate(rows) if rows else numpy.empty((0, len(columns)), dtype=numpy.int64)
    frame = pandas.DataFrame(data, columns=columns)
    if "set_cells" in frame:
        frame["set_cells"] = frame["set_cells"].map({1: "on", 0: "off"}).astype(object)
    frame = frame.rename(columns={"set_" + word: "set_" + attribute for word, attribute in _ATTRIBUTES.items()})
    if measure is None:
        return frame
    names = list(found[0]) if found else []
    for k, values in enumerate(found):
        if list(values) != names:
            raise ValueError("measure gave the columns %s at row %d, %s before" % (list(values), k, names))
    extra = pandas.DataFrame(found, columns=names, index=frame.index)
    clash = [n for n in names if n in frame.columns]
    if clash:
        raise ValueError("measure's columns %s are the sweep's own" % clash)
    return pandas.concat([frame, extra], axis=1)


def _thread_rows(plan: "_Sweep", jobs: Optional[int], measure: Optional[Measure] = None) -> List[Any]:
    from concurrent.futures import ThreadPoolExecutor

    from ._core import _usable_cores

    workers = jobs if jobs is not None else _usable_cores()
    if not isinstance(workers, int) or isinstance(workers, bool) or workers < 1:
        raise ValueError("jobs takes a count of 1 or more")
    # Plates are values and a run releases the GIL: threads run side by side.
    pool = ThreadPoolExecutor(max_workers=min(workers, max(plan.runs(), 1)))
    try:
        futures: List[Any]
        if measure is None:
            futures = [pool.submit(plan.run, r) for r in range(plan.runs())]
        else:
            futures = [pool.submit(measured_run, plan, r, measure) for r in range(plan.runs())]
        # In run order: the first run that failed is the one named.
        return [f.result() for f in futures]
    except BaseException:
        # Ctrl-C or a failed run: runs not started are dropped, those under
        # way end after their step.
        plan.cancel()
        raise
    finally:
        pool.shutdown(wait=True, cancel_futures=True)
