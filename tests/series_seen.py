#!/usr/bin/env python3
"""What a user of trigbench-series sees where the test machine alone cannot
show it: the facts of the pinned core on a machine whose cores differ, the
note on a container's name, and output that fails after some lines.

The machine is made in a mount namespace of the series' own: a root of
this machine's folders (bound, not copied), with a copy of another
machine's /proc/cpuinfo and /sys/devices from series_machines/ bound over
this one's, and with or without the files that mark a container. The
helpers and the stand-in are series_end_to_end.py's.

Usage: series_seen.py (the arguments of series_end_to_end.py) CASE
"""
import fcntl
import os
import pty
import re
import shutil
import signal
import subprocess
import sys
import termios
import time

# Nothing written into the source's folders.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import series_end_to_end as e2e  # noqa: E402

from series_end_to_end import FAST, check, log, read, series  # noqa: E402

MACHINES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "series_machines")

# The processor of each core of the copies in series_machines/, as their
# /proc/cpuinfo and /sys/devices say it (written out here, not read).
ALDER_LAKE = "12th Gen Intel(R) Core(TM) i5-1235U"
PROCESSORS = {
    "big-little": ["CPU implementer 0x41, part 0xd05"] * 4 +
                  ["CPU implementer 0x41, part 0xd0b"] * 4,
    "hybrid": [ALDER_LAKE + ", performance core"] * 4 +
              [ALDER_LAKE + ", efficiency core"] * 8,
    # Made up of big-little's two kinds, every other core another: on a
    # machine of two cores, core 1 is not core 0's kind.
    "alternating": ["CPU implementer 0x41, part 0xd05",
                    "CPU implementer 0x41, part 0xd0b"] * 4,
}

# Makes the root $1 (a folder), with the files $2 (space-separated, under
# the root) that mark a container and, where $3 names a copy in
# series_machines/, that machine's cpuinfo and /sys/devices; then runs the
# rest of the arguments in folder $4 of it. /run is an empty folder of its
# own, so no marker of this machine's shows.
NEW_ROOT = r'''
set -eu
root=$1 markers=$2 machine=$3 folder=$4
shift 4
mount -t tmpfs seen "$root"
for entry in /* /.[!.]*; do
  name=${entry#/}
  case $name in run | .dockerenv) continue ;; esac
  if [ -L "$entry" ]; then cp -P "$entry" "$root/$name"
  elif [ -d "$entry" ]; then mkdir "$root/$name" && mount --rbind "$entry" "$root/$name"
  fi
done
mkdir "$root/run"
for marker in $markers; do touch "$root/$marker"; done
if [ -n "$machine" ]; then
  mount --bind "$machine/proc/cpuinfo" "$root/proc/cpuinfo"
  if [ -d "$machine/sys/devices" ]; then
    # A root without sysfs (a chroot's) gets a folder of its own for it.
    if [ ! -d "$root/sys/devices" ]; then
      mount -t tmpfs sys "$root/sys" && mkdir "$root/sys/devices"
    fi
    mount --bind "$machine/sys/devices" "$root/sys/devices"
  fi
fi
exec chroot "$root" sh -c 'cd "$1" && shift && exec "$@"' - "$folder" "$@"
'''


def no_shared_mounts():
    """Whether no mount here propagates to another namespace: then a new
    mount namespace may keep the propagation it inherits, as it must in a
    chroot, whose / is no mount point to make private."""
    try:
        with open("/proc/self/mountinfo") as mounts:
            return not any(" shared:" in line.split(" - ")[0] for line in mounts)
    except OSError:
        return False


def namespace_ways():
    unshare = shutil.which("unshare")
    if not unshare or not shutil.which("chroot"):
        return []
    user = [] if os.geteuid() == 0 else ["--map-root-user"]
    ways = [[unshare, "--mount", "--propagation", "private", *user]]
    if no_shared_mounts():
        ways.append([unshare, "--mount", "--propagation", "unchanged", *user])
    return ways


