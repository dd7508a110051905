"""The runner against hostile input: FIFOs nobody writes, signals while it
waits, outputs that are its own trace, thread counts and option values
outside their range. Real FIFOs, real signals sent by process id."""
import os
import resource
import signal
import subprocess
import threading
import time

import pytest

from conftest import run_script


def test_a_fifo_nobody_writes_is_refused_after_a_bounded_wait(runner, tmp_path):
    fifo = tmp_path / "f"
    os.mkfifo(fifo)
    # before: both waited for a writer for ever, deaf to SIGINT and SIGTERM
    # Named from its folder: a long path would be cut in the message.
    out = subprocess.run([runner, "-"], input="load f\nstats\n", capture_output=True, text=True, timeout=60,
                         cwd=tmp_path)
    assert (out.returncode, out.stdout) == (1, "")
    assert out.stderr == "moveplate-script: line 1: cannot load 'f': nothing came to read for 3 s " \
                         "(a FIFO nobody writes to?)\n"
    out = subprocess.run([runner, str(fifo)], capture_output=True, text=True, timeout=60)
    assert out.returncode == 2 and "nothing came to read for 3 s" in out.stderr


def test_a_fifo_written_is_read(runner, tmp_path):
    fifo = tmp_path / "f"
    os.mkfifo(fifo)
    writer = threading.Thread(target=lambda: open(fifo, "w").write("create-pts\nstep 3\nstats\n"))
    writer.start()
    out = run_script(runner, str(fifo))
    writer.join()
    assert out.returncode == 0 and out.stdout.startswith("stats step=3 agents=100"), out.stderr


def wait_ready(process, seconds=30):
    """Until the runner is blocked: its state is S (sleeping)."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        with open("/proc/%d/stat" % process.pid) as f:
            if f.read().rsplit(")", 1)[1].split()[0] == "S":
                return
        time.sleep(0.05)


@pytest.mark.parametrize("sig", [signal.SIGINT, signal.SIGTERM])
def test_a_signal_ends_the_runner_waiting_for_its_scenario(runner, sig):
    # Standard input is a pipe nobody writes to: the runner waits as long as
    # it takes, but a signal ends the wait.
    reader, writer = os.pipe()
    try:
        process = subprocess.Popen([runner, "-"], stdin=reader, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        time.sleep(0.3)
        wait_ready(process)
        process.send_signal(sig)
        out, err = process.communicate(timeout=30)
    finally:
        os.close(reader)
        os.close(writer)
    assert process.returncode == 128 + sig
    assert err == b"moveplate-script: -: stopped\n"


@pytest.mark.parametrize("sig", [signal.SIGINT, signal.SIGTERM])
def test_a_signal_ends_the_runner_blocked_on_a_pipe_nobody_reads(runner, sig):
    reader, writer = os.pipe()
    try:
        process = subprocess.Popen([runner, "-"], stdin=subprocess.PIPE, stdout=writer, stderr=subprocess.PIPE)
        process.stdin.write(b"create-pts\n" + b"dump\n" * 2000)
        process.stdin.close()
        time.sleep(0.3)
        wait_ready(process)  # the pipe is full: the runner waits in write()
        process.send_signal(sig)
        process.wait(timeout=30)  # the step under way gets 5 s, then it ends anyway
    finally:
        os.close(reader)
        os.close(writer)
    assert process.returncode == 128 + sig
    assert process.stderr.read() == b"moveplate-script: stopped while waiting\n"


SCENARIO = "create-pts\nstep 5\nstats\nclusters %s\nstats\n"


@pytest.mark.parametrize("name", ["/dev/stdout", "/proc/self/fd/1", "BYNAME"])
def test_an_output_that_is_the_trace_file_is_written_after_the_trace(runner, tmp_path, name):
    trace = tmp_path / "o.txt"
    name = str(trace) if name == "BYNAME" else name
    with open(trace, "w") as out:
        result = subprocess.run([runner, "-"], input=SCENARIO % name, stdout=out, stderr=subprocess.PIPE, text=True)
    assert result.returncode == 0, result.stderr
    lines = trace.read_text().splitlines()
    # before: only the CSV was left
    assert lines[0] == "stats step=5 agents=100 red=24 blue=25 yellow=51 bonds=32"
    assert lines[1] == "clusters step=5 count=11 largest=6 clustered=35"
    assert lines[2] == "step,cluster,size,red,blue,yellow"
    assert lines[-1] == lines[0] and len(lines) == 2 + 12 + 1


def test_a_scenario_path_with_a_nul_byte_is_refused(runner, tmp_path):
    victim = tmp_path / "victim.txt"
    victim.write_text("keep me")
    out = run_script(runner, "-", stdin="create-pts\npng %s\x00.png\n" % victim)
    assert out.returncode == 1 and "the path holds a NUL byte" in out.stderr
    assert victim.read_text() == "keep me"


@pytest.mark.parametrize("args, said", [
    (["--threads", "0"], "--threads: Value 0 not in range 1 to 2147483647"),
    (["--threads", "abc"], "--threads: Value abc not in range 1 to 2147483647"),
    (["sweep", "--jobs", "0", "--steps", "1", "--csv", "x.csv", "-"], "--jobs: Value 0 not in range 1 to 2147483647"),
    (["sweep", "--jobs", "-1", "--steps", "1", "--csv", "x.csv", "-"], "--jobs: Value -1 not in range 1 to 2147483647"),
    (["sweep", "--jobs", "abc", "--steps", "1", "--csv", "x.csv", "-"], "--jobs: Value abc not in range 1 to 2147483647"),
])
def test_numbers_outside_their_range_name_it_in_plain_numbers(runner, tmp_path, args, said):
    out = subprocess.run([runner, *args], input="", capture_output=True, text=True, cwd=tmp_path)
    assert out.returncode == 2
    assert out.stderr.splitlines()[0] == "moveplate-script: " + said  # before: 309 digits


def test_threads_above_the_cap_are_lowered_and_said(runner):
    cores = len(os.sched_getaffinity(0))  # the CPUs this process may use
    cap = 4 * cores
    out = run_script(runner, "--threads", "100000", "-", stdin="create-pts\nstep 20\nstats\n")
    alone = run_script(runner, "--threads", "1", "-", stdin="create-pts\nstep 20\nstats\n")
    assert out.returncode == 0  # before: SIGSEGV
    assert out.stderr == "moveplate-script: 100000 threads lowered to %d, the most for %d cores\n" % (cap, cores)
    assert out.stdout == alone.stdout


def test_threads_that_cannot_start_are_an_error_not_an_exit(runner):
    out = run_script(runner, "--threads", "8", "--version")
    assert out.returncode == 0

    def small_memory():
        # Room for the program, not for eight 1 GiB thread stacks.
        resource.setrlimit(resource.RLIMIT_AS, (3 << 30, 3 << 30))

    out = subprocess.run([runner, "--threads", "8", "-"], input="create-pts\nstep 2\nstats\n", capture_output=True,
                         text=True, preexec_fn=small_memory, env=dict(os.environ, OMP_STACKSIZE="1G"))
    assert (out.returncode, out.stdout) == (1, "")  # before: libgomp's message and its own exit
    assert out.stderr.startswith("moveplate-script: cannot start 8 threads: ")
