#!/usr/bin/env python3
"""What trigbench-series' status line costs the run it watches.

1. The series' own processor time and wake-ups per second while a run goes
   on, with its standard error on a pseudo-terminal (the status line drawn)
   and in a file (none), read from /proc/PID/schedstat and /proc/PID/status
   between two moments of one run, which is a stand-in that sleeps.
2. Pairs of runs of the loop micro-benchmark (bench/loop_overhead), pinned
   to one core together with a series whose run sleeps, the series' status
   line live on a pseudo-terminal in one of each pair and not in the other,
   the order alternated: the benchmark's time per iteration in each.

Linux only. Usage: status_line_cost.py --series EXE --stand-in EXE
    --loop EXE --core N [--pairs N] [--seconds S]
"""
import argparse
import json
import os
import pty
import statistics
import subprocess
import tempfile
import time


def started_series(args, scratch, on_terminal, seconds):
    """A series of one run that sleeps `seconds` in each phase, pinned with
    its run to the core, its standard error a terminal or a file."""
    with open(os.path.join(scratch, "script"), "w") as f:
        f.write(f"report 81409090 895500000 {seconds}\n")
    env = dict(os.environ, TRIGBENCH_STAND_IN_SCRIPT=os.path.join(scratch, "script"),
               TRIGBENCH_STAND_IN_LOG=os.path.join(scratch, "log"))
    out = f"out-{time.monotonic_ns()}"
    if on_terminal:
        main, errors = pty.openpty()
    else:
        main, errors = None, os.open(os.path.join(scratch, "errors"),
                                     os.O_WRONLY | os.O_CREAT | os.O_TRUNC)
    process = subprocess.Popen(
        [args.series, "--program", args.stand_in, "--runs", "1", "--core", str(args.core),
         "--out", out], cwd=scratch, env=env, stdout=subprocess.DEVNULL, stderr=errors,
        preexec_fn=lambda: os.sched_setaffinity(0, {args.core}))
    os.close(errors)
    return process, main


def drain(main):
    """Reads what the terminal got so far, so that the series never blocks."""
    import select
    while main is not None and select.select([main], [], [], 0)[0]:
        try:
            os.read(main, 65536)
        except OSError:
            return


def cost(pid):
    with open(f"/proc/{pid}/schedstat") as f:
        cpu_ns = int(f.read().split()[0])
    switches = 0
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                switches += int(line.split()[1])
    return cpu_ns, switches


def own_cost(args, scratch):
    for on_terminal in (False, True):
        process, main = started_series(args, scratch, on_terminal, args.seconds)
        time.sleep(2)
        drain(main)
        start, (cpu0, woken0) = time.monotonic(), cost(process.pid)
        while time.monotonic() - start < 2 * args.seconds - 4:
            time.sleep(0.5)
            drain(main)
        elapsed, (cpu1, woken1) = time.monotonic() - start, cost(process.pid)
        process.wait()
        drain(main)
        if main is not None:
            os.close(main)
        print(f"status line {'drawn' if on_terminal else 'none '}:"
              f" {(cpu1 - cpu0) / 1e3 / elapsed:8.1f} us of processor per s,"
              f" {(woken1 - woken0) / elapsed:5.2f} wake-ups per s, over {elapsed:.1f} s")


def loop_time(args):
    result = subprocess.run(
        ["taskset", "-c", str(args.core), args.loop, "--benchmark_filter=^ProgramTimedPasses$",
         "--benchmark_min_time=3", "--benchmark_format=json"],
        capture_output=True, text=True, check=True)
    return json.loads(result.stdout)["benchmarks"][0]["real_time"] / 1e3  # us


def paired(args, scratch):
    differences = []
    for pair in range(args.pairs):
        times = {}
        order = (True, False) if pair % 2 == 0 else (False, True)
        for on_terminal in order:
            process, main = started_series(args, scratch, on_terminal, 30)
            time.sleep(1)
            drain(main)
            times[on_terminal] = loop_time(args)
            drain(main)
            process.terminate()
            process.wait()
            if main is not None:
                os.close(main)
        differences.append((times[True] - times[False]) / times[False] * 100)
        print(f"pair {pair + 1}: with the line {times[True]:9.2f} us, without"
              f" {times[False]:9.2f} us per iteration: {differences[-1]:+6.2f} %")
    print(f"with the line minus without: mean {statistics.mean(differences):+.2f} %,"
          f" median {statistics.median(differences):+.2f} %, from"
          f" {min(differences):+.2f} % to {max(differences):+.2f} % ({args.pairs} pairs)")


def main():
    parser = argparse.ArgumentParser()
    for option in ("--series", "--stand-in", "--loop"):
        parser.add_argument(option, required=True)
    parser.add_argument("--core", type=int, required=True)
    parser.add_argument("--pairs", type=int, default=8)
    parser.add_argument("--seconds", type=float, default=15)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="status-line-cost.") as scratch:
        own_cost(args, scratch)
        paired(args, scratch)


if __name__ == "__main__":
    main()
