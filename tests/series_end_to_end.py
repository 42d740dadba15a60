#!/usr/bin/env python3
"""End-to-end tests of trigbench-series.

Most cases run it with a stand-in benchmark (series_stand_in.cpp) whose
reports and exit statuses each case scripts, one line per run, and which
logs the cores it may use; the real-program case runs the real trigbench
with the test probe's controlled clock (trig_probe.c), or, where nothing
can be preloaded (Windows, a static build), the whole program with a
scripted clock (scripted_trigbench). Under qemu-user, which runs one
program and not the ones it starts, each program started is a small shell
script that runs it under the emulator.

Usage: series_end_to_end.py --series EXE --stand-in EXE --trigbench EXE
           --scripted EXE --golden DIR --version V --download-kind KIND
           [--probe LIB]
           [--emulator CMD] [--windows [--console-event EXE]] CASE
"""
import argparse
import csv
import io
import os
import re
import shlex
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
# Windows's exit status of a program ended by Ctrl-C or Ctrl-Break.
CONTROL_C_EXIT = 0xC000013A
RUN_TIMEOUT_S = 200

# 895500000 passes at 81409090 oper/sec: a timed run of 22 s, whose whole
# seconds explain a spread of up to 9.5 %.
FAST = "report 81409090 895500000"
COLUMNS = ("date_utc,machine,host,processor,architecture,os,kernel,c_library,"
           "trigbench_version,download_kind,program,core,load_before,cpu_max,run,"
           "rate,operations_to_perform,timed_seconds,user_seconds,system_seconds,"
           "wall_seconds,report").split(",")

# Clock readings for scripted_trigbench that give report_40us_per_pass.txt.
SCRIPTED_READINGS = "0 400 400 2400 2400 62400"


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def windows_path(args, path):
    """A path as the program under test takes it: Wine's Z: drive is /."""
    if not args.windows:
        return path
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def startable(args, program, name, env_lines=()):
    """`program` as trigbench-series starts it: itself, or under qemu-user a
    script that runs it under the emulator."""
    if args.windows or not args.emulator:
        return windows_path(args, program)
    script = os.path.join(args.scratch, name)
    with open(script, "w") as f:
        f.write("#!/bin/sh\n" + "".join(env_lines) +
                f"exec {args.emulator} {shlex.quote(program)}\n")
    os.chmod(script, 0o755)
    return script


INTERRUPTS = ([] if os.name == "nt" else
              [signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT])


def as_from_a_terminal():
    """The interrupts as a terminal's shell leaves them to what it starts:
    their default actions and none blocked, whatever the tests' runner was
    started with; and no core file."""
    import resource
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    for number in INTERRUPTS:
        signal.signal(number, signal.SIG_DFL)
    signal.pthread_sigmask(signal.SIG_SETMASK, [])


def series(args, argv, script=(), program=None, env=None, pass_fds=(), prefix=(),
           wrapper=(), **popen):
    """Runs trigbench-series in the scratch folder with the stand-in (or
    `program`), the stand-in's runs scripted by `script`; under the
    emulator, through `wrapper` if given (a program that starts the
    series)."""
    with open(os.path.join(args.scratch, "script"), "w") as f:
        f.write("".join(line + "\n" for line in script))
    environment = dict(os.environ, WINEDEBUG="-all",
                       TRIGBENCH_STAND_IN_SCRIPT=os.path.join(args.scratch, "script"),
                       TRIGBENCH_STAND_IN_LOG=os.path.join(args.scratch, "log"))
    environment.update(env or {})
    if program is None:
        program = startable(args, args.stand_in, "stand-in")
    series_program = windows_path(args, args.series) if wrapper else args.series
    command = [*prefix, *shlex.split(args.emulator or ""), *wrapper, series_program,
               *(["--program", program] if program else []), *argv]
    if not args.windows:
        popen.setdefault("preexec_fn", as_from_a_terminal)
    # Started and left to the caller when asked, or when it takes the
    # output itself.
    if popen.pop("background", False) or "stdout" in popen or "stderr" in popen:
        return subprocess.Popen(command, cwd=args.scratch, env=environment,
                                pass_fds=pass_fds, **popen)
    popen.setdefault("timeout", RUN_TIMEOUT_S)
    return subprocess.run(command, cwd=args.scratch, env=environment, pass_fds=pass_fds,
                          capture_output=True, text=True, **popen)


def without_core_sharing(lines):
    """`lines` without the one that names the runs short of their core, a
    line of its own after the verdict, which a run that waited or an
    emulator may add."""
    return [line for line in lines if "had the processor for less than" not in line]


def ended_within(process, seconds, what):
    """`process`'s exit status, once it has ended within `seconds`."""
    try:
        return process.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        raise Failure(f"still running {seconds} s after {what}")


def log(args, suffix=""):
    """The stand-in's starts (or with ".signals", the signals that ended
    it), one dictionary each."""
    path = os.path.join(args.scratch, "log" + suffix)
    if not os.path.exists(path):
        return []
    with open(path) as f:
        return [dict(word.split("=") for word in line.split()) for line in f]


def forget_runs(args):
    for name in ("log", "log.signals"):
        if os.path.exists(os.path.join(args.scratch, name)):
            os.remove(os.path.join(args.scratch, name))


def alive(pid):
    """Whether process `pid` still runs (a zombie has ended)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False


def wait_for(condition, what, process=None, timeout=RUN_TIMEOUT_S):
    deadline = time.monotonic() + timeout
    while not condition():
        check(process is None or process.poll() is None,
              f"ended before {what}: status {process and process.returncode}")
        check(time.monotonic() < deadline, f"never {what}")
        time.sleep(0.05)


def clean_start(args, entry, ignored="-"):
    """Whether a run started as it should: only the standard files open,
    no signal blocked, and none ignored but those the series was started
    with ignored. Files and ignored signals are checked natively: qemu-user
    keeps files of its own, and handles every signal itself, so that a
    signal the emulated series ignores is not ignored after an exec."""
    return ((entry["fds"] in ("0,1,2", "unknown") or args.emulator) and
            entry["blocked"] in ("-", "unknown") and
            (entry["ignored"] in (ignored, "unknown") or args.emulator))


def files(args, folder):
    return sorted(os.listdir(os.path.join(args.scratch, folder)))


def read(args, *path, mode="r"):
    with open(os.path.join(args.scratch, *path), mode) as f:
        return f.read()


def csv_records(text):
    """The records of our own CSV (no field here holds a line break)."""
    check(text.endswith("\r\n") and "\n" not in text.replace("\r\n", ""),
          f"not every record ends in CR LF: {text!r}")
    return list(csv.reader(io.StringIO(text, newline="")))


def a_core():
    """A core this process may use, and one it may not."""
    cores = sorted(os.sched_getaffinity(0))
    return cores[0], cores[-1] + 100000


def case_runs(args):
    """Odd and even series: each run pinned to the core, its report and
    facts kept, a line as it ends, the summary, the CSV table appended to
    and summarised; and whether the spread is more than whole seconds
    explain."""
    core, _ = a_core()
    rows = [
        # 3 runs within 9.5 %: they agree.
        ("odd", ["report 81409090 895500000", "report 77034782 847382602",
                 "report 75627272 831900000"],
         "minimum 75627272, median 77034782, maximum 81409090 oper/sec", True),
        # 4 runs 12 % apart: they disagree; the median is a mean of two.
        ("even", ["report 80000000 880000000", "report 75000000 825000000",
                  "report 70000000 770000000", "report 78000001 858000011"],
         "minimum 70000000, median 76500000.5, maximum 80000000 oper/sec", False),
    ]
    for name, script, summary, agree in rows:
        # A file the series inherits is not passed on to its runs.
        extra = os.open(os.path.join(args.scratch, "extra"), os.O_WRONLY | os.O_CREAT)
        result = series(args, ["--runs", str(len(script)), "--core", str(core),
                               "--out", name, "--csv", "table.csv"], script,
                        pass_fds=(extra,))
        os.close(extra)
        check(result.returncode == 0,
              f"{name}: status {result.returncode}: {result.stderr}")
        # A run slowed by an emulator or a busy machine may be named.
        lines = without_core_sharing(result.stdout.splitlines())
        check(len(lines) == len(script) + 5, f"{name}: {result.stdout}")
        check(lines[0].endswith(f"pinned to core {core}; reports in {name}"),
              f"{name}: first line {lines[0]!r}")
        for i, line in enumerate(script, 1):
            rate, count = line.split()[1:]
            check(lines[i].startswith(f"run {i} of {len(script)}: {rate} oper/sec,"
                                      f" {count} operations to perform, timed run 22 s"),
                  f"{name}: {lines[i]!r}")
        check(lines[-4] == summary, f"{name}: {lines[-4]!r}")
        check(("agree within" in lines[-1]) == agree, f"{name}: {lines[-1]!r}")
        check([entry["cores"] for entry in log(args)] == [str(core)] * len(script),
              f"{name}: not every run pinned to core {core}: {log(args)}")
        check(all(clean_start(args, entry) for entry in log(args)),
              f"{name}: a run started with other files or signals: {log(args)}")
        os.remove(os.path.join(args.scratch, "log"))
        expected = sorted(f"run-{i}.{kind}" for i in range(1, len(script) + 1)
                          for kind in ("txt", "facts"))
        check(files(args, name) == expected, f"{name}: {files(args, name)}")
        report = read(args, name, "run-1.txt", mode="rb")
        check(report.endswith(b"on this computer" + (b"\r\n" if args.windows else b"\n")
                              + b" *** Run this program several times to get an"
                              b" objective value! ***" + (b"\r\n" if args.windows else b"\n")),
              f"{name}: report {report[-200:]!r}")
        facts = dict(line.split(": ", 1) for line in read(args, name, "run-2.facts").splitlines())
        check(list(facts) == COLUMNS, f"{name}: facts {list(facts)}")
        check(facts["core"] == str(core) and facts["run"] == "2" and
              re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", facts["date_utc"]) and
              all(facts.values()), f"{name}: facts {facts}")

    records = csv_records(read(args, "table.csv", mode="rb").decode())
    check(records[0] == COLUMNS and len(records) == 8 and COLUMNS not in records[1:],
          f"the table has {len(records)} records: {records[:2]}")
    check([r[COLUMNS.index("rate")] for r in records[1:4]] ==
          ["81409090", "77034782", "75627272"], f"rates {records[1:4]}")
    # Files from two machines, concatenated whole, and the same file again.
    other = read(args, "table.csv", mode="rb").decode().replace(
        records[1][COLUMNS.index("host")], "other-host")
    with open(os.path.join(args.scratch, "all.csv"), "wb") as f:
        f.write(read(args, "table.csv", mode="rb") + other.encode())
    # table.csv's runs are all.csv's too: each counted once.
    result = series(args, ["--summary", "all.csv", "table.csv"], program="")
    lines = summary_table(result.stdout)
    check(result.returncode == 0 and len(lines) == 3, f"summary: {result.stdout}{result.stderr}")
    check(result.stderr == "trigbench-series: note: 7 runs read more than once (the same"
          " machine, date_utc, run and report) counted once\n", f"summary: {result.stderr}")
    check(lines[1].split()[:5] == ["7", "70000000", "77034782", "81409090", "2034782"] and
          lines[2].split()[:5] == ["7", "70000000", "77034782", "81409090", "2034782"] and
          lines[2].split("  ")[-1].startswith("other-host,"),
          f"summary: {result.stdout}")


def summary_table(stdout):
    """--summary's table: its lines up to the comparison below it."""
    lines = stdout.splitlines()
    return lines[:lines.index("")] if "" in lines else lines


