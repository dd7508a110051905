"""A sweep's runs on a Dask cluster. A worker that cannot import moveplate
is left out and its runs go to the others; a sweep with no worker left
fails after a bounded wait instead of waiting for ever."""

from __future__ import annotations

import time
from concurrent.futures import CancelledError
from typing import Any, Callable, Dict, List, Optional, Set

# A run's result: its rows, or (rows, the measure's dicts) with a measure.
Rows = Any

_MISSING = "moveplate-missing"


def _run_task() -> Callable[..., Rows]:
    # Made here, not at module level: cloudpickle then sends the function
    # itself, so a worker without moveplate can run it and say so.
    def run(plan_args: Any, run_number: int, measure: Any) -> Rows:
        try:
            from moveplate._core import _Sweep
            from moveplate.sweep import measured_run
        except ImportError as e:
            from distributed import get_worker

            raise RuntimeError("%s\t%s\t%s" % (_MISSING, get_worker().address, e)) from None
        if measure is None:
            return _Sweep(*plan_args).run(run_number)
        return measured_run(_Sweep(*plan_args), run_number, measure)

    return run


def _missing_on(error: BaseException) -> Optional[str]:
    """The worker's address if error says it lacks moveplate, else None."""
    words = str(error).split("\t")
    return words[1] if len(words) == 3 and words[0] == _MISSING else None


def _install_hint(error: BaseException) -> str:
    return ("no Dask worker can import moveplate (%s): install it on the workers "
            "(`cmake --install build` or `pip install .` from the MovePlate source, in the workers' Python) "
            "or start them with PYTHONPATH naming build/python" % str(error).split("\t")[2])


def dask_rows(client: Any, plan_args: Any, runs: int, worker_wait: float, measure: Any = None) -> List[Rows]:
    from distributed import wait

    task = _run_task()
    lacking: Set[str] = set()
    futures: Dict[int, Any] = {}
    rows: Dict[int, Rows] = {}
    failures: Dict[int, BaseException] = {}
    alone_since: Optional[float] = None
    lost_since: Optional[float] = None
    try:
        try:
            # Handing thousands of runs over takes a while on a busy machine: the
            # scheduler may be lost before the last one is.
            for r in range(runs):
                futures[r] = client.submit(task, plan_args, r, measure, pure=False)
            while len(rows) < runs:
                # A scheduler gone for worker_wait seconds ends the sweep, its whole runs kept.
                if client.status != "running":
                    lost_since = lost_since or time.monotonic()
                    if time.monotonic() - lost_since >= worker_wait:
                        raise _lost(rows, runs, "no connection for %g s" % worker_wait)
                    time.sleep(0.2)
                    continue
                lost_since = None
                # In run order: the first run that failed is named, once every run before it is in.
                if failures and all(k in rows for k in range(min(failures))):
                    raise failures[min(failures)]
                waiting = [f for r, f in futures.items() if r not in rows and r not in failures]
                try:
                    done = wait(waiting, timeout=1, return_when="FIRST_COMPLETED").done  # type: ignore[no-untyped-call]
                except TimeoutError:
                    done = set()
                alone_since = _check_workers(client, alone_since, worker_wait, len(rows), runs)
                for r, f in list(futures.items()):
                    if f not in done or r in rows:
                        continue
                    if f.status == "finished":
                        rows[r] = f.result()
                        continue
                    if f.status == "cancelled":  # not by this sweep: the scheduler let it go
                        raise _lost(rows, runs, "its runs were cancelled")
                    error = f.exception()
                    address = _missing_on(error)
                    if address is None:
                        failures[r] = error
                        continue
                    lacking.add(address)
                    able = [w for w in client.scheduler_info()["workers"] if w not in lacking]
                    if not able:
                        raise RuntimeError(_install_hint(error))
                    futures[r] = client.submit(task, plan_args, r, measure, pure=False, workers=able,
                                               allow_other_workers=False)
        except (OSError, CancelledError) as e:  # the scheduler is gone, and its futures with it
            raise _lost(rows, runs, type(e).__name__) from None
        except Exception as e:  # noqa: BLE001 - a message sent on a closed connection raises a bare Exception
            if client.status == "running" and "after closing" not in str(e):
                raise
            raise _lost(rows, runs, "its connection closed") from None
        return [rows[r] for r in range(runs)]
    finally:
        try:
            client.cancel(list(futures.values()))
        except Exception:  # noqa: BLE001 - no scheduler to tell: what it raises then varies
            pass


def _lost(rows: Dict[int, Rows], runs: int, why: str) -> RuntimeError:
    """The error of a sweep whose scheduler is gone: it names the runs done
    and carries their rows (the whole runs from the first, in run order)."""
    done = 0
    while done in rows:
        done += 1
    error = RuntimeError("the Dask scheduler was lost (%s): the sweep stops with %d of %d runs done; their rows are "
                         "on this error's .frame" % (why, done, runs))
    error.rows = [rows[r] for r in range(done)]  # type: ignore[attr-defined]
    return error


def _check_workers(client: Any, alone_since: Optional[float], worker_wait: float, done: int,
                   runs: int) -> Optional[float]:
    """When the cluster has had no worker for worker_wait seconds, the sweep
    ends with a reason; otherwise the time it has had none since."""
    if client.scheduler_info()["workers"]:
        return None
    now = time.monotonic()
    if alone_since is None:
        return now
    if now - alone_since >= worker_wait:
        raise RuntimeError("the Dask cluster has had no worker for %g s: the sweep stops with %d of %d runs done"
                           % (worker_wait, done, runs))
    return alone_since
