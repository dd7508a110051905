"""A plate used as a hostile or careless user would: from two threads at
once, never initialised, interrupted, with odd paths and values."""
import os
import pickle
import signal
import subprocess
import sys
import textwrap
import threading
import time
import warnings
import zlib

import numpy
import pytest

import moveplate


def busy_plate(seed=0):
    p = moveplate.Plate(seed=seed)
    for _ in range(3):
        p.create_points()
    return p


def test_two_threads_stepping_one_plate_give_the_steps_one_after_the_other():
    alone = busy_plate()
    alone.step(240)
    shared = busy_plate()
    threads = [threading.Thread(target=shared.step, args=(120,)) for _ in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert shared.stats() == alone.stats()
    assert shared._state() == alone._state()


@pytest.mark.parametrize("other", [
    lambda p: p.delete_hundred(),
    lambda p: p.run("create-blues\nstep 5\n"),
    lambda p: p.reset(),
    lambda p: p.agents(),
    lambda p: pickle.dumps(p),
])
def test_a_command_beside_a_step_waits_for_it(other):
    p = busy_plate()
    errors = []

    def stepping():
        try:
            p.step(150)
        except Exception as e:  # a false list-index error was raised here
            errors.append(e)

    t = threading.Thread(target=stepping)
    t.start()
    for _ in range(3):  # the plate has 300 agents: three deletes are the program's own
        other(p)
    t.join()
    assert errors == []
    moveplate.Plate()._load_state(p._state())  # a whole, valid state


NEW_ONLY = [
    lambda: moveplate.Plate.__new__(moveplate.Plate),
    lambda: moveplate._core.Plate.__new__(moveplate._core.Plate),
    lambda: pickle.loads(b"\x80\x02cmoveplate\nPlate\n)\x81."),
]


@pytest.mark.parametrize("made", NEW_ONLY)
@pytest.mark.parametrize("use", [
    lambda p: p.stats(), lambda p: p.create_points(), lambda p: p.step(1), lambda p: p.image(),
    # the package's settings, or the core's own beneath them
    lambda p: p.seed if isinstance(p, moveplate.Plate) else p._seed,
    lambda p: setattr(p, "mouse_radius" if isinstance(p, moveplate.Plate) else "_mouse_radius", 5),
    lambda p: pickle.dumps(p),
])
def test_a_plate_never_initialised_cannot_be_used(made, use):
    with pytest.raises(TypeError, match="never initialised|cannot pickle 'moveplate._core.Plate'"):
        use(made())


def test_a_plate_is_initialised_once_and_a_pickle_carries_its_state():
    p = busy_plate()
    with pytest.raises(TypeError, match="initialised once"):
        p.__init__(5)
    p.step(7)
    data = pickle.dumps(p)
    assert b"_from_state" in data and b"MOVEPLATE STATE" in data
    assert pickle.loads(data).stats() == p.stats()


@pytest.mark.parametrize("value", [float("nan"), None, 1, 0, "on", 1.0])
def test_field_on_takes_true_or_false_only(value):
    p = moveplate.Plate()
    with pytest.raises(TypeError, match="True or False"):
        p.field_on = value
    assert p.field_on is True  # unchanged


def test_field_on_takes_booleans_including_numpys():
    p = moveplate.Plate()
    p.field_on = numpy.bool_(False)
    assert p.field_on is False
    p.field_on = True
    assert p.field_on is True


@pytest.mark.parametrize("vary", [{"radius": ["10:20:5"]}, {"radius": [" 10"]}, {"cells": [" on"]},
                                  {"radius": [10.0]}, {"radius": [True]}])
def test_sweep_values_are_numbers_not_text(vary):
    with pytest.raises(TypeError, match="whole number"):
        moveplate.sweep("create-pts\n", vary=vary, steps=1)


@pytest.mark.parametrize("call", [
    lambda p, d: p.save(os.path.join(d, "victim.txt\x00.mpstate")),
    lambda p, d: moveplate.Plate.load(os.path.join(d, "victim.txt\x00x")),
    lambda p, d: p.run("png %s\n" % os.path.join(d, "victim.txt\x00.png")),
])
def test_a_path_with_a_nul_byte_is_refused(tmp_path, call):
    victim = tmp_path / "victim.txt"
    victim.write_text("keep me")
    moveplate.Plate().save(str(tmp_path / "victim.txt.mpstate"))
    with pytest.raises((OSError, ValueError, moveplate.PlateError), match="NUL byte"):
        call(moveplate.Plate(), str(tmp_path))
    assert victim.read_text() == "keep me"


def test_a_fifo_nobody_writes_is_refused_after_a_bounded_wait(tmp_path):
    fifo = tmp_path / "f"
    os.mkfifo(fifo)
    started = time.monotonic()
    with pytest.raises(ValueError, match="nothing came to read for 3 s"):
        moveplate.Plate.load(str(fifo))
    assert time.monotonic() - started < 30  # before: waited for a writer for ever


def test_a_fifo_written_is_read(tmp_path):
    p = busy_plate()
    p.step(4)
    fifo = tmp_path / "f"
    os.mkfifo(fifo)
    writer = threading.Thread(target=lambda: open(fifo, "wb").write(p._state()))
    writer.start()
    assert moveplate.Plate.load(str(fifo)).stats() == p.stats()
    writer.join()


def test_threads_above_the_cap_are_lowered_with_a_warning():
    cap = 4 * len(os.sched_getaffinity(0))  # the CPUs this process may use
    with warnings.catch_warnings(record=True) as seen:
        warnings.simplefilter("always")
        p = moveplate.Plate(threads=100000)
    assert p.threads == cap
    assert [str(w.message) for w in seen] == ["100000 threads lowered to %d, the most for %d cores"
                                             % (cap, cap // 4)]
    p.create_points()
    p.step(20)  # before: a crash
    one = moveplate.Plate(threads=1)
    one.create_points()
    one.step(20)
    assert p._state() == one._state()


def state_at_step(step):
    """A state file of an empty plate whose step counter is `step`: the
    counter is the first field a step changes."""
    p = moveplate.Plate()
    zero = p._state()
    p.step(1)
    one = p._state()
    raw0, raw1 = zlib.decompress(zero[44:]), zlib.decompress(one[44:])
    at = next(k for k in range(len(raw0)) if raw0[k] != raw1[k])
    assert raw1[at:at + 8] == (1).to_bytes(8, "little")
    raw = raw1[:at] + step.to_bytes(8, "little") + raw1[at + 8:]
    packed = zlib.compress(raw, 1)
    header = zero[:24] + len(raw).to_bytes(8, "little") + len(packed).to_bytes(8, "little") + \
        zlib.crc32(raw).to_bytes(4, "little")
    return header + packed


def test_the_step_counter_stops_at_its_end_and_the_plate_can_still_be_saved(tmp_path):
    end = 2**63 - 1
    p = moveplate.Plate()
    p._load_state(state_at_step(end - 1))
    p.step(1)
    assert p.stats()["step"] == end
    with pytest.raises(moveplate.PlateError, match="step counter is at its end") as raised:
        p.step(5)
    assert "Schrittzähler ist am Ende" in raised.value.german
    assert p.paused and p.stats()["step"] == end
    p.save(str(tmp_path / "end.mpstate"))
    assert moveplate.Plate.load(str(tmp_path / "end.mpstate")).stats()["step"] == end


def test_a_header_size_near_the_top_is_named_without_wrapping():
    state = bytearray(moveplate.Plate()._state())
    state[32:40] = b"\xff" * 8
    with pytest.raises(ValueError, match="announces %d" % (44 + 2**64 - 1)):
        moveplate.Plate()._load_state(bytes(state))


CHILD = textwrap.dedent("""
    import sys, moveplate
    p = moveplate.Plate()
    p.create_points()
    what = sys.argv[1]
    print("ready", flush=True)
    try:
        if what == "step":
            p.step(10**12)
        elif what == "run":
            p.run("step 2147483647\\n")
        else:
            moveplate.sweep("create-pts\\n", vary={"radius": list(range(100))}, seeds=(0, 99), steps=10**8, jobs=2)
    except KeyboardInterrupt:
        if what != "sweep":
            s = p.stats()["step"]
            moveplate.Plate()._load_state(p._state())
            print("interrupted", s > 0, flush=True)
        else:
            print("interrupted", True, flush=True)
""")


@pytest.mark.parametrize("what", ["step", "run", "sweep"])
def test_ctrl_c_ends_a_long_call_and_keeps_the_whole_steps(what):
    child = subprocess.Popen([sys.executable, "-c", CHILD, what], stdout=subprocess.PIPE, text=True)
    try:
        assert child.stdout.readline() == "ready\n"
        time.sleep(0.5)
        child.send_signal(signal.SIGINT)
        out, _ = child.communicate(timeout=60)  # before: still running a minute later
    finally:
        child.kill()
        child.wait()
    assert out == "interrupted True\n"
    assert child.returncode == 0


SAVE_PEAK = textwrap.dedent("""
    import sys, moveplate
    def kib(key):
        return next(int(l.split()[1]) for l in open("/proc/self/status") if l.startswith(key))
    p = moveplate.Plate()
    for _ in range(400):
        p.create_points()
    p.step(1)
    plate = kib("VmRSS:")
    open("/proc/self/clear_refs", "w").write("5")  # the peak starts again here
    p.save(sys.argv[1])
    print(kib("VmHWM:") / plate)
""")


def test_saving_a_dense_plate_needs_little_beside_the_plate(tmp_path):
    # 40,000 agents with hundreds of neighbours each: before, saving held the
    # state several times over (9 times the plate's memory at the peak).
    out = subprocess.run([sys.executable, "-c", SAVE_PEAK, str(tmp_path / "dense.mpstate")], capture_output=True,
                         text=True, check=True)
    assert float(out.stdout) < 1.5
    assert moveplate.Plate.load(str(tmp_path / "dense.mpstate")).stats()["agents"] == 40000
