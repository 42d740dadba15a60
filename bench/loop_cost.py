#!/usr/bin/env python3
"""trigbench: checks that each measured loop costs per pass what the
reference loop making the same calls costs, neither clearly more nor less.

  instructions  counts with callgrind the instructions per pass outside the
                C library (bench/loop_passes), deterministically
  time          times each program loop against its reference loop
                (bench/loop_overhead's paired benchmarks) and holds the
                median time ratio within a limit

Each judges its measurements with a function of the numbers alone
(judge_instructions, judge_time), which bench/loop_cost_test.py feeds with
the numbers recorded (--record FILE) from today's loops and from hostile
ones.

Exit status: 0 passed, 1 failed, 77 skipped (what the check needs is
missing, or the build is not one whose loops it can judge).
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77

# Instructions per pass outside the C library that each program loop
# executes today, in Release builds (-O3) for Linux with glibc 2.36, keyed
# by what decides the loops' machine code: the compiler, its major version
# and the processor. Counts are exact, so each is both limits: one more
# instruction per pass (a store, a fence's or a division's) fails, and so
# does one fewer, since the loops must never change what a pass does.
INSTRUCTION_COUNTS = {
    # (CMAKE_CXX_COMPILER_ID, major version, CMAKE_SYSTEM_PROCESSOR):
    #     {loop: instructions per pass}
    ("GNU", "12", "x86_64"): {"calibration": 21, "timed": 29},
    ("Clang", "14", "x86_64"): {"calibration": 23, "timed": 29},
}
# Everywhere, a program loop may execute no fewer instructions per pass than
# its reference loop, the plainest form of a pass. Where the table has no
# entry, it may execute at most this many more: the program's 64-bit
# counters and the check that the index fits in 32 bits take 4 to 7 with
# the compilers in the table.
RELATIVE_MARGIN = 8

# The paired benchmarks' median of program time / reference time - 1, in
# per cent, must lie within this. Today's code: within 2 % of 0 on an idle
# machine and under load (once +15 % under a load average of 10); a fence
# in each timed pass: +11 % to +45 %, a second division +10 %, a dropped
# sin -45 % (loop_cost/*.json, which bench/loop_cost_test.py judges).
TIME_LIMIT_PERCENT = 10

# Callgrind's names for the functions of the four loops.
LOOP_FUNCTIONS = {
    ("program", "calibration"): "trigbench::run_calibration_sweep",
    ("program", "timed"): "trigbench::run_timed_passes",
    ("reference", "calibration"): "reference_calibration_sweep",
    ("reference", "timed"): "reference_timed_passes",
}
LOOPS = ("calibration", "timed")
# The paired benchmarks of bench/loop_overhead that time each program loop
# against its reference loop.
PAIRED_BENCHMARKS = ("PairedCalibrationSweep", "PairedTimedPasses")


def skip(reason):
    print(f"SKIPPED: {reason}")
    sys.exit(SKIP)


def parse_callgrind(path):
    """Instructions per function name in a callgrind output file: those the
    function executes itself, plus all that its calls into the same object
    (the executable's own helpers) execute. Calls into other objects (the C
    and math libraries) are left out."""
    names = {"ob": {}, "fl": {}, "fn": {}}
    kinds = {"ob": "ob", "cob": "ob", "fl": "fl", "fi": "fl", "fe": "fl",
             "cfi": "fl", "cfl": "fl", "fn": "fn", "cfn": "fn"}
    costs = {}
    positions = 1
    ir = 0
    obj = function = None
    call_obj = None
    call_pending = False  # the next cost line is a call's inclusive cost
    with open(path, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            line = line.rstrip("\n")
            if line.startswith("positions:"):
                positions = len(line.split()) - 1
            elif line.startswith("events:"):
                ir = line.split()[1:].index("Ir")
            elif line[:1] in "0123456789+-*" and line:
                fields = line.split()
                index = positions + ir
                count = int(fields[index]) if index < len(fields) else 0
                if call_pending:
                    call_pending = False
                    if call_obj == obj:
                        costs[function] = costs.get(function, 0) + count
                    call_obj = None
                else:
                    costs[function] = costs.get(function, 0) + count
            elif "=" in line:
                key, value = line.split("=", 1)
                if key == "calls":
                    call_pending = True
                    if call_obj is None:
                        call_obj = obj
                    continue
                if key not in kinds:
                    continue
                match = re.match(r"\((\d+)\)(?: (.*))?$", value)
                table = names[kinds[key]]
                if match:
                    if match.group(2) is not None:
                        table[match.group(1)] = match.group(2)
                    value = table.get(match.group(1), value)
                if key == "ob":
                    obj = value
                elif key == "cob":
                    call_obj = value
                elif key == "fn":
                    function = value
    return costs


def loop_counts(costs, passes):
    """Instructions per pass of each loop, from the callgrind costs."""
    counts = {}
    for key, name in LOOP_FUNCTIONS.items():
        found = [cost for function, cost in costs.items()
                 if function is not None and function.split("(")[0] == name]
        if not found:
            print(f"FAILED: callgrind saw no function {name}; was it "
                  "inlined into its caller (link-time optimisation)?")
            sys.exit(1)
        counts[key] = sum(found) / passes
    return counts


def judge_instructions(counts, key):
    """The instruction counts' verdict: (lines to print, failures), empty
    failures where they pass. counts maps (program or reference, loop) to
    instructions per pass, as callgrind measured them; key is (compiler id,
    major version, processor)."""
    today = INSTRUCTION_COUNTS.get(key)
    where = " ".join(key)
    lines, failures = [], []
    for loop in LOOPS:
        program = counts[("program", loop)]
        reference = counts[("reference", loop)]
        lines.append(f"  {loop}: program {program:.2f} (today: "
                     f"{today[loop] if today else 'unknown'}), reference "
                     f"{reference:.2f}")
        # Whole instructions: the fraction is the loop's entry and exit,
        # spread over the passes.
        program, reference = round(program), round(reference)
        what = (f"the program's {loop} loop executes {program} "
                "instructions per pass")
        if program < reference:
            failures.append(f"{what}, fewer than the reference loop's "
                            f"{reference}: a pass has lost some of its work")
        if today and program != today[loop]:
            failures.append(
                f"{what}, {'more' if program > today[loop] else 'fewer'} "
                f"than today's {today[loop]} for {where}")
        if not today and program > reference + RELATIVE_MARGIN:
            failures.append(
                f"{what}, more than the reference loop's {reference} + "
                f"{RELATIVE_MARGIN} (no counts known for {where})")
    if not today:
        lines.append(f"  no counts known for {where}: only the reference "
                     f"loop bounds them, from below and at "
                     f"+{RELATIVE_MARGIN}")
    return lines, failures


def judge_time(results):
    """The paired benchmarks' verdict: (lines to print, failures). results
    maps each paired benchmark's name to its median ratio of processor
    times - 1, in per cent."""
    lines = ["Program loop against reference loop, median ratio of "
             f"processor times - 1 (limit +-{TIME_LIMIT_PERCENT} %):"]
    failures = []
    for name in PAIRED_BENCHMARKS:
        if name not in results:
            failures.append(f"loop_overhead reported no {name}/vs_reference")
            continue
        percent = results[name]
        lines.append(f"  {name}: {percent:+.1f} %")
        if abs(percent) > TIME_LIMIT_PERCENT:
            failures.append(
                f"{name}: the program's loop takes {percent:+.1f} % the "
                f"reference loop's time, beyond +-{TIME_LIMIT_PERCENT} %")
    return lines, failures


def compiler_key(compiler_id, compiler_version, processor):
    """INSTRUCTION_COUNTS's key for a build."""
    return (compiler_id, compiler_version.split(".")[0], processor)