def in_root(args, markers=(), machine=None):
    """The prefix that runs the series in a root of this machine's folders
    with `markers` and `machine`'s files; None where none can be made."""
    if args.windows or args.emulator:
        return None
    ways = namespace_ways()
    if not ways:
        return None
    root = os.path.join(args.scratch, "root")
    os.makedirs(root, exist_ok=True)
    for way in ways:
        prefix = [*way, "sh", "-c", NEW_ROOT, "-", root, " ".join(markers),
                  os.path.join(MACHINES, machine) if machine else "", args.scratch]
        probe = subprocess.run(prefix + ["true"], capture_output=True, text=True)
        if probe.returncode == 0:
            return prefix
        args.refusal = probe.stderr.strip()
    return None


def facts_of(args, folder, run=1):
    return dict(line.split(": ", 1)
                for line in read(args, folder, f"run-{run}.facts").splitlines())


def case_pinned_facts(args):
    """On machines whose cores differ (ARM big.LITTLE, an Intel hybrid, one
    whose cores alternate between two kinds), the processor in a run's facts
    is the pinned core's, and with no --core the series takes the fastest
    kind's highest-numbered core."""
    cores = sorted(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else []
    seen_apart = False
    for machine, processors in PROCESSORS.items():
        prefix = in_root(args, machine=machine)
        if prefix is None:
            return ("skipped: no mount namespace and chroot for a copy of another machine's "
                    "files here: " + getattr(args, "refusal", "Linux's unshare is needed"))
        # The lowest and the highest core the series may use that the machine has.
        usable = [c for c in cores if c < len(processors)]
        for core in sorted({usable[0], usable[-1]} if usable else ()):
            folder = f"{machine}-{core}"
            result = series(args, ["--runs", "1", "--core", str(core), "--out", folder,
                                   "--name", "box"], [FAST], prefix=prefix)
            check(result.returncode == 0, f"{folder}: {result.returncode} {result.stderr}")
            processor = facts_of(args, folder)["processor"]
            check(processor == processors[core],
                  f"{machine}, pinned to core {core}: processor {processor!r}, "
                  f"not {processors[core]!r}")
            seen_apart |= processors[core] != processors[0]
    # The default core, from big-little's cpu_capacity: 414 for cores 0-3,
    # 1024 for 4-7.
    if cores and cores[-1] < 8:
        big = [c for c in cores if c >= 4]
        expected = (big or cores)[-1]
        e2e.forget_runs(args)
        result = series(args, ["--runs", "1", "--out", "default", "--name", "box"], [FAST],
                        prefix=in_root(args, machine="big-little"))
        check(result.returncode == 0 and f"pinned to core {expected};" in result.stdout and
              log(args)[-1]["cores"] == str(expected),
              f"default core: {result.stdout}{result.stderr} {log(args)}")
    if not seen_apart:
        return ("skipped: no usable core here is another kind than core 0 in "
                f"{', '.join(PROCESSORS)} (cores {cores})")
    return None


def case_container_note(args):
    """Without --name, in a container seen by any one of its signs (Docker's
    /.dockerenv, Podman's /run/.containerenv, Kubernetes' variable), the
    series notes that the host's name is the container's own; outside one,
    or with --name, it does not."""
    rows = [
        ("docker", [".dockerenv"], "", [], True),
        ("podman", ["run/.containerenv"], "", [], True),
        ("kubernetes", [], "10.96.0.1", [], True),
        ("none", [], "", [], False),
        ("named", [".dockerenv"], "", ["--name", "box"], False),
    ]
    core, _ = e2e.a_core()
    for name, markers, kubernetes, argv, noted in rows:
        prefix = in_root(args, markers)
        if prefix is None:
            return ("skipped: no mount namespace and chroot for a root with or without "
                    "a container's files here: " + getattr(args, "refusal", "no unshare"))
        result = series(args, ["--runs", "1", "--core", str(core), "--out", name, *argv],
                        [FAST], prefix=prefix, env={"KUBERNETES_SERVICE_HOST": kubernetes})
        check(result.returncode == 0, f"{name}: {result.returncode} {result.stderr}")
        said = "note: this runs in a container" in result.stderr and "--name" in result.stderr
        check(said == noted, f"{name}: {'no ' if noted else ''}note: {result.stderr!r}")
    return None


def ignoring_sigpipe():
    e2e.as_from_a_terminal()
    signal.signal(signal.SIGPIPE, signal.SIG_IGN)


def failing_after(args, argv, script, lines):
    """The series' status, standard error and the stand-in's starts when its
    standard output, a pipe, takes its first `lines` lines and then loses
    its reader. The pipe holds one page, filled so that those lines fill it
    exactly: the next write waits for room until the reader has gone."""
    reader, writer = os.pipe()
    try:
        fcntl.fcntl(writer, 1031, 4096)  # F_SETPIPE_SZ
        room = 4096 - len("".join(line + "\n" for line in lines).encode())
        os.write(writer, b"x" * room)
        process = series(args, argv, script, stdout=writer, stderr=subprocess.PIPE,
                         preexec_fn=ignoring_sigpipe)
        os.close(writer)
        writer = None

        def full():
            waiting = bytearray(4)
            fcntl.ioctl(reader, termios.FIONREAD, waiting)
            return int.from_bytes(waiting, sys.byteorder) == 4096
        e2e.wait_for(full, f"wrote {len(lines)} lines", process)
        os.close(reader)
        reader = None
        _, errors = process.communicate(timeout=e2e.RUN_TIMEOUT_S)
        return process.returncode, errors.decode(), log(args)
    finally:
        for end in (reader, writer):
            if end is not None:
                os.close(end)


def case_stdout_lines(args):
    """Standard output that fails on the first line, on a run's line, or on
    the summary: a message with the system's reason and exit status 1 at
    once, no run started after it; the complete runs' reports kept."""
    if args.windows:
        return "skipped: a pipe's size and SIGPIPE are POSIX's"
    core, _ = e2e.a_core()
    argv = ["--runs", "2", "--core", str(core)]
    script = [FAST, FAST]
    shown = series(args, argv + ["--out", "whole"], script)
    check(shown.returncode == 0, f"{shown.returncode} {shown.stderr}")
    lines = shown.stdout.splitlines()
    # What fails, the lines written before it, the runs started.
    rows = [("the first line", 0, 0), ("run 1's line", 1, 1), ("run 2's line", 2, 2),
            ("the summary", 3, 2)]
    for what, kept, started in rows:
        e2e.forget_runs(args)
        folder = f"fails{kept}"  # as long as "whole"
        written = [line.replace("whole", folder) for line in lines[:kept]]
        status, errors, starts = failing_after(args, argv + ["--out", folder], script,
                                               written)
        check(status == 1 and "trigbench-series: cannot write to standard output: Broken pipe"
              in errors, f"{what}: status {status}: {errors!r}")
        check(len(starts) == started, f"{what}: {len(starts)} runs started, not {started}")
        # The complete runs kept; a folder made for no run removed.
        check(os.path.exists(os.path.join(args.scratch, folder, f"run-{started}.txt")) if
              started else not os.path.exists(os.path.join(args.scratch, folder)),
              f"{what}: {os.listdir(args.scratch)}")
    return None


def case_said(args):
    """What the series says: the cores it may use, as ranges; how many
    complete runs an interrupt kept; and on a terminal, the local time the
    series should end at."""
    core, _ = e2e.a_core()
    if not args.windows:
        usable = set(os.sched_getaffinity(0))
        for cores, text in [({0, 1, 2, 4, 6, 7}, "0-2,4,6-7"), ({1, 3}, "1,3"),
                            ({5}, "5"), ({0, 1}, "0-1")]:
            if not cores <= usable:
                continue
            result = series(args, ["--core", "100000"], [FAST],
                            preexec_fn=lambda chosen=cores: os.sched_setaffinity(0, chosen),
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            _, errors = result.communicate(timeout=e2e.RUN_TIMEOUT_S)
            check(result.returncode == 1 and errors.endswith(f"may use: {text}\n"),
                  f"cores {sorted(cores)}: {errors!r}")

    if args.windows:
        return None  # Wine's Ctrl-C does not end a series as promised yet
    for kept, said in [(1, "the complete run kept in"), (2, "the 2 complete runs kept in")]:
        e2e.forget_runs(args)
        folder = f"kept-{kept}"
        process = series(args, ["--runs", "3", "--core", str(core), "--out", folder],
                         [FAST] * kept + ["hang"], stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True, background=True)
        try:
            partial = os.path.join(args.scratch, folder, f"run-{kept + 1}.txt.partial")
            e2e.wait_for(lambda: (len(log(args)) == kept + 1 and os.path.exists(partial)
                                  and "Testing" in read(args, partial)),
                         f"run {kept + 1} got under way", process)
            process.send_signal(signal.SIGINT)
            _, errors = process.communicate(timeout=20)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
        check(f"{said} {folder}" in errors, f"{kept} kept: {errors!r}")

    # Two runs of 4 s or more: during the second, the end, estimated from
    # the first, at a local time within a minute of now plus what is left.
    main, secondary = pty.openpty()
    process = series(args, ["--runs", "2", "--core", str(core), "--out", "clock", "--name",
                            "box"], [FAST + " 2"] * 2, background=True, stdin=secondary,
                     stdout=secondary, stderr=secondary)
    os.close(secondary)
    output, ends = b"", []
    while True:
        try:
            chunk = os.read(main, 4096)
        except OSError:
            break
        if not chunk:
            break
        output += chunk
        now = time.time()
        for left, hours, minutes in re.findall(rb"ends in about (\d+) s, at (\d\d):(\d\d)",
                                               chunk):
            ends.append((now + int(left), int(hours), int(minutes)))
    os.close(main)
    check(process.wait(timeout=e2e.RUN_TIMEOUT_S) == 0, f"status {process.returncode}")
    check(ends, f"no end shown: {output!r}")
    for expected, hours, minutes in ends:
        near = {time.strftime("%H:%M", time.localtime(expected + shift)) for shift in (-60, 0, 60)}
        check(f"{hours:02}:{minutes:02}" in near,
              f"the series ends at {hours:02}:{minutes:02}, not near {sorted(near)}")
    return None


def case_kept(args):
    """A series that stops before its first complete run removes what it
    made for nothing, but never what the user had: an empty table or an
    empty report folder given to it stays."""
    core, _ = e2e.a_core()
    os.mkdir(os.path.join(args.scratch, "full"))
    e2e.table(args, os.path.join("full", "x"), text="x")
    os.mkdir(os.path.join(args.scratch, "empty"))
    e2e.table(args, "mine.csv", text="")
    missing = e2e.windows_path(args, os.path.join(args.scratch, "absent"))
    for argv, message in [
            (["--csv", "mine.csv", "--out", "full"], "not an empty folder"),
            (["--csv", "mine.csv", "--out", "empty", "--program", missing], "cannot start"),
            (["--csv", "made.csv", "--out", "made", "--program", missing], "cannot start")]:
        result = series(args, ["--core", str(core), *argv], [FAST],
                        **({"program": ""} if "--program" in argv else {}))
        check(result.returncode == 1 and message in result.stderr,
              f"{argv}: {result.returncode} {result.stderr}")
    left = sorted(os.listdir(args.scratch))
    check("mine.csv" in left and "empty" in left and "made.csv" not in left and
          "made" not in left, f"{left}")
    return None


CASES = {
    "pinned-facts": case_pinned_facts,
    "container-note": case_container_note,
    "stdout-lines": case_stdout_lines,
    "said": case_said,
    "kept": case_kept,
}


def main():
    e2e.CASES.clear()
    e2e.CASES.update(CASES)
    return e2e.main()


if __name__ == "__main__":
    sys.exit(main())
