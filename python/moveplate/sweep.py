"""Sweeps from Python: the runner's sweep, run on threads of this process or
on a Dask cluster, with the same rows whatever the executor."""

import io
import os


def _varied(vary):
    """{"radius": [0, 50, 100], "cells": ["on", "off"]} as typed values, in
    the dict's order (the first changes slowest): a list of (name, [int]),
    the field switch as 1 (on) and 0 (off)."""
    if vary is None:
        return []
    if not isinstance(vary, dict):
        raise TypeError("vary takes a dict of setting name to a list of values")
    varied = []
    for name, values in vary.items():
        if not isinstance(name, str):
            raise TypeError("a varied setting's name is a string, not %r" % (name,))
        if isinstance(values, (str, bytes)) or not hasattr(values, "__iter__"):
            raise TypeError("the values of %s are a list, not %r" % (name, values))
        typed = []
        for v in values:
            if name == "cells" and (isinstance(v, bool) or v in ("on", "off")):
                typed.append(1 if v in (True, "on") else 0)
            elif isinstance(v, int) and not isinstance(v, bool) and -2**31 <= v < 2**31:
                typed.append(v)
            else:
                raise TypeError("a value of %s is a whole number or 'on'/'off', not %r" % (name, v))
        varied.append((name, typed))
    return varied


def _seed_range(seeds):
    if seeds is None:
        return (0, 0)
    if isinstance(seeds, range):
        if seeds.step != 1 or len(seeds) == 0:
            raise ValueError("seeds takes a range with step 1 and at least one seed")
        return (seeds.start, seeds.stop - 1)
    if isinstance(seeds, tuple) and len(seeds) == 2 and all(isinstance(s, int) for s in seeds):
        return seeds
    raise TypeError("seeds takes range(A, B + 1) or (A, B)")


def _run_rows(plan_args, run):
    """One run's CSV rows: module level, so a Dask worker can run it."""
    from ._core import _Sweep

    return _Sweep(*plan_args).run(run)


def sweep(scenario, vary=None, seeds=None, steps=1000, every=None, client=None, jobs=None):
    """Runs scenario (the text of a scenario file) for every combination of
    the varied settings and seeds, as `moveplate-script sweep` does, and
    returns its CSV as a pandas DataFrame (the same columns and values).

    vary: {"radius": [0, 50, 100], ...}, the first changing slowest; seeds:
    range(A, B + 1) or (A, B), fastest; steps recorded after the scenario,
    a row every `every` (default 1). Without client the runs go to a pool of
    `jobs` threads here (default: one per core); with a
    dask.distributed.Client they are submitted to its cluster, whose workers
    must import moveplate. A failing run raises PlateError naming the run's
    settings and the reason."""
    import pandas

    from ._core import _Sweep

    if not isinstance(scenario, str):
        raise TypeError("scenario is the text of a scenario")
    if not isinstance(steps, int) or isinstance(steps, bool):
        raise TypeError("steps is a whole number")
    every = 1 if every is None else every
    if not isinstance(every, int) or isinstance(every, bool):
        raise TypeError("every is a whole number")
    plan_args = (scenario, _varied(vary), _seed_range(seeds), steps, every)
    plan = _Sweep(*plan_args)  # checks everything before anything runs
    runs = range(plan.runs())
    if client is not None:
        futures = client.map(_run_rows, [plan_args] * len(runs), list(runs), pure=False)
        try:
            # In run order: the first run that failed is the one named.
            rows = [f.result() for f in futures]
        finally:
            client.cancel(futures)
    else:
        from concurrent.futures import ThreadPoolExecutor

        workers = jobs if jobs is not None else (os.cpu_count() or 1)
        if not isinstance(workers, int) or workers < 1:
            raise ValueError("jobs takes a count of 1 or more")
        # Plates are values and a run releases the GIL: threads run side by side.
        with ThreadPoolExecutor(max_workers=min(workers, max(len(runs), 1))) as pool:
            rows = list(pool.map(plan.run, runs))
    return pandas.read_csv(io.StringIO(plan.header() + "".join(rows)))