def record(path, what):
    """Adds what was measured to the JSON file at path (the recorded
    numbers that bench/loop_cost_test.py judges)."""
    recorded = {}
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            recorded = json.load(f)
    recorded.update(what)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(recorded, f, indent=2, sort_keys=True)
        f.write("\n")


def check_instructions(args):
    valgrind = shutil.which(args.valgrind)
    if not valgrind:
        skip(f"{args.valgrind} not found; install valgrind (Debian: "
             "apt-get install valgrind) to count the loops' instructions")
    if args.build_type != "Release":
        skip(f"a {args.build_type or 'no-build-type'} build: the instruction "
             "counts are judged in Release builds only")
    with tempfile.TemporaryDirectory() as scratch:
        out = os.path.join(scratch, "callgrind.out")
        run = subprocess.run(
            [valgrind, "--tool=callgrind", f"--callgrind-out-file={out}",
             args.driver, str(args.passes)],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
            check=False)
        if run.returncode != 0:
            print(run.stdout)
            print(f"FAILED: callgrind ended with status {run.returncode}")
            return 1
        counts = loop_counts(parse_callgrind(out), args.passes)

    key = compiler_key(args.compiler_id, args.compiler_version,
                       args.processor)
    if args.record:
        record(args.record, {
            "compiler": {"id": args.compiler_id,
                         "version": args.compiler_version,
                         "processor": args.processor},
            "instructions": {f"{kind} {loop}": count
                             for (kind, loop), count in counts.items()}})
    print(f"Instructions per pass outside the C library ({' '.join(key)}, "
          f"{args.passes} passes of each loop):")
    lines, failures = judge_instructions(counts, key)
    print("\n".join(lines))
    for failure in failures:
        print(f"FAILED: {failure}")
    if failures:
        print("If a change to the loops or the build is meant to change "
              "these counts, measure anew and update INSTRUCTION_COUNTS in "
              "bench/loop_cost.py, and record the loops anew for its tests "
              "(--record bench/loop_cost/today-COMPILER.json; the hostile "
              "ones from builds of the loops changed as each file's \"loop\" "
              "says).")
    return 1 if failures else 0