def table(args, name, records=None, text=None):
    """Writes the table `name` from `records` (CR LF) or `text`; returns its path."""
    if records is not None:
        out = io.StringIO(newline="")
        csv.writer(out, lineterminator="\r\n").writerows(records)
        text = out.getvalue()
    with open(os.path.join(args.scratch, name), "wb") as f:
        f.write(text.encode())
    return name


def case_tables(args):
    """Tables outlive versions: --csv appends to a table whose last record
    has no line break, with blank lines or LF line ends, and to one of a
    later or an earlier version under this version's header, written
    first; --summary reads 1.0.0's table (the fixture) and this version's,
    mixed, and refuses foreign, headerless and empty ones."""
    core, _ = a_core()
    one_run = ["--runs", "1", "--core", str(core), "--out"]
    result = series(args, ["--runs", "2", "--core", str(core), "--out", "ours",
                           "--csv", "ours.csv"], [FAST, FAST])
    check(result.returncode == 0, result.stderr)
    ours = csv_records(read(args, "ours.csv", mode="rb").decode())
    header, record = ours[0], ours[1]
    later = header[:2] + ["extra"] + header[2:]
    older = [c for c in header if c != "kernel"]
    text = read(args, "ours.csv", mode="rb").decode()
    variants = {
        "no-break.csv": text[:-2],
        "no-break-lf.csv": text.replace("\r\n", "\n")[:-1],
        "blank.csv": text + "\r\n\r\n",
        "empty.csv": "",
        "later.csv": None,
    }
    table(args, "later.csv", [later, record[:2] + ["x"] + record[2:]])
    for name, text in variants.items():
        if text is not None:
            with open(os.path.join(args.scratch, name), "w", newline="") as f:
                f.write(text)
        result = series(args, [*one_run, "out-" + name, "--csv", name],
                        ["report 70000000 770000000"])
        check(result.returncode == 0, f"{name}: {result.stderr}")
        with open(os.path.join(args.scratch, name), newline="") as f:
            records = [r for r in csv.reader(f) if r]
        # A table whose last header is another version's gets this
        # version's before the record, and keeps every column of its own.
        own = later if name == "later.csv" else header
        runs = [r for r in records if r not in (own, header)]
        check(records[0] == own and records.count(header) == 1 and
              all(len(r) == len(own) for r in runs[:-1]) and
              len(runs[-1]) == len(header) and
              runs[-1][header.index("rate")] == "70000000" and
              (name != "later.csv" or (records[-2] == header and runs[0][2] == "x")),
              f"{name}: {records}")
        result = series(args, ["--summary", name], program="")
        counted = sum(int(line.split()[0]) for line in result.stdout.splitlines()[1:])
        check(result.returncode == 0 and counted == len(runs),
              f"{name}: {result.stdout}{result.stderr}")

    # An older table, without a column of ours: it takes the records under
    # this version's header, its own records kept.
    old = dict(zip(header, record), trigbench_version="0.9.0", date_utc="2001-01-01T00:00:00Z")
    table(args, "older.csv", [older, [old[c] for c in older]])
    result = series(args, [*one_run, "out-older", "--csv", "older.csv"], [FAST])
    records = csv_records(read(args, "older.csv", mode="rb").decode())
    check(result.returncode == 0 and records[:2] == [older, [old[c] for c in older]] and
          records[2] == header and len(records) == 4 and len(records[3]) == len(header),
          f"older: {result.returncode} {result.stderr} {records}")
    result = series(args, ["--summary", "older.csv"], program="")
    check(result.returncode == 0 and result.stdout.splitlines()[1].split()[0] == "2",
          f"older: {result.stdout}{result.stderr}")

    # 1.0.0's table and this version's, mixed, and the same in Markdown;
    # a name with a pipe in it escaped.
    fixture = os.path.join(args.golden, "series-table-1.0.0.csv")
    shutil.copy(fixture, os.path.join(args.scratch, "1.0.0.csv"))
    piped = [header] + [r[:] for r in ours[1:]]
    for r in piped[1:]:
        r[header.index("machine")] = "a|b"
    table(args, "piped.csv", piped)
    result = series(args, ["--summary", "1.0.0.csv", "ours.csv", "later.csv"], program="")
    lines = summary_table(result.stdout)
    check(result.returncode == 0 and len(lines) == 4 and
          lines[1].split()[:5] == ["2", "77034782", "79221936", "81409090", "2187154"] and
          lines[1].split("  ")[-1].startswith("lab-desktop,") and
          lines[2].split()[:5] == ["1", "30000000", "30000000", "30000000", "0"] and
          lines[2].split("  ")[-1].startswith("old-laptop,") and
          lines[3].split()[0] == "3" and "note: 1 run read more than once" in result.stderr,
          f"mixed: {result.stdout}{result.stderr}")
    result = series(args, ["--summary", "--markdown", "1.0.0.csv", "piped.csv"], program="")
    lines = result.stdout.splitlines()
    check(result.returncode == 0 and
          lines[:2] == ["| machine | runs | minimum | median | maximum | MAD | relative"
                        " | interval | verdict |",
                        "| --- | ---: | ---: | ---: | ---: | ---: | ---: | --- | --- |"] and
          lines[2].startswith("| lab-desktop, Intel(R) Core(TM) i7-8700 CPU \\@ 3.20GHz,"
                              " x86\\_64, GNU C library 2.36, linked into the program"
                              " (static) | 2 | 77034782 | 79221936 | 81409090 | 2187154 |") and
          lines[4].startswith("| a\\|b, ") and " | 2 | 81409090 | 81409090 | 81409090 | 0 |"
          in lines[4],
          f"markdown: {result.stdout}{result.stderr}")

    # Foreign, headerless, empty and missing files.
    table(args, "foreign.csv", [["name", "value"], ["x", "1"]])
    table(args, "headerless.csv", ours[1:])
    table(args, "blank-only.csv", text="\r\n")
    no_header = "not a table of trigbench-series (no record of it is a header"
    for name, message in [("foreign.csv", no_header),
                          ("headerless.csv", no_header),
                          ("blank-only.csv", "it is empty"),
                          ("missing.csv", "cannot read missing.csv: No such file")]:
        result = series(args, ["--summary", "ours.csv", name], program="")
        check(result.returncode == 1 and message in result.stderr and not result.stdout,
              f"--summary {name}: {result.returncode} {result.stderr}")
        if name in ("foreign.csv", "headerless.csv"):
            result = series(args, [*one_run, "out-" + name, "--csv", name], [FAST])
            check(result.returncode == 1 and "not a table of trigbench-series" in
                  result.stderr, f"--csv {name}: {result.returncode} {result.stderr}")


