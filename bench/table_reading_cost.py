#!/usr/bin/env python3
"""What trigbench-series --summary costs on large tables: its peak resident
memory and its time per million records, for tables of distinct runs (and,
with --copies, of the same runs read several times).

Each table is generated in this version's columns: RECORDS distinct runs
of 10 machines, about 283 bytes a record, as series of 5 runs each; with
--copies K the same table is given K times, so K x RECORDS records are
read, of which RECORDS are distinct. Each program's summary is timed with
/usr/bin/time -v (GNU time), which gives the peak resident set size.

Linux only. Usage: table_reading_cost.py --series EXE [--series EXE ...]
    --records N [--records N ...] [--copies K] [--scratch DIR]
"""
import argparse
import os
import re
import subprocess
import tempfile

COLUMNS = ("date_utc,machine,host,processor,architecture,os,kernel,c_library,"
           "trigbench_version,download_kind,program,core,load_before,cpu_max,run,"
           "rate,operations_to_perform,timed_seconds,user_seconds,system_seconds,"
           "wall_seconds,report")
MACHINES = 10
RUNS = 5


def write_table(path, records):
    """RECORDS distinct runs: each machine's series of RUNS, a second apart."""
    with open(path, "w", newline="") as out:
        out.write(COLUMNS + "\r\n")
        lines = []
        for i in range(records):
            machine = i % MACHINES
            series, run = divmod(i // MACHINES, RUNS)
            day, second = divmod(series * RUNS + run, 86400)
            hours, rest = divmod(second, 3600)
            rate = 70000000 + (i * 7919) % 20000000
            lines.append(
                f"2026-{1 + day // 28 % 12:02}-{1 + day % 28:02}T{hours:02}:{rest // 60:02}:"
                f"{rest % 60:02}Z,box-{machine},box-{machine},Intel(R) Xeon(R) Processor,"
                "x86_64,Debian GNU/Linux 12 (bookworm),Linux 6.1.0-28-amd64,"
                "GNU C library 2.36,1.2.0,Linux x86-64 tarball,/usr/bin/trigbench,3,"
                f"0.12 0.30 0.25,none,{run + 1},{rate},895500000,22,21.981,0.012,"
                f"22.030,trigbench-series-{series}/run-{run + 1}.txt\r\n")
            if len(lines) == 100000:
                out.write("".join(lines))
                lines.clear()
        out.write("".join(lines))


def measured(program, tables):
    """The summary's peak RSS (KiB), wall and processor seconds, runs."""
    result = subprocess.run(["/usr/bin/time", "-v", program, "--summary", *tables],
                            capture_output=True, text=True, check=False)
    if result.returncode != 0:
        return None, result.stderr.strip().splitlines()[-1]
    fields = dict(re.findall(r"^\s*([^:\n]+(?::[^:\n]+)*?): (\S+)$", result.stderr, re.M))
    wall = 0.0
    for part in fields["Elapsed (wall clock) time (h:mm:ss or m:ss)"].split(":"):
        wall = wall * 60 + float(part)
    cpu = float(fields["User time (seconds)"]) + float(fields["System time (seconds)"])
    # The table's rows: the lines after its header, up to the blank line
    # before each machine against the baseline.
    rows = result.stdout.split("\n\n")[0].splitlines()[1:]
    runs = sum(int(line.split()[0]) for line in rows)
    return (int(fields["Maximum resident set size (kbytes)"]), wall, cpu, runs), None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--series", action="append", required=True)
    parser.add_argument("--records", action="append", type=int, required=True)
    parser.add_argument("--copies", type=int, default=1)
    parser.add_argument("--scratch")
    args = parser.parse_args()
    print("records read | distinct runs | table MB | program | peak RSS MiB |"
          " wall s | processor s | processor s per million records | runs counted")
    with tempfile.TemporaryDirectory(dir=args.scratch) as scratch:
        for records in args.records:
            path = os.path.join(scratch, f"table-{records}.csv")
            write_table(path, records)
            size = os.path.getsize(path) * args.copies / 1e6
            read = records * args.copies
            for program in args.series:
                figures, error = measured(program, [path] * args.copies)
                if error:
                    print(f"{read} | {records} | {size:.0f} | {program} | failed: {error}")
                    continue
                rss, wall, cpu, runs = figures
                print(f"{read} | {records} | {size:.0f} | {program} | {rss / 1024:.0f} |"
                      f" {wall:.1f} | {cpu:.1f} | {cpu / (read / 1e6):.2f} | {runs}",
                      flush=True)
            os.remove(path)


if __name__ == "__main__":
    main()