def check_time(args):
    run = subprocess.run(
        [args.benchmark, f"--paired_min_time={args.min_time}",
         "--benchmark_filter=^Paired.*/vs_reference",
         "--benchmark_format=json"],
        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
        check=False)
    if run.returncode != 0:
        print(run.stdout, run.stderr)
        print(f"FAILED: loop_overhead ended with status {run.returncode}")
        return 1
    # Processor time, which a busy machine's waits for the core leave out.
    results = {b["name"].split("/")[0]: b["program_vs_baseline_cpu_%"]
               for b in json.loads(run.stdout)["benchmarks"]}
    if args.record:
        record(args.record, {"time": results})
    lines, failures = judge_time(results)
    print("\n".join(lines))
    for failure in failures:
        print(f"FAILED: {failure}")
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    commands = parser.add_subparsers(dest="check", required=True)
    instructions = commands.add_parser("instructions")
    instructions.add_argument("--valgrind", default="valgrind")
    instructions.add_argument("--driver", required=True)
    instructions.add_argument("--passes", type=int, default=200000)
    instructions.add_argument("--compiler-id", required=True)
    instructions.add_argument("--compiler-version", required=True)
    instructions.add_argument("--processor", required=True)
    instructions.add_argument("--build-type", default="")
    instructions.add_argument("--record", metavar="FILE",
                              help="add the counts to this JSON file")
    time = commands.add_parser("time")
    time.add_argument("--benchmark", required=True)
    time.add_argument("--min-time", type=float, default=0.5)
    time.add_argument("--record", metavar="FILE",
                      help="add the ratios to this JSON file")
    args = parser.parse_args()
    if args.check == "instructions":
        return check_instructions(args)
    return check_time(args)


if __name__ == "__main__":
    sys.exit(main())
