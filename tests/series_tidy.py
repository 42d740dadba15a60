#!/usr/bin/env python3
"""A series tidies up after itself: whichever way it ends (a run that fails,
a report it cannot read, output it cannot write, an interrupt), the report
folder and the table made for it go again if they are still empty, and a
folder or a table it was given stays.

Usage: as series_end_to_end.py, whose options and helpers it shares, with
the case "tidy".
"""
import os
import signal
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing written beside the sources
import series_end_to_end as e2e  # noqa: E402
from series_end_to_end import FAST, check, series  # noqa: E402


def interrupted_in_run_1(args, argv):
    """The series, sent SIGTERM while its first run goes on."""
    process = series(args, argv, ["hang"], stdout=subprocess.DEVNULL,
                     stderr=subprocess.PIPE)
    try:
        e2e.wait_for(lambda: e2e.log(args), "run 1 started", process)
        process.send_signal(signal.SIGTERM)
        status = e2e.ended_within(process, 20, "SIGTERM")
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    return status, process.stderr.read().decode()


def to_full_output(args, argv):
    """The series, its standard output a full disk."""
    with open("/dev/full", "w") as full:
        process = series(args, argv, [FAST], stdout=full, stderr=subprocess.PIPE)
        _, errors = process.communicate(timeout=e2e.RUN_TIMEOUT_S)
    return process.returncode, errors.decode()


def case_tidy(args):
    core, _ = e2e.a_core()
    absent = e2e.windows_path(args, os.path.join(args.scratch, "absent"))
    # name, how the series ends, what it is given beforehand, its status,
    # and what is left of the folder and the table.
    rows = [
        ("a program that cannot start", ["--program", absent], None, False, 1,
         None, False),
        ("a failing run", [], ["exit 3"], False, 1, None, False),
        ("a report it cannot read", [], ["garbled"], False, 1,
         ["run-1.unreadable"], False),
        ("a folder and a table given, empty", ["--program", absent], None, True,
         1, [], True),
        ("a whole series", [], [FAST], False, 0, ["run-1.facts", "run-1.txt"],
         True),
    ]
    if not args.windows:
        rows += [
            ("output it cannot write", [], to_full_output, False, 1, None, False),
            ("an interrupt in run 1", [], interrupted_in_run_1, False,
             -signal.SIGTERM, None, False),
        ]
    for number, (name, extra, ending, given, status, folder_left,
                 table_left) in enumerate(rows):
        folder, table = f"out-{number}", f"table-{number}.csv"
        if given:
            os.mkdir(os.path.join(args.scratch, folder))
            open(os.path.join(args.scratch, table), "w").close()
        e2e.forget_runs(args)
        argv = ["--runs", "1", "--core", str(core), "--out", folder, "--csv",
                table, *extra]
        if callable(ending):
            ended, errors = ending(args, argv)
        else:
            result = series(args, argv, ending or [])
            ended, errors = result.returncode, result.stderr
        check(ended == status, f"{name}: status {ended}, not {status}: {errors!r}")
        left = (e2e.files(args, folder)
                if os.path.isdir(os.path.join(args.scratch, folder)) else None)
        check(left == folder_left, f"{name}: the folder holds {left}, not {folder_left}")
        check(os.path.exists(os.path.join(args.scratch, table)) == table_left,
              f"{name}: the table {'went' if table_left else 'was left behind'}")


if __name__ == "__main__":
    e2e.CASES["tidy"] = case_tidy
    sys.exit(e2e.main())
