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
           [--emulator CMD] [--windows] CASE
"""
import argparse
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
RUN_TIMEOUT_S = 200

# 895500000 passes at 81409090 oper/sec: a timed run of 22 s, whose whole
# seconds explain a spread of up to 9.5 %.
FAST = "report 81409090 895500000"
COLUMNS = ("date_utc,host,processor,architecture,os,kernel,c_library,"
           "trigbench_version,download_kind,program,core,load_before,run,rate,"
           "operations_to_perform,timed_seconds,report").split(",")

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


def series(args, argv, script=(), program=None, env=None, **popen):
    """Runs trigbench-series in the scratch folder with the stand-in (or
    `program`), the stand-in's runs scripted by `script`."""
    with open(os.path.join(args.scratch, "script"), "w") as f:
        f.write("".join(line + "\n" for line in script))
    environment = dict(os.environ, WINEDEBUG="-all",
                       TRIGBENCH_STAND_IN_SCRIPT=os.path.join(args.scratch, "script"),
                       TRIGBENCH_STAND_IN_LOG=os.path.join(args.scratch, "log"))
    environment.update(env or {})
    if program is None:
        program = startable(args, args.stand_in, "stand-in")
    command = [*shlex.split(args.emulator or ""), args.series,
               *(["--program", program] if program else []), *argv]
    if popen:
        return subprocess.Popen(command, cwd=args.scratch, env=environment, **popen)
    return subprocess.run(command, cwd=args.scratch, env=environment,
                          capture_output=True, text=True, timeout=RUN_TIMEOUT_S)


def log(args):
    path = os.path.join(args.scratch, "log")
    if not os.path.exists(path):
        return []
    with open(path) as f:
        return [dict(word.split("=") for word in line.split()) for line in f]


def files(args, folder):
    return sorted(os.listdir(os.path.join(args.scratch, folder)))


def read(args, *path, mode="r"):
    with open(os.path.join(args.scratch, *path), mode) as f:
        return f.read()


def csv_records(text):
    """The records of our own CSV (no field here holds a line break)."""
    import csv
    import io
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
        result = series(args, ["--runs", str(len(script)), "--core", str(core),
                               "--out", name, "--csv", "table.csv"], script)
        check(result.returncode == 0,
              f"{name}: status {result.returncode}: {result.stderr}")
        lines = result.stdout.splitlines()
        check(len(lines) == len(script) + 4, f"{name}: {result.stdout}")
        check(lines[0].endswith(f"pinned to core {core}; reports in {name}"),
              f"{name}: first line {lines[0]!r}")
        for i, line in enumerate(script, 1):
            rate, count = line.split()[1:]
            check(lines[i].startswith(f"run {i} of {len(script)}: {rate} oper/sec,"
                                      f" {count} operations to perform, timed run 22 s"),
                  f"{name}: {lines[i]!r}")
        check(lines[-3] == summary, f"{name}: {lines[-3]!r}")
        check(("agree within" in lines[-1]) == agree, f"{name}: {lines[-1]!r}")
        check([entry["cores"] for entry in log(args)] == [str(core)] * len(script),
              f"{name}: not every run pinned to core {core}: {log(args)}")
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
    result = series(args, ["--summary", "all.csv", "table.csv"], program="")
    lines = result.stdout.splitlines()
    check(result.returncode == 0 and len(lines) == 3, f"summary: {result.stdout}{result.stderr}")
    check(lines[1].split()[:4] == ["14", "70000000", "77034782", "81409090"] and
          lines[2].split()[:5] == ["7", "70000000", "77034782", "81409090", "other-host,"],
          f"summary: {result.stdout}")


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
    result = run(["--summary", table])
    check(result.returncode == 0 and result.stdout.decode().splitlines()[1].split()[:2] ==
          ["2", "81409090"], f"summary: {result.stdout!r}{result.stderr!r}")


def stopped_series(args, argv, script, message, status=1):
    """A series that stops: its status, its message, and no summary."""
    result = series(args, argv, script)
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

    stopped_series(args, ["--core", str(core), "--program",
                          windows_path(args, os.path.join(args.scratch, "absent")),
                          "--out", "absent"], [], r"run 1: .*absent: cannot start it")
    check(not os.path.exists(os.path.join(args.scratch, "absent")),
          "the empty report folder was left behind")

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
    """An interrupt in the middle of a run stops the run under way and the
    series, removes the partial report and keeps the complete ones."""
    core, _ = a_core()
    signals = [(signal.SIGINT, 130)]
    if not args.windows:
        signals.append((signal.SIGTERM, 143))
    for number, status in signals:
        folder = f"interrupted-{number}"
        if os.path.exists(os.path.join(args.scratch, "log")):
            os.remove(os.path.join(args.scratch, "log"))
        errors = open(os.path.join(args.scratch, "errors"), "w+")
        process = series(args, ["--runs", "3", "--core", str(core), "--out", folder],
                         [FAST, "hang", FAST], stdout=subprocess.DEVNULL, stderr=errors,
                         preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))
        try:
            partial = os.path.join(args.scratch, folder, "run-2.txt.partial")
            deadline = time.monotonic() + RUN_TIMEOUT_S
            while not (len(log(args)) == 2 and os.path.exists(partial)
                       and b"Testing" in read(args, partial, mode="rb")):
                check(process.poll() is None, f"ended early: {process.returncode}")
                check(time.monotonic() < deadline, "run 2 never got under way")
                time.sleep(0.05)
            process.send_signal(number)
            try:
                ended = process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                raise Failure("still running 20 s after the interrupt")
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
        errors.seek(0)
        message = errors.read()
        check(ended == status, f"{number}: status {ended}, expected {status}: {message}")
        check("interrupted" in message, f"message {message!r}")
        check(files(args, folder) == ["run-1.facts", "run-1.txt"], files(args, folder))
        if not args.windows:
            pid = int(log(args)[1]["pid"])
            time.sleep(0.2)
            try:
                os.kill(pid, 0)
                alive = b"zombie" not in subprocess.run(
                    ["ps", "-o", "stat=", "-p", str(pid)], capture_output=True).stdout
            except ProcessLookupError:
                alive = False
            check(not alive, f"the interrupted run (pid {pid}) is still running")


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


CASES = {
    "runs": case_runs,
    "failures": case_failures,
    "interrupt": case_interrupt,
    "non-ascii-paths": case_non_ascii_paths,
    "real-program": case_real_program,
}


def main():
    parser = argparse.ArgumentParser()
    for option in ("--series", "--stand-in", "--trigbench", "--scripted", "--golden",
                   "--version", "--download-kind"):
        parser.add_argument(option, required=True)
    parser.add_argument("--probe")
    parser.add_argument("--emulator")
    parser.add_argument("--windows", action="store_true")
    parser.add_argument("case", choices=sorted(CASES))
    args = parser.parse_args()
    try:
        with tempfile.TemporaryDirectory(prefix="trigbench-series.") as scratch:
            args.scratch = scratch
            CASES[args.case](args)
    except (Failure, subprocess.TimeoutExpired) as failure:
        print(f"FAILED {args.case}: {failure}")
        return 1
    print(f"{args.case}: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