def case_paths(args):
    """Every path is checked before the first run, with the system's reason;
    nothing ends by an uncaught exception; output that cannot be written
    ends with status 1."""
    core, _ = a_core()
    os.mkdir(os.path.join(args.scratch, "folder"))
    table(args, "file", text="x")
    os.mkdir(os.path.join(args.scratch, "full"))
    table(args, os.path.join("full", "x"), text="x")
    cases = [
        (["--csv", "missing/t.csv"], "cannot make the table missing/t.csv: No such file"),
        (["--csv", "folder"], "cannot read the table folder: "),
        # The table made for the series goes again when the folder fails.
        (["--csv", "made.csv", "--out", "full"],
         "full already exists and is not an empty folder"),
        (["--out", os.path.join("file", "out")], "cannot make the folder "),
    ]
    if not args.windows and os.geteuid() != 0:
        os.mkdir(os.path.join(args.scratch, "read-only"), 0o555)
        cases.append((["--out", "read-only"], "cannot write in the folder read-only: "
                      "Permission denied"))
    if not args.windows:
        os.symlink("loop", os.path.join(args.scratch, "loop"))
        cases += [(["--csv", "file/t.csv"], "cannot make the table file/t.csv: Not a directory"),
                  (["--csv", "loop/t.csv"], "Too many levels of symbolic links"),
                  (["--out", "loop/out"], "Too many levels of symbolic links")]
    for argv, message in cases:
        if os.path.exists(os.path.join(args.scratch, "log")):
            os.remove(os.path.join(args.scratch, "log"))
        result = series(args, ["--core", str(core), *argv], [FAST])
        check(result.returncode == 1 and message in result.stderr,
              f"{argv}: status {result.returncode}: {result.stderr!r}")
        check(not log(args), f"{argv}: a run started")
    expected = {"folder", "file", "full", "script", "loop", "stand-in", "read-only"}
    check(set(os.listdir(args.scratch)) <= expected and
          os.listdir(os.path.join(args.scratch, "full")) == ["x"],
          f"left behind: {os.listdir(args.scratch)}")
    if args.windows:
        return
    for argv in (["--help"], ["--version"],
                 ["--runs", "1", "--core", str(core), "--out", "to-full"]):
        with open("/dev/full", "w") as full:
            result = series(args, argv, [FAST], stdout=full, stderr=subprocess.PIPE)
            _, errors = result.communicate(timeout=RUN_TIMEOUT_S)
        message = "cannot write to standard output: No space left on device"
        check(result.returncode == 1 and message.encode() in errors,
              f"{argv} > /dev/full: status {result.returncode}: {errors!r}")
    # A table on standard output that cannot be written stops the series
    # before its first run, not after it.
    forget_runs(args)
    with open("/dev/full", "w") as full:
        result = series(args, ["--runs", "1", "--core", str(core), "--out", "csv-to-full",
                               "--csv", "-"], [FAST], stdout=full, stderr=subprocess.PIPE)
        _, errors = result.communicate(timeout=RUN_TIMEOUT_S)
    check(result.returncode == 1 and b"trigbench-series: cannot write the table to standard "
          b"output: No space left on device\n" == errors and not log(args) and
          not os.path.exists(os.path.join(args.scratch, "csv-to-full")),
          f"--csv - > /dev/full: status {result.returncode}: {errors!r}, runs {log(args)}")
    one = ["2026-12-16T00:00:00Z"] + ["x"] * (len(COLUMNS) - 1)
    one[COLUMNS.index("rate")] = "5"
    table(args, "one.csv", [COLUMNS, one])
    with open("/dev/full", "w") as full:
        result = series(args, ["--summary", "one.csv"], program="", stdout=full,
                        stderr=subprocess.PIPE)
        _, errors = result.communicate(timeout=RUN_TIMEOUT_S)
    check(result.returncode == 1 and b"No space left on device" in errors,
          f"--summary > /dev/full: status {result.returncode}: {errors!r}")


def case_messages(args):
    """The series' own messages and statuses: the default core, the usable
    cores as ranges, one run's missing verdict, a run of 1 s ("any spread"),
    the pair of runs that decides, a folder that is not empty, usage errors,
    --version, the dates in UTC."""
    cores = sorted(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else []
    core = cores[0] if cores else 0
    result = series(args, ["--runs", "1", "--out", "default-core"], [FAST])
    if not args.windows:
        check(result.returncode == 0 and log(args)[-1]["cores"] == str(cores[-1]),
              f"default core: {log(args)} {result.stderr}")
    check("One run gives no verdict" in result.stdout and "agree " not in result.stdout,
          f"one run: {result.stdout}")
    date = dict(line.split(": ", 1) for line in
                read(args, "default-core", "run-1.facts").splitlines())["date_utc"]
    ran = time.mktime(time.strptime(date, "%Y-%m-%dT%H:%M:%SZ")) - time.mktime(time.gmtime())
    check(abs(ran) < 600, f"date_utc {date} is not the time in UTC")

    result = series(args, ["--runs", "2", "--core", str(core), "--out", "any"],
                    ["report 50000000 25000000", "report 90000000 90000000"])
    check("the slowest; whole seconds explain up to any spread" in result.stdout,
          f"any spread: {result.stdout}")
    result = series(args, ["--runs", "3", "--core", str(core), "--out", "pair"],
                    ["report 100000000 1100000000", "report 109000000 1199000000",
                     "report 101000000 5050000000"])
    check("run 2 is 7.9 % above run 3, where whole seconds explain up to 5.6 %" in
          result.stdout and "The runs disagree" in result.stdout, f"pair: {result.stdout}")
    check("median absolute deviation 1000000 oper/sec (1.0 % of the median)" in
          result.stdout, f"pair: {result.stdout}")

    stopped_series(args, ["--core", str(core), "--out", "pair"], [FAST],
                   "pair already exists and is not an empty folder")
    for argv in (["--runs", "0"], ["--core", "x"], ["--summary"], ["--markdown"], ["-x"]):
        result = series(args, argv, program="")
        check(result.returncode == 2 and "Try 'trigbench-series --help'" in result.stderr,
              f"{argv}: {result.returncode} {result.stderr}")
    result = series(args, ["--version"], program="")
    check(result.stdout == f"trigbench-series {args.version} ({args.download_kind})\n",
          f"--version: {result.stdout!r}")
    if len(cores) >= 2 and cores[1] == cores[0] + 1 and not args.windows:
        pair = {cores[0], cores[1]}
        result = series(args, ["--core", str(cores[-1] + 1000)], [FAST],
                        preexec_fn=lambda: os.sched_setaffinity(0, pair),
                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        _, errors = result.communicate(timeout=RUN_TIMEOUT_S)
        check(result.returncode == 1 and
              errors.endswith(f"may use: {cores[0]}-{cores[1]}\n"), f"ranges: {errors!r}")
def case_non_ascii_paths(args):
    """A series whose program, trigbench beside it, report folder and table
    are all in a folder named in Greek letters, given by absolute paths (on
    Windows, beyond what the ANSI code page holds): every path is kept and
    printed as given, in UTF-8."""
    core, _ = a_core()
    folder = os.path.join(args.scratch, "Ωμέγα λ")
    os.mkdir(folder)
    copy = os.path.join(folder, os.path.basename(args.series))
    shutil.copy(args.series, copy)
    if args.emulator and not args.windows:
        # qemu-user starts no program beside: the stand-in named as given.
        program = ["--program", startable(args, args.stand_in, "stand-in")]
    else:
        shutil.copy(args.stand_in, os.path.join(
            folder, "trigbench.exe" if args.windows else "trigbench"))
        program = []
    out = windows_path(args, os.path.join(folder, "σειρά"))
    table = windows_path(args, os.path.join(folder, "πίνακας.csv"))
    environment = dict(os.environ, WINEDEBUG="-all",
                       TRIGBENCH_STAND_IN_SCRIPT=os.path.join(args.scratch, "script"),
                       TRIGBENCH_STAND_IN_LOG=os.path.join(args.scratch, "log"))
    with open(os.path.join(args.scratch, "script"), "w") as f:
        f.write(f"{FAST}\n{FAST}\n")

    def run(argv):
        return subprocess.run([*shlex.split(args.emulator or ""), copy, *argv],
                              cwd=args.scratch, env=environment, capture_output=True,
                              timeout=RUN_TIMEOUT_S)

    result = run([*program, "--runs", "2", "--core", str(core), "--out", out,
                  "--csv", table])
    stdout = result.stdout.decode("utf-8", "replace")
    check(result.returncode == 0,
          f"status {result.returncode}: {stdout}{result.stderr.decode('utf-8', 'replace')}")
    check(stdout.splitlines()[0].endswith(f"; reports in {out}"), f"first line {stdout!r}")
    check(sorted(os.listdir(os.path.join(folder, "σειρά"))) ==
          ["run-1.facts", "run-1.txt", "run-2.facts", "run-2.txt"],
          os.listdir(os.path.join(folder, "σειρά")))
    with open(os.path.join(folder, "πίνακας.csv"), "rb") as f:
        records = csv_records(f.read().decode("utf-8"))
    separator = "\\" if args.windows else "/"
    check([r[COLUMNS.index("report")] for r in records[1:]] ==
          [f"{out}{separator}run-{i}.txt" for i in (1, 2)], f"the table: {records}")
    chart = os.path.join(folder, "διάγραμμα.svg")
    result = run(["--summary", "--chart", windows_path(args, chart), table])
    check(result.returncode == 0 and result.stdout.decode().splitlines()[1].split()[:2] ==
          ["2", "81409090"], f"summary: {result.stdout!r}{result.stderr!r}")
    check(os.path.getsize(chart) > 0, "no chart")
    # A program named by a folder is refused as such, the folder found by
    # its wide name (on Windows; an ANSI call finds no such folder).
    result = run(["--core", str(core), "--program", windows_path(args, folder),
                  "--out", windows_path(args, os.path.join(folder, "keine"))])
    check(result.returncode == 1 and result.stderr.decode().replace("\r\n", "\n").endswith(
        f"{windows_path(args, folder)}: cannot start it: it is a folder\n"),
          f"a folder as the program: {result.stderr!r}")
    if args.windows:
        on_a_console(args, copy, environment, core)


def on_a_console(args, series_program, environment, core):
    """On a console (Wine gives one where standard input is a terminal), the
    series' names show as they are on disk, on standard output and error."""
    import fcntl
    import pty
    import termios
    with open(os.path.join(args.scratch, "script"), "w") as f:
        f.write(f"{FAST}\n")
    shown = ""
    for argv in (["--runs", "1", "--core", str(core), "--out", "Läufe-測試"],
                 ["--summary", "Läufe-測試.csv"]):
        console, terminal = pty.openpty()
        # Wide enough that no line wraps.
        fcntl.ioctl(terminal, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 400, 0, 0))
        process = subprocess.Popen([*shlex.split(args.emulator or ""), series_program, *argv],
                                   cwd=args.scratch, env=environment, stdin=terminal,
                                   stdout=terminal, stderr=terminal)
        os.close(terminal)
        output = b""
        try:
            while True:
                try:
                    chunk = os.read(console, 65536)
                except OSError:  # the terminal's last user has gone
                    break
                if not chunk:
                    break
                output += chunk
        finally:
            ended_within(process, RUN_TIMEOUT_S, "its output")
            os.close(console)
        # Wine's console draws with escape sequences; what is left is text.
        text = output.decode("utf-8", "replace").replace("\x1b[K\x1b[1C", " ")
        shown += re.sub(r"\x1b\[[?0-9;]*[A-Za-z]", "", text)
    for line in ("; reports in Läufe-測試\r", ": cannot read Läufe-測試.csv: "):
        check(line in shown, f"not on the console: {line!r}, but {shown!r}")


def stopped_series(args, argv, script, message, status=1, **popen):
    """A series that stops: its status, its message, and no summary."""
    result = series(args, argv, script, **popen)
    check(result.returncode == status,
          f"status {result.returncode}, expected {status}: {result.stderr}")
    check(re.search(message, result.stderr), f"message {result.stderr!r}")
    check("median" not in result.stdout, f"a summary: {result.stdout}")
    return result


def case_failures(args):
    """A failing run, a report it cannot read, a missing core, and a program
    that cannot be started each stop the series at once; the reports of the
    runs before stay, and nothing is left of the one that stopped it."""
    core, missing = a_core()
    stopped_series(args, ["--core", str(core), "--out", "failing"],
                   [FAST, "exit 3", FAST], r"run 2: .* exit status 3; the series stops")
    check(len(log(args)) == 2, f"started {len(log(args))} times")
    check(files(args, "failing") == ["run-1.facts", "run-1.txt"], files(args, "failing"))

    stopped_series(args, ["--core", str(core), "--out", "garbled"],
                   [FAST, "garbled"], r"run 2: .* no complete report")
    check(files(args, "garbled") == ["run-1.facts", "run-1.txt", "run-2.unreadable"],
          files(args, "garbled"))

    os.remove(os.path.join(args.scratch, "log"))
    stopped_series(args, ["--core", str(missing), "--out", "missing"], [FAST],
                   rf"core {missing} does not exist here")
    check(not log(args) and not os.path.exists(os.path.join(args.scratch, "missing")),
          "a missing core still started a run or made the folder")

    # Programs that cannot be started: the report folder, made for nothing,
    # goes again, and nothing is left of the run.
    os.mkdir(os.path.join(args.scratch, "a-folder"))
    with open(os.path.join(args.scratch, "not-executable"), "w") as f:
        f.write("#!/bin/sh\n")
    for name, reason in [("absent", "No such file|File not found"),
                         ("a-folder", "it is a folder|Access is denied"),
                         ("not-executable", "Permission denied|not a valid|Bad EXE format")]:
        stopped_series(args, ["--core", str(core), "--program",
                              windows_path(args, os.path.join(args.scratch, name)),
                              "--out", "out-" + name], [],
                       rf"run 1: .*{name}: cannot start it: ({reason})")
        check(not os.path.exists(os.path.join(args.scratch, "out-" + name)),
              f"{name}: the empty report folder was left behind")

    # A run ended by a signal, even one of those that stop the series when
    # they are sent to it, is the run's failure: the series reports it and
    # stops with status 1.
    if not args.windows:
        for number in (signal.SIGKILL, signal.SIGTERM):
            folder = f"signalled-{number}"
            stopped_series(args, ["--core", str(core), "--out", folder],
                           [FAST, f"signal {int(number)}"],
                           rf"run 2: .* was ended by signal {int(number)} \(")
            check(files(args, folder) == ["run-1.facts", "run-1.txt"], files(args, folder))

    # Started with SIGCHLD ignored, as some supervisors start programs, the
    # series still sees each run end (the system would reap them unseen),
    # and its runs start with SIGCHLD's default action.
    if not args.windows:
        def chld_ignored():
            as_from_a_terminal()
            signal.signal(signal.SIGCHLD, signal.SIG_IGN)
        forget_runs(args)
        stopped_series(args, ["--core", str(core), "--out", "chld-ignored"],
                       [FAST, "exit 3"], r"run 2: .* exit status 3; the series stops",
                       preexec_fn=chld_ignored, timeout=30)
        check(all(clean_start(args, run) for run in log(args)),
              f"SIGCHLD ignored: the runs started with other files or signals: {log(args)}")

    # With no --program, the trigbench in trigbench-series' own folder.
    alone = os.path.join(args.scratch, "alone")
    os.mkdir(alone)
    copy = os.path.join(alone, os.path.basename(args.series))
    shutil.copy(args.series, copy)
    environment = dict(os.environ, WINEDEBUG="-all")
    result = subprocess.run([*shlex.split(args.emulator or ""), copy, "--core", str(core)],
                            cwd=alone, env=environment, capture_output=True, text=True,
                            timeout=RUN_TIMEOUT_S)
    beside = "alone\\trigbench.exe" if args.windows else "alone/trigbench"
    check(result.returncode == 1 and f"{beside}: cannot start it" in result.stderr,
          f"status {result.returncode}: {result.stderr!r}")
    check(os.listdir(alone) == [os.path.basename(copy)], os.listdir(alone))


def case_interrupt(args):
    """Each interrupt, sent to the series or to its process group, stops the
    run under way and the series, removes the partial report and keeps the
    complete ones; the run gets the same signal, is killed if it ignores it,
    and the series then ends by that signal. An interrupt ignored when the
    series started stays ignored and is not passed on; one blocked then
    works all the same."""
    core, _ = a_core()
    cores = os.sched_getaffinity(0) if hasattr(os, "sched_getaffinity") else None

    def ignoring(*numbers):
        def start():
            as_from_a_terminal()
            for number in numbers:
                signal.signal(number, signal.SIG_IGN)
        return start

    def blocking():
        as_from_a_terminal()
        signal.pthread_sigmask(signal.SIG_BLOCK, INTERRUPTS)

    if args.windows:
        # Wine turns SIGINT into Ctrl-C.
        rows = [("ctrl-c", "hang", None, [], signal.SIGINT, "hang")]
    else:
        rows = [(f"{signal.Signals(n).name}", "hang", None, [], n, "hang")
                for n in INTERRUPTS]
        rows += [
            ("HUP to the process group", "group", None, [], signal.SIGHUP, "hang"),
            ("TERM, all four blocked at the start", "hang", blocking, [],
             signal.SIGTERM, "hang"),
            ("INT ignored at the start, then TERM", "hang", ignoring(signal.SIGINT),
             [signal.SIGINT], signal.SIGTERM, "hang"),
            ("TERM to a run that ignores it", "hang", None, [], signal.SIGTERM, "stubborn"),
        ]
    for name, target, start, ignored, number, run_2 in rows:
        folder = "interrupted-" + re.sub(r"\W+", "-", name)
        forget_runs(args)
        errors = open(os.path.join(args.scratch, "errors"), "w+")
        extra = {"preexec_fn": start} if start else {}
        process = series(args, ["--runs", "3", "--core", str(core), "--out", folder],
                         [FAST, run_2, FAST], stdout=subprocess.DEVNULL, stderr=errors,
                         background=True, start_new_session=target == "group", **extra)
        try:
            partial = os.path.join(args.scratch, folder, "run-2.txt.partial")
            wait_for(lambda: (len(log(args)) == 2 and os.path.exists(partial)
                              and b"Testing" in read(args, partial, mode="rb")),
                     "run 2 got under way", process)
            if cores:
                # The series keeps off the run's core once the run started
                # (under Wine too, whose main thread is the process).
                others = cores - {core} or cores
                wait_for(lambda: series_cores(process.pid) == others,
                         f"the series on its cores {sorted(others)}", timeout=10)
            for earlier in ignored:
                process.send_signal(earlier)
                time.sleep(1)
                check(process.poll() is None,
                      f"{name}: ended by the ignored signal {earlier}: {process.returncode}")
                check(not log(args, ".signals"), f"{name}: passed on: {log(args, '.signals')}")
            sent = time.monotonic()
            if target == "group":
                os.killpg(process.pid, number)
            else:
                process.send_signal(number)
            ended = ended_within(process, 20, f"{name}: the signal")
            took = time.monotonic() - sent
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
        errors.seek(0)
        message = errors.read()
        if args.windows:
            # Wine passes on the low byte of the series' exit status.
            check(ended == CONTROL_C_EXIT & 0xFF,
                  f"{name}: status {ended}, not STATUS_CONTROL_C_EXIT's: {message}")
        else:
            check(ended == -number,
                  f"{name}: status {ended}, not ended by signal {int(number)}: {message}")
        check("interrupted; run 2 stopped" in message, f"{name}: message {message!r}")
        check(files(args, folder) == ["run-1.facts", "run-1.txt"],
              f"{name}: {files(args, folder)}")
        if args.windows:
            continue
        run = log(args)[1]
        check(not alive(int(run["pid"])), f"{name}: the run (pid {run['pid']}) still runs")
        check(clean_start(args, run, ",".join(str(int(n)) for n in ignored) or "-"),
              f"{name}: the run started with other files or signals: {run}")
        got = [int(entry["signal"]) for entry in log(args, ".signals")]
        if run_2 == "stubborn":
            check(4 <= took < 15, f"{name}: ended {took:.1f} s after the signal")
        elif target != "group":
            check(got == [number], f"{name}: the run got the signals {got}, not {number}")
        else:
            check(got and set(got) == {number}, f"{name}: the run got {got}")
    if args.windows:
        return console_events(args, core)
    summary_interrupted(args)
    if os.path.isdir("/proc/self/fdinfo") and not interrupted_reading_a_table(args, core):
        return "skipped: a large table read whole, each of three times, before the series" \
            " could be stopped while it read it"
    return None


def summary_interrupted(args):
    """The interrupts, held from the start for a series, are given back to
    work that runs none: a summary waiting on a table that does not come
    ends by SIGINT."""
    fifo = os.path.join(args.scratch, "table-to-come.csv")
    os.mkfifo(fifo)
    process = series(args, ["--summary", fifo], program="", stdout=subprocess.DEVNULL,
                     stderr=subprocess.DEVNULL)
    try:
        # Waiting to open the table: past its start-up, whose interrupts wait.
        # (A kernel that hides where a process waits says "0": then the
        # interrupt may come while the start-up holds it, which ends the
        # summary by it as well.)
        wait_for(lambda: read(args, f"/proc/{process.pid}/wchan")
                 in ("wait_for_partner", "fifo_open", "0"),
                 "the summary waits for its table", process)
        process.send_signal(signal.SIGINT)
        ended = ended_within(process, 20, "SIGINT to a summary")
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    check(ended == -signal.SIGINT, f"summary: status {ended}, not ended by SIGINT")


def console_events(args, core):
    """Ctrl-C and Ctrl-Break as given at the console reach the series and
    its run at once: the series still says it was interrupted, removes the
    run's partial report, and ends with STATUS_CONTROL_C_EXIT, even when the
    run ended by it first. Sent by console_event, with a terminal for
    standard input, without which Wine gives no console; Wine 8 sends no
    Ctrl-Break (GenerateConsoleCtrlEvent refuses it), which is then noted and
    skipped."""
    import pty
    notes = []
    for event in ("ctrl-c", "ctrl-break"):
        folder = "console-" + event
        go = os.path.join(args.scratch, "go-" + event)
        forget_runs(args)
        errors = open(os.path.join(args.scratch, "errors"), "w+")
        console, terminal = pty.openpty()
        process = series(args, ["--runs", "3", "--core", str(core), "--out", folder],
                         [FAST, "hang", FAST], stdin=terminal, stdout=subprocess.DEVNULL,
                         stderr=errors, background=True,
                         wrapper=[args.console_event, event, windows_path(args, go)])
        try:
            partial = os.path.join(args.scratch, folder, "run-2.txt.partial")
            try:
                wait_for(lambda: (len(log(args)) == 2 and os.path.exists(partial)
                                  and b"Testing" in read(args, partial, mode="rb")),
                         f"{event}: run 2 got under way", process)
            except Failure:
                errors.seek(0)
                refusal = errors.read().strip()
                if event != "ctrl-break" or "cannot send the event" not in refusal:
                    raise
                notes.append(f"{event}: not sent here ({refusal})")
                continue
            open(go, "w").close()
            ended_within(process, 20, f"{event}: the event")
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
            os.close(console)
            os.close(terminal)
        errors.seek(0)
        message = errors.read()
        check(message.endswith(f"console_event: exit status 0x{CONTROL_C_EXIT:08X}\n"),
              f"{event}: not ended with STATUS_CONTROL_C_EXIT: {message!r}")
        check("interrupted; run 2 stopped and its report removed" in message,
              f"{event}: message {message!r}")
        check(files(args, folder) == ["run-1.facts", "run-1.txt"],
              f"{event}: {files(args, folder)}")
    if notes:
        print("; ".join(notes))


def interrupted_reading_a_table(args, core):
    """An interrupt while a large table is read for appending ends the
    series by it then, not once the whole table is read: the series is
    stopped (SIGSTOP) while it reads, interrupted and let go. None where it
    read the whole table before it could be stopped, each of three tries."""
    record = ",".join(["2026-12-16T00:00:00Z"] + ["x"] * (len(COLUMNS) - 1)) + "\r\n"
    path = os.path.join(args.scratch, "large.csv")
    with open(path, "w", newline="") as f:
        f.write(",".join(COLUMNS) + "\r\n" + record * 500000)
    size = os.path.getsize(path)

    def position(pid):
        """How far the series has read the table; 0 before it opens it."""
        for fd in os.listdir(f"/proc/{pid}/fd"):
            try:
                if os.readlink(f"/proc/{pid}/fd/{fd}") == os.path.realpath(path):
                    with open(f"/proc/{pid}/fdinfo/{fd}") as info:
                        return int(info.readline().split()[1])
            except OSError:
                continue
        return 0

    for _ in range(3):
        forget_runs(args)
        process = series(args, ["--runs", "1", "--core", str(core), "--out", "after-large",
                                "--csv", "large.csv"], [FAST],
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            while process.poll() is None and position(process.pid) == 0:
                time.sleep(0.001)
            process.send_signal(signal.SIGSTOP)
            stopped_reading = 0 < position(process.pid) < size
            process.send_signal(signal.SIGINT)
            process.send_signal(signal.SIGCONT)
            _, errors = process.communicate(timeout=RUN_TIMEOUT_S)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
        if not stopped_reading:
            continue
        check(process.returncode == -signal.SIGINT and
              b"trigbench-series: interrupted while the table was read\n" in errors and
              not log(args) and not os.path.exists(os.path.join(args.scratch, "after-large")),
              f"interrupted while large.csv was read: status {process.returncode}, "
              f"runs {log(args)}: {errors!r}")
        return True
    return None


def case_process_one(args):
    """The series as the first process of a new PID namespace (a container's
    entrypoint), where no signal ends a process by its default action:
    SIGTERM from outside still stops the run and the series, which then
    ends with the status a shell gives a program that SIGTERM ended.
    Skipped where no PID namespace can be made."""
    if args.windows or args.emulator:
        return "skipped: PID namespaces are Linux's, and the series runs under an emulator here"
    unshare = shutil.which("unshare")
    if not unshare:
        return "skipped: no unshare (util-linux) to make a PID namespace"
    ways = [[unshare, "--pid", "--kill-child", "--map-root-user"]]
    if os.geteuid() == 0:
        ways.append([unshare, "--pid", "--kill-child"])
    core, _ = a_core()
    refusals = []
    for way in ways:
        forget_runs(args)
        folder = "process-one-" + str(len(refusals))
        errors = open(os.path.join(args.scratch, "errors"), "w+")
        # The shell says which process it is, then becomes the series.
        process = series(args, ["--runs", "3", "--core", str(core), "--out", folder],
                         [FAST, "hang", FAST], background=True, stdout=subprocess.DEVNULL,
                         stderr=errors, prefix=[*way, "sh", "-c",
                                                'echo "process $$" >&2; exec "$@"', "-"])
        try:
            partial = os.path.join(args.scratch, folder, "run-2.txt.partial")
            while not (len(log(args)) == 2 and os.path.exists(partial)
                       and b"Testing" in read(args, partial, mode="rb")):
                if process.poll() is not None:
                    break
                time.sleep(0.05)
            if process.poll() is not None:
                errors.seek(0)
                refusals.append(f"{' '.join(way[1:])}: {errors.read().strip()}")
                continue
            errors.seek(0)
            first = errors.readline()
            check(first == "process 1\n", f"not the first process of a namespace: {first!r}")
            with open(f"/proc/{process.pid}/task/{process.pid}/children") as f:
                inside = int(f.read().split()[0])
            os.kill(inside, signal.SIGTERM)
            ended = ended_within(process, 20, "SIGTERM to process 1")
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
        errors.seek(0)
        message = errors.read()
        check(ended == 128 + signal.SIGTERM,
              f"as process 1, exit status {ended}, not {128 + signal.SIGTERM}: {message}")
        check(files(args, folder) == ["run-1.facts", "run-1.txt"], files(args, folder))
        got = [int(entry["signal"]) for entry in log(args, ".signals")]
        check(got == [signal.SIGTERM], f"the run got the signals {got}")
        return None
    return "skipped: no PID namespace can be made here: " + "; ".join(refusals)


def series_cores(pid):
    """The cores the series' own thread may use."""
    return os.sched_getaffinity(pid)


def fill(pipe):
    """Fills `pipe` through a writing end of its own (the series' must
    stay blocking), so that the series' next line waits until the test
    reads."""
    filler = os.open(f"/proc/self/fd/{pipe}", os.O_WRONLY | os.O_NONBLOCK)
    for size in (512, 1):
        try:
            while True:
                os.write(filler, b"x" * size)
        except BlockingIOError:
            pass
    os.close(filler)


def drain(pipe):
    os.set_blocking(pipe, False)
    try:
        while os.read(pipe, 65536):
            pass
    except BlockingIOError:
        pass


def case_pinning(args):
    """Each run is pinned to its core by the series itself; while it goes
    on, the series keeps off that core where it may use another, and after
    it, before the next, is back on all its cores (seen while the run's line
    waits on a full pipe): with two cores allowed, and with one, which the
    test then widens to two while the first run goes on (a run left unpinned
    would get both; the series keeps the cores it was given)."""
    if args.windows:
        # The runs' cores are seen in the runs case, the series' own in the
        # interrupt case; the cores it starts with are Linux's to set here.
        return "skipped: the cores a Windows program starts with cannot be set from here"
    cores = sorted(os.sched_getaffinity(0))
    if len(cores) < 2:
        return "skipped: this test may use only one core"
    import fcntl
    pair = {cores[0], cores[1]}
    for name, allowed in [("two cores allowed", pair), ("one core, widened", {cores[0]})]:
        forget_runs(args)
        folder = re.sub(r"\W+", "-", name)
        output, written = os.pipe()
        fcntl.fcntl(written, fcntl.F_SETPIPE_SZ, 4096)

        def start(allowed=allowed):
            as_from_a_terminal()
            os.sched_setaffinity(0, allowed)
        process = series(args, ["--runs", "2", "--core", str(cores[0]), "--out", folder],
                         [FAST + " 2", "hang"], stdout=written,
                         stderr=subprocess.DEVNULL, background=True, preexec_fn=start)
        try:
            wait_for(lambda: len(log(args)) == 1, "run 1 started", process)
            fill(written)
            if allowed == pair:
                wait_for(lambda: series_cores(process.pid) == {cores[1]},
                         f"{name}: the series off core {cores[0]} during run 1", timeout=10)
            else:
                os.sched_setaffinity(process.pid, pair)
            wait_for(lambda: os.path.exists(os.path.join(args.scratch, folder, "run-1.txt")),
                     "run 1 ended", process)
            wait_for(lambda: series_cores(process.pid) == pair,
                     f"{name}: the series back on cores {sorted(pair)} after run 1",
                     timeout=10)
            check(len(log(args)) == 1, f"{name}: run 2 started before run 1's line was out")
            drain(output)
            wait_for(lambda: len(log(args)) == 2, "run 2 started", process)
            wait_for(lambda: series_cores(process.pid) == {cores[1]},
                     f"{name}: the series off core {cores[0]} during run 2", timeout=10)
        finally:
            # Closed first: a series that waits to write takes no signal.
            os.close(output)
            os.close(written)
            process.terminate()
            process.wait()
        check([entry["cores"] for entry in log(args)] == [str(cores[0])] * 2,
              f"{name}: runs not pinned to core {cores[0]}: {log(args)}")


def screen(output):
    """The lines a terminal shows after `output`: a carriage return goes
    back to the start of the line, and text overwrites what is there."""
    lines, line, column = [], [], 0
    for char in output:
        if char == "\r":
            column = 0
        elif char == "\n":
            lines.append("".join(line).rstrip())
            line, column = [], 0
        else:
            line[column:column + 1] = [char]
            column += 1
    return lines + ["".join(line).rstrip()]


def case_status_line(args):
    """On a terminal, a status line shows the run, its phase, the time so
    far and from the second run on the end of the series; it is redrawn in
    place and cleared, so that the terminal shows the series' lines as a
    pipe gets them. Nothing of it goes to a pipe or a file."""
    if args.windows:
        return "skipped: no pseudo-terminal under Wine"
    import fcntl
    import pty
    import struct
    import termios
    core, _ = a_core()
    # Quick runs where nothing is to be seen, and on the terminal, runs
    # whose phases last long enough to be shown.
    script = [FAST] * 2
    # Named, so that no note on a container's name comes on standard error.
    argv = ["--runs", "2", "--core", str(core), "--name", "box"]
    piped = series(args, argv + ["--out", "piped"], script)
    check(piped.returncode == 0 and "\r" not in piped.stderr + piped.stdout
          and "so far" not in piped.stderr, f"a pipe got {piped.stderr!r}")
    with open(os.path.join(args.scratch, "errors"), "w+") as errors:
        filed = series(args, argv + ["--out", "filed"], script, background=True,
                       stdout=subprocess.DEVNULL, stderr=errors)
        check(filed.wait(timeout=RUN_TIMEOUT_S) == 0, "status with errors to a file")
        errors.seek(0)
        text = errors.read()
        check(text == "" , f"a file got {text!r}")

    main, secondary = pty.openpty()
    fcntl.ioctl(secondary, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 100, 0, 0))
    process = series(args, argv + ["--out", "terminal"], [FAST + " 2"] * 2, background=True,
                     stdin=secondary, stdout=secondary, stderr=secondary)
    os.close(secondary)
    output = b""
    while True:
        try:
            chunk = os.read(main, 4096)
        except OSError:  # the terminal's last writer is gone
            break
        if not chunk:
            break
        output += chunk
    os.close(main)
    check(process.wait(timeout=RUN_TIMEOUT_S) == 0, f"status {process.returncode}")
    text = output.decode()
    # These runs paused off their core, which the verdict then names, and
    # on a loaded machine the piped runs may have shared theirs too.
    expected = [line.replace("piped", "terminal")
                for line in without_core_sharing(piped.stdout.splitlines())]
    shown_lines = without_core_sharing(screen(text))
    check(shown_lines == expected + [""],
          f"the terminal shows {screen(text)}, not {expected}; it got {text!r}")
    # A loaded machine may stretch a 2 s phase, and so the estimate, well
    # past 10 s.
    for shown in [r"run 1 of 2, calibrating, 0:\d\d so far\r",
                  r"run 1 of 2, timed run, 0:\d\d so far\r",
                  r"run 2 of 2, calibrating, 0:\d\d so far; the series ends in about \d+ s,"
                  r" at \d\d:\d\d\r",
                  r"run 2 of 2, timed run, 0:\d\d so far; the series ends in about \d+ s,"]:
        check(re.search(shown, text), f"no {shown!r} in {text!r}")
    check("ends in about" not in text.split("run 2 of 2")[0],
          f"an end estimated during the first run: {text!r}")


def case_real_program(args):
    """The real program, its clock controlled, twice: the reports are the
    program's own, the rate and count read from them."""
    core, _ = a_core()
    env = {}
    if args.probe and not args.windows:
        name, ns = "report_200us_per_pass.txt", "200000"
        # LD_PRELOAD takes no path with a space, as the build's may have:
        # the probe is preloaded from the scratch folder.
        shutil.copy(args.probe, args.scratch)
        args.probe = os.path.join(args.scratch, os.path.basename(args.probe))
        probe_env = [f"TRIGBENCH_PROBE_NS_PER_PASS={ns}\n", "export TRIGBENCH_PROBE_NS_PER_PASS\n"]
        if args.emulator:
            program = startable(args, args.trigbench, "trigbench-under-emulator",
                                [*probe_env, f"QEMU_SET_ENV=LD_PRELOAD={args.probe}\n",
                                 "export QEMU_SET_ENV\n"])
            argv = []
            command_program = program
        else:
            # The real pair, side by side, as a download has them.
            for executable in (args.trigbench, args.series):
                shutil.copy(executable, args.scratch)
            # A sanitized build's runtime need not come first when the probe does.
            env = {"LD_PRELOAD": args.probe, "TRIGBENCH_PROBE_NS_PER_PASS": ns,
                   "ASAN_OPTIONS": "verify_asan_link_order=0"}
            args.series = os.path.join(args.scratch, os.path.basename(args.series))
            command_program = ""
            argv = []
        rate, count = "10000", "300000"
    else:
        name = "report_40us_per_pass.txt"
        env = {"TRIGBENCH_SCRIPTED_READINGS": SCRIPTED_READINGS}
        command_program = windows_path(args, args.scripted)
        argv = []
        rate, count = "50000", "1500000"
    result = series(args, [*argv, "--runs", "2", "--core", str(core), "--out", "real",
                           "--csv", "table.csv"], program=command_program, env=env)
    check(result.returncode == 0, f"status {result.returncode}: {result.stdout}{result.stderr}")
    with open(os.path.join(args.golden, name), "rb") as f:
        expected = f.read()
    if args.windows:
        expected = expected.replace(b"\n", b"\r\n")
    for run in (1, 2):
        check(read(args, "real", f"run-{run}.txt", mode="rb") == expected,
              f"run {run}'s report is not the program's")
    lines = result.stdout.splitlines()
    check(lines[1].startswith(f"run 1 of 2: {rate} oper/sec, {count} operations to perform"),
          f"{result.stdout}")
    check(lines[3] == f"minimum {rate}, median {rate}, maximum {rate} oper/sec", lines[3])
    facts = dict(line.split(": ", 1) for line in read(args, "real", "run-1.facts").splitlines())
    if command_program == "":
        check(facts["trigbench_version"] == args.version and
              facts["download_kind"] == args.download_kind and
              facts["c_library"].startswith("GNU C library "), f"facts {facts}")


def static_program(path):
    """Whether the ELF program at `path` is linked statically: it names no
    interpreter (PT_INTERP) to load it."""
    with open(path, "rb") as f:
        data = f.read()
    check(data[:4] == b"\x7fELF", f"{path} is not an ELF program")
    order = "<" if data[5] == 1 else ">"
    if data[4] == 2:
        (table,) = struct.unpack_from(order + "Q", data, 0x20)
        size, count = struct.unpack_from(order + "HH", data, 0x36)
    else:
        (table,) = struct.unpack_from(order + "I", data, 0x1C)
        size, count = struct.unpack_from(order + "HH", data, 0x2A)
    kinds = [struct.unpack_from(order + "I", data, table + i * size)[0] for i in range(count)]
    return 3 not in kinds


def cpuinfo_entry(core):
    """The lines of /proc/cpuinfo's entry for `core`."""
    with open("/proc/cpuinfo") as f:
        for block in f.read().split("\n\n"):
            entry = {}
            for line in block.splitlines():
                if ":" in line:
                    key, value = line.split(":", 1)
                    entry.setdefault(key.strip(), value.strip())
            if entry.get("processor") == str(core):
                return entry
    return {}


def os_release_name():
    for path in ("/etc/os-release", "/usr/lib/os-release"):
        if os.path.exists(path):
            with open(path) as f:
                for line in f:
                    if line.startswith("PRETTY_NAME="):
                        return shlex.split(line.split("=", 1)[1])[0]
    return "unknown"


def cgroup_cpu_max():
    """This process's tightest CPU limit: cgroup v1's quota and period where
    a v1 hierarchy has the cpu controller, else v2's cpu.max; "none" or
    "unknown"."""
    with open("/proc/self/cgroup") as f:
        lines = [line.rstrip("\n").split(":", 2) for line in f]
    with open("/proc/self/mountinfo") as f:
        mounts = [line.split() for line in f]
    v1 = [path for _, names, path in lines if "cpu" in names.split(",")]
    v2 = [path for number, names, path in lines if (number, names) == ("0", "")]
    for groups, kind, limit in ((v1, "cgroup", ("cpu.cfs_quota_us", "cpu.cfs_period_us")),
                                (v2, "cgroup2", ("cpu.max",))):
        found = [(m[3], m[4]) for m in mounts if m[m.index("-") + 1] == kind and
                 (kind == "cgroup2" or "cpu" in m[m.index("-") + 3].split(","))]
        if not groups or not found:
            continue
        top, point = found[0]
        below = groups[0][len(top.rstrip("/")):].strip("/").split("/")
        tightest, text = None, "none"
        for depth in range(len(below), -1, -1):
            folder = os.path.join(point, *below[:depth])
            words = []
            for name in limit:
                if os.path.exists(os.path.join(folder, name)):
                    with open(os.path.join(folder, name)) as f:
                        words += f.read().split()
            if len(words) == 2 and words[0] not in ("max", "-1"):
                cores = int(words[0]) / int(words[1])
                if tightest is None or cores < tightest:
                    tightest, text = cores, " ".join(words)
        return text
    return "unknown"


def case_facts(args):
    """Each fact against what this test reads for itself: the host, the
    system and its kernel from uname and os-release, the pinned core's
    processor from its own entry in /proc/cpuinfo, the C library from the
    program's own ELF header, the cgroup's CPU limit; each run's processor
    and wall time, and a run that slept named by the verdict; --name in the
    table and --summary's grouping; the note that a container needs it."""
    if args.windows:
        return "skipped: the facts are read from /proc, /sys and uname here"
    core, _ = a_core()
    # trigbench-series with the stand-in as the trigbench beside it, whose
    # C library, version and download kind it then gives.
    beside = os.path.join(args.scratch, "beside")
    os.mkdir(beside)
    series_copy = os.path.join(beside, "trigbench-series")
    shutil.copy(args.series, series_copy)
    if args.emulator:
        with open(os.path.join(beside, "trigbench"), "w") as f:
            f.write(f"#!/bin/sh\nexec {args.emulator} {shlex.quote(args.stand_in)}\n")
        os.chmod(os.path.join(beside, "trigbench"), 0o755)
    else:
        shutil.copy(args.stand_in, os.path.join(beside, "trigbench"))
    args.series = series_copy
    rest = FAST[len("report "):]
    started = time.monotonic()
    result = series(args, ["--runs", "3", "--core", str(core), "--out", "f", "--csv", "t.csv",
                           "--name", "bench box"],
                    [FAST, f"idle 1300 {rest}", f"busy 700 {rest}"], program="")
    series_seconds = time.monotonic() - started
    check(result.returncode == 0, f"status {result.returncode}: {result.stdout}{result.stderr}")
    check("note:" not in result.stderr, f"a note despite --name: {result.stderr}")
    facts = [dict(line.split(": ", 1) for line in read(args, "f", f"run-{run}.facts").splitlines())
             for run in (1, 2, 3)]
    records = csv_records(read(args, "t.csv", mode="rb").decode())
    check(records == [COLUMNS] + [list(f.values()) for f in facts],
          f"the table is not the facts files': {records}")
    uname = os.uname()
    static = static_program(args.series)
    if static:
        library = ", linked into the program (static)"
    else:
        library = ", the system's (shared)"
        if not args.emulator:
            import ctypes
            libc = ctypes.CDLL(None)
            libc.gnu_get_libc_version.restype = ctypes.c_char_p
            library = f"GNU C library {libc.gnu_get_libc_version().decode()}" + library
    for run, fact in enumerate(facts, 1):
        expected = {"machine": "bench box", "host": uname.nodename,
                    "os": os_release_name(),
                    "kernel": f"{uname.sysname} {uname.release} {uname.version}",
                    "trigbench_version": args.version, "download_kind": args.download_kind,
                    "program": os.path.join(beside, "trigbench"), "core": str(core),
                    "cpu_max": cgroup_cpu_max(), "run": str(run), "rate": "81409090",
                    "operations_to_perform": "895500000", "timed_seconds": "22",
                    "report": os.path.join("f", f"run-{run}.txt")}
        if not args.emulator:  # qemu-user gives the emulated processor
            expected["architecture"] = uname.machine
        wrong = {key: (fact[key], value) for key, value in expected.items() if fact[key] != value}
        check(not wrong, f"run {run}: facts (given, expected): {wrong}")
        check(fact["c_library"].startswith("GNU C library ") and
              fact["c_library"].endswith(library), f"c_library {fact['c_library']!r}, static: {static}")
        entry = cpuinfo_entry(core)
        if not args.emulator and entry:
            model = entry.get("model name") or entry.get("cpu model") or entry.get("cpu")
            part = entry.get("CPU part")
            check((model and fact["processor"].startswith(model)) or
                  (part and f"part {part}" in fact["processor"]),
                  f"processor {fact['processor']!r}, core {core}'s entry: {entry}")
        check(re.fullmatch(r"\d+\.\d\d \d+\.\d\d \d+\.\d\d", fact["load_before"]),
              f"load {fact['load_before']!r}")
    # Run 2 slept 1.3 s; run 3 took 0.7 s of processor time in its own code.
    # Each wall time is its own run's: together they fit in the series'
    # wall time as the test took it, which a load stretches alike (the
    # facts' hundredths rounded up add at most 0.015 s).
    user, system, wall = ([float(fact[key]) for fact in facts]
                          for key in ("user_seconds", "system_seconds", "wall_seconds"))
    check(wall[1] >= 1.3 and user[1] + system[1] < 0.5 * wall[1] and
          wall[2] >= 0.7 and user[2] >= 0.6 and system[2] < 0.5 * user[2] and
          wall[0] > 0 and sum(wall) <= series_seconds + 0.015,
          f"times: user {user}, system {system}, wall {wall}; the series {series_seconds:.3f} s")
    # The verdict names run 2, which slept, and the runs that its facts show
    # short of their core for a second or more: on a loaded machine runs 1
    # and 3 may be. A run within the facts' rounding of the limits may go
    # either way.
    named = re.search(r"^Runs? ([\d, and]+) had the processor for less than 90 % of",
                      result.stdout, re.M)
    check(named and 2 in {int(n) for n in re.findall(r"\d+", named.group(1))},
          f"no verdict on run 2: {result.stdout}")
    named = {int(n) for n in re.findall(r"\d+", named.group(1))}
    for run in (1, 3):
        used, took = user[run - 1] + system[run - 1], wall[run - 1]
        if took >= 1.01 and used + 0.02 < 0.9 * took:
            check(run in named, f"run {run} ({used:.2f} of {took:.2f} s) not named: {named}")
        elif took < 0.99 or used - 0.02 > 0.9 * took:
            check(run not in named, f"run {run} ({used:.2f} of {took:.2f} s) named: {named}")

    # The name groups the summary: the same machine under two host names (a
    # container's, say) is one row, another name another.
    table = read(args, "t.csv", mode="rb").decode()
    with open(os.path.join(args.scratch, "renamed.csv"), "w", newline="") as f:
        f.write(re.sub(r"\d{4}-\d\d-\d\dT", "2001-01-01T",
                       table.replace(uname.nodename, "container-id")))
    with open(os.path.join(args.scratch, "other.csv"), "w", newline="") as f:
        f.write(table.replace("bench box", "other box"))
    result = series(args, ["--summary", "t.csv", "renamed.csv", "other.csv"], program="")
    lines = summary_table(result.stdout)
    check(result.returncode == 0 and len(lines) == 3 and lines[1].split()[0] == "6" and
          lines[1].split("  ")[-1].startswith("bench box, ") and
          lines[2].split("  ")[-1].startswith("other box, "), f"summary: {result.stdout}")

    # In Kubernetes (as its variable says), no name: a note, and the host's.
    result = series(args, ["--runs", "1", "--core", str(core), "--out", "k"], [FAST], program="",
                    env={"KUBERNETES_SERVICE_HOST": "10.96.0.1"})
    check(result.returncode == 0 and re.search(r"note: this runs in a container.*--name",
                                                result.stderr),
          f"no note on --name in a container: {result.stderr}")
    fact = dict(line.split(": ", 1) for line in read(args, "k", "run-1.facts").splitlines())
    check(fact["machine"] == fact["host"] == uname.nodename, f"machine {fact['machine']!r}")


def in_bytes(process, given=None):
    """The ended `process`'s output as it wrote it, line ends kept."""
    out, errors = process.communicate(given, timeout=RUN_TIMEOUT_S)
    return subprocess.CompletedProcess(process.args, process.returncode,
                                       out.decode(), errors.decode())


def case_reading(args):
    """Tables through pipes and logs: --csv - writes the table alone to
    standard output, the series' own lines going to standard error, and
    --summary - reads it from standard input (once only)."""
    core, _ = a_core()
    result = in_bytes(series(args, ["--runs", "2", "--core", str(core), "--name", "box", "--out", "piped",
                                    "--csv", "-"], [FAST, "report 77034782 847382602"],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE))
    records = csv_records(result.stdout)
    check(result.returncode == 0 and records[0] == COLUMNS and len(records) == 3 and
          [r[COLUMNS.index("rate")] for r in records[1:]] == ["81409090", "77034782"],
          f"--csv -: status {result.returncode}: {result.stdout!r}{result.stderr}")
    errors = result.stderr.splitlines()
    check(errors[0].startswith("trigbench-series: 2 runs of") and
          errors[1].startswith("run 1 of 2: 81409090 oper/sec") and
          "minimum 77034782, median 79221936, maximum 81409090 oper/sec" in errors,
          f"--csv -: standard error {result.stderr!r}")
    check(files(args, "piped") == ["run-1.facts", "run-1.txt", "run-2.facts", "run-2.txt"],
          f"--csv -: reports {files(args, 'piped')}")
    table_text = result.stdout
    summary = series(args, ["--summary", "-"], program="", input=table_text)
    lines = summary.stdout.splitlines()
    check(summary.returncode == 0 and len(lines) == 2 and
          lines[1].split()[:4] == ["2", "77034782", "79221936", "81409090"],
          f"--summary -: {summary.stdout}{summary.stderr}")
    twice = series(args, ["--summary", "-", "-"], program="", input=table_text)
    check(twice.returncode == 1 and not twice.stdout and
          "standard input (-) can be read only once" in twice.stderr,
          f"--summary - -: {twice.returncode} {twice.stdout}{twice.stderr}")

    # A pod's log: the series' lines and the table mixed, as kubectl logs
    # gives them; the lines that are no run are skipped with a warning.
    log_text = result.stderr.split("\n", 1)[0] + "\n" + table_text.replace(
        "\r\n", "\r\n" + result.stderr.splitlines()[1] + "\n", 1)
    summary = series(args, ["--summary", "-"], program="", input=log_text)
    check(summary.returncode == 0 and summary.stdout.splitlines()[1].split()[0] == "2" and
          "-:1: no header before it names its columns; skipped" in summary.stderr and
          "-:3: 3 fields, not the 22 its header names; skipped" in summary.stderr,
          f"a pod's log: {summary.stdout}{summary.stderr}")
    check_table_defects(args, table_text)
    if not args.windows:
        check_reader_gone(args, core, table_text)


def check_reader_gone(args, core, table_text):
    """A pipe whose reader has gone is a failed write, with its message and
    status 1, not a SIGPIPE that ends the series or the summary without a
    word; the runs still start with SIGPIPE as the series did."""
    table(args, "gone.csv", text=table_text)
    for argv, message in (
            (["--runs", "1", "--core", str(core), "--out", "unread", "--csv", "-"],
             "cannot write the table to standard output: Broken pipe"),
            (["--runs", "1", "--core", str(core), "--out", "unread"],
             "cannot write to standard output: Broken pipe"),
            (["--summary", "gone.csv"], "cannot write to standard output: Broken pipe")):
        forget_runs(args)
        reader, writer = os.pipe()
        os.close(reader)
        try:
            process = series(args, argv, [FAST], program="" if "--summary" in argv else None,
                             stdout=writer, stderr=subprocess.PIPE)
        finally:
            os.close(writer)
        _, errors = process.communicate(timeout=RUN_TIMEOUT_S)
        check(process.returncode == 1 and f"trigbench-series: {message}\n".encode() in errors
              and not log(args) and not os.path.exists(os.path.join(args.scratch, "unread")),
              f"{argv} to a pipe without its reader: status {process.returncode}: {errors!r}, "
              f"runs {log(args)}")

    def ignoring_sigpipe():
        as_from_a_terminal()
        signal.signal(signal.SIGPIPE, signal.SIG_IGN)
    for start, ignored in ((as_from_a_terminal, "-"), (ignoring_sigpipe, str(int(signal.SIGPIPE)))):
        forget_runs(args)
        result = series(args, ["--runs", "1", "--core", str(core), "--out", "sigpipe" + ignored],
                        [FAST], preexec_fn=start)
        check(result.returncode == 0 and clean_start(args, log(args)[0], ignored),
              f"SIGPIPE {ignored} at the start: the run started with {log(args)}")


def check_table_defects(args, table_text):
    """Each way a table could be lost or miscounted: its summary's chart
    written over it; a table read twice; a torn record; a byte-order mark;
    a device or a folder given as a table."""
    table(args, "g.csv", text=table_text)
    os.link(os.path.join(args.scratch, "g.csv"), os.path.join(args.scratch, "linked.csv"))
    for chart in ("g.csv", "./g.csv", "linked.csv"):
        result = series(args, ["--summary", "g.csv", "--chart", chart], program="")
        check(result.returncode == 1 and not result.stdout and
              f"will not write {chart}: it is the table g.csv" in result.stderr and
              read(args, "g.csv") == table_text.replace("\r\n", "\n"),
              f"--chart {chart}: {result.returncode} {result.stdout}{result.stderr}")
    # Standard input is the table too (by its name, /dev/stdin, on POSIX).
    if not args.windows:
        with open(os.path.join(args.scratch, "g.csv"), "rb") as given:
            result = series(args, ["--summary", "-", "--chart", "g.csv"], program="",
                            stdin=given)
        check(result.returncode == 1 and not result.stdout and
              "will not write g.csv: it is the table -, which --summary reads" in
              result.stderr and read(args, "g.csv") == table_text.replace("\r\n", "\n"),
              f"--summary - --chart g.csv < g.csv: {result.returncode} {result.stdout}"
              f"{result.stderr}")
    # The same table twice: each run once, with a note.
    result = series(args, ["--summary", "g.csv", "linked.csv"], program="")
    check(result.returncode == 0 and result.stdout.splitlines()[1].split()[0] == "2" and
          "note: 2 runs read more than once" in result.stderr,
          f"--summary g.csv linked.csv: {result.stdout}{result.stderr}")
    # Torn by 60 bytes, appended to, summarised: the torn record skipped.
    table(args, "torn.csv", text=table_text[:-60])
    core, _ = a_core()
    result = series(args, ["--runs", "1", "--core", str(core), "--name", "box", "--out",
                           "after-torn", "--csv", "torn.csv"], ["report 70000000 770000000"])
    check(result.returncode == 0, f"appending to torn.csv: {result.stderr}")
    result = series(args, ["--summary", "torn.csv"], program="")
    check(result.returncode == 0 and result.stdout.splitlines()[1].split()[:2] ==
          ["2", "70000000"] and re.search(r"torn\.csv:3: \d+ fields, not the 22",
                                          result.stderr),
          f"--summary torn.csv: {result.stdout}{result.stderr}")
    # A table torn inside a quote, then another table, through a pipe: the
    # torn line alone skipped, the other table's runs all read.
    torn_in_quote = table_text.split("\r\n", 1)[0] + '\r\n2026-12-16T00:00:00Z,"box, to'
    result = series(args, ["--summary", "-"], program="", input=torn_in_quote + table_text)
    check(result.returncode == 0 and result.stdout.splitlines()[1].split()[0] == "2" and
          "-:2: a quote is never closed; skipped" in result.stderr,
          f"cat cut.csv g.csv | --summary -: {result.stdout}{result.stderr}")
    # A spreadsheet's byte-order mark.
    table(args, "bom.csv", text="\ufeff" + table_text)
    result = series(args, ["--summary", "bom.csv"], program="")
    check(result.returncode == 0 and not result.stderr and
          result.stdout.splitlines()[1].split()[0] == "2",
          f"--summary bom.csv: {result.stdout}{result.stderr}")
    # Two such tables concatenated: the second's header read as one.
    table(args, "bom2.csv", text=2 * ("\ufeff" + table_text))
    with open(os.path.join(args.scratch, "bom2.csv"), "rb") as given:
        result = series(args, ["--summary", "-"], program="", stdin=given)
    check(result.returncode == 0 and result.stdout.splitlines()[1].split()[0] == "2" and
          "skipped" not in result.stderr and "note: 2 runs read more than once" in
          result.stderr, f"cat bom.csv bom.csv | --summary -: {result.stdout}{result.stderr}")
    # No file or pipe: refused at once, never read.
    os.mkdir(os.path.join(args.scratch, "folder"))
    listening = None
    if not args.windows:
        import socket
        listening = socket.socket(socket.AF_UNIX)
        listening.bind(os.path.join(args.scratch, "socket"))
    for path, kind in (("folder", "a folder"), ("/dev/zero", "a device"),
                       ("socket", "a socket")):
        if path != "folder" and (args.windows or not os.path.exists(
                os.path.join(args.scratch, path))):
            continue
        result = series(args, ["--summary", "g.csv", path], program="")
        check(result.returncode == 1 and not result.stdout and
              f"cannot read {path}: it is {kind}, not a table's file or a pipe" in
              result.stderr, f"--summary {path}: {result.returncode} {result.stderr}")
    if listening:
        listening.close()
    if not args.windows:
        # Standard input refused as a named file is: a folder, or a device
        # that would never end.
        for path, kind in (("folder", "a folder"), ("/dev/zero", "a device")):
            given = os.open(os.path.join(args.scratch, path), os.O_RDONLY)
            try:
                result = series(args, ["--summary", "-"], program="", stdin=given)
            finally:
                os.close(given)
            check(result.returncode == 1 and not result.stdout and
                  f"cannot read -: it is {kind}, not a table's file or a pipe" in
                  result.stderr, f"--summary - < {path}: {result.returncode} {result.stderr}")
    if not args.windows and os.path.exists("/proc/self/mem"):
        # A read that fails is no end of the table: reading the series' own
        # memory from its start fails (nothing is mapped there), as does this
        # one's given as standard input.
        with open("/proc/self/mem", "rb") as memory:
            for argv, given in ((["/proc/self/mem"], None), (["-"], memory)):
                result = series(args, ["--summary", *argv], program="", stdin=given)
                check(result.returncode == 1 and not result.stdout and
                      result.stderr == f"trigbench-series: cannot read {argv[0]}: "
                      "Input/output error\n",
                      f"--summary {argv[0]}: {result.returncode} {result.stderr}")
    # A named pipe is read as a table.
    if not args.windows:
        os.mkfifo(os.path.join(args.scratch, "fifo"))
        process = series(args, ["--summary", "fifo"], program="", stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE)
        # Written once the series opens it, unless it ends first.
        while process.poll() is None:
            try:
                pipe = os.open(os.path.join(args.scratch, "fifo"),
                               os.O_WRONLY | os.O_NONBLOCK)
            except OSError:
                time.sleep(0.05)
                continue
            os.set_blocking(pipe, True)
            os.write(pipe, table_text.encode())
            os.close(pipe)
            break
        result = in_bytes(process)
        check(result.returncode == 0 and result.stdout.splitlines()[1].split()[0] == "2",
              f"--summary fifo: {result.returncode} {result.stdout}{result.stderr}")


CASES = {
    "reading": case_reading,
    "runs": case_runs,
    "failures": case_failures,
    "interrupt": case_interrupt,
    "non-ascii-paths": case_non_ascii_paths,
    "pinning": case_pinning,
    "process-one": case_process_one,
    "status-line": case_status_line,
    "real-program": case_real_program,
    "tables": case_tables,
    "paths": case_paths,
    "messages": case_messages,
    "facts": case_facts,
}


def main():
    parser = argparse.ArgumentParser()
    for option in ("--series", "--stand-in", "--trigbench", "--scripted", "--golden",
                   "--version", "--download-kind"):
        parser.add_argument(option, required=True)
    parser.add_argument("--probe")
    parser.add_argument("--emulator")
    parser.add_argument("--windows", action="store_true")
    parser.add_argument("--console-event")
    parser.add_argument("case", choices=sorted(CASES))
    args = parser.parse_args()
    try:
        with tempfile.TemporaryDirectory(prefix="trigbench-series.") as scratch:
            args.scratch = scratch
            skipped = CASES[args.case](args)
    except (Failure, subprocess.TimeoutExpired) as failure:
        print(f"FAILED {args.case}: {failure}")
        return 1
    if skipped:
        print(f"{args.case}: {skipped}")
        return SKIPPED
    print(f"{args.case}: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
