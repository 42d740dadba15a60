#!/usr/bin/env python3
"""trigbench-series --summary in its three forms, from tables made here.

json: --summary --json holds to doc/summary.schema.json (checked by a strict
validator of the keywords the schema uses, which refuses any other, and by
the jsonschema module too where it is installed); its records come first,
every one as read; and every number that the text and the Markdown print is
the JSON's.

markdown: hostile machine names stay text in --markdown.

documented: the comparison that README.md and doc/MEASUREMENTS.md print is
what --summary makes of doc/series now.

gate: --fail-below and --machine end --summary with status 3 exactly where
the intervals put the machine below the fraction; --baseline picks the
baseline; names that match no machine, or several, are refused.

Usage: summary_forms.py --series EXE --schema FILE json|markdown|gate
       summary_forms.py --series EXE --schema FILE --top DIR documented
"""
import argparse
import csv
import io
import json
import os
import re
import subprocess
import sys
import tempfile

COLUMNS = ("date_utc,machine,host,processor,architecture,os,kernel,c_library,"
           "trigbench_version,download_kind,program,core,load_before,run,rate,"
           "operations_to_perform,timed_seconds,report").split(",")
HOSTILE = "<img src=x onerror=alert(1)> | *b* `c` [x](y)\nnext line"
# name: (rates, timed seconds of each run)
MACHINES = {
    "fast": ([200000000, 201000000, 199000000, 200500000, 199500000], 60),
    "close": ([196000000, 204000000, 200000000], 60),
    "slow": ([150000000, 151000000, 149000000], 60),
    "single": ([120000000], 60),
    HOSTILE: ([100000000, 101000000], 30),
}


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def write_tables(folder):
    """One table per two machines, so that --summary joins files."""
    names = list(MACHINES)
    paths = []
    for start in range(0, len(names), 2):
        out = io.StringIO(newline="")
        writer = csv.writer(out, lineterminator="\r\n")
        writer.writerow(COLUMNS)
        for name in names[start:start + 2]:
            rates, seconds = MACHINES[name]
            for run, rate in enumerate(rates, 1):
                record = dict.fromkeys(COLUMNS, "x")
                record.update(date_utc=f"2026-12-16T0{run}:00:00Z", machine=name,
                              host="h", processor="cpu", architecture="x86_64",
                              c_library="libc", run=str(run), rate=str(rate),
                              timed_seconds=str(seconds))
                writer.writerow([record[c] for c in COLUMNS])
        path = os.path.join(folder, f"t{start // 2}.csv")
        with open(path, "w", newline="", encoding="utf-8") as f:
            f.write(out.getvalue())
        paths.append(path)
    return paths


def summary(args, *options, status=0):
    result = subprocess.run([args.series, "--summary", *args.tables, *options],
                            capture_output=True, timeout=60)
    check(result.returncode == status,
          f"--summary {' '.join(options)}: status {result.returncode}, not"
          f" {status}: {result.stderr.decode(errors='replace')}")
    return result.stdout.decode(), result.stderr.decode()


def row_of(name):
    return f"{name}, cpu, x86_64, libc"


# The keywords the validator knows; a schema that uses another is refused,
# so that no rule of it goes unchecked.
KEYWORDS = {"$schema", "title", "description", "type", "required",
            "additionalProperties", "properties", "items", "enum", "const",
            "minimum", "maximum", "exclusiveMinimum", "minItems", "$ref",
            "$defs"}
TYPES = {"object": dict, "array": list, "string": str, "boolean": bool,
         "null": type(None)}


def is_type(value, name):
    if name == "integer":
        return isinstance(value, int) and not isinstance(value, bool)
    if name == "number":
        return isinstance(value, (int, float)) and not isinstance(value, bool)
    return isinstance(value, TYPES[name])


def validate(value, schema, root, where="$"):
    unknown = set(schema) - KEYWORDS
    check(not unknown, f"the schema uses {unknown} at {where}, which this"
          " validator does not check")
    if "$ref" in schema:
        name = schema["$ref"].removeprefix("#/$defs/")
        return validate(value, root["$defs"][name], root, where)
    types = schema.get("type")
    if types is not None:
        types = types if isinstance(types, list) else [types]
        check(any(is_type(value, t) for t in types),
              f"{where}: {value!r} is not {types}")
    check("const" not in schema or value == schema["const"],
          f"{where}: {value!r} is not {schema.get('const')!r}")
    check("enum" not in schema or value in schema["enum"],
          f"{where}: {value!r} is not one of {schema.get('enum')}")
    if is_type(value, "number"):
        check(value >= schema.get("minimum", value) and
              value <= schema.get("maximum", value) and
              value > schema.get("exclusiveMinimum", value - 1),
              f"{where}: {value} out of range")
    if isinstance(value, dict):
        missing = set(schema.get("required", [])) - set(value)
        check(not missing, f"{where}: lacks {missing}")
        properties = schema.get("properties", {})
        for key, member in value.items():
            if key in properties:
                validate(member, properties[key], root, f"{where}.{key}")
            elif schema.get("additionalProperties") is False:
                raise Failure(f"{where}: {key!r} is not in the schema")
            elif isinstance(schema.get("additionalProperties"), dict):
                validate(member, schema["additionalProperties"], root,
                         f"{where}.{key}")
    if isinstance(value, list):
        check(len(value) >= schema.get("minItems", 0), f"{where}: too few")
        for i, item in enumerate(value):
            if "items" in schema:
                validate(item, schema["items"], root, f"{where}[{i}]")


def with_jsonschema(document, schema):
    """The jsonschema module's verdict too, where it is installed."""
    try:
        import jsonschema
    except ImportError:
        return False
    jsonschema.Draft202012Validator.check_schema(schema)
    jsonschema.Draft202012Validator(schema).validate(document)
    return True


def text_rows(text):
    """--summary's table: {machine: fields}, and its comparison lines."""
    lines = text.splitlines()
    table = lines[1:lines.index("")]
    rows = {}
    for line in table:
        fields = line.split(None, 6)
        rows[fields[6]] = fields[:6]
    compared = {}
    pattern = re.compile(r"^  (.*): (\S+) times the baseline's speed(?: \((\S+) to (\S+),"
                         r" (\S+) % confidence\))?")
    for line in lines[lines.index("") + 1:]:
        match = pattern.match(line)
        if match:
            compared[match.group(1)] = match.groups()[1:]
    return rows, compared


def case_json(args):
    with open(args.schema, encoding="utf-8") as f:
        schema = json.load(f)
    output, _ = summary(args, "--json")
    document = json.loads(output)
    validate(document, schema, schema)
    by_module = with_jsonschema(document, schema)
    check(output.index('"records"') < output.index('"machines"'),
          "the records do not come first")
    # Every record as read, each machine with its runs.
    records = document["records"]
    check(len(records) == sum(len(r) for r, _ in MACHINES.values()) and
          records[0]["fields"]["machine"] == "fast" and
          records[0]["file"] == args.tables[0] and
          [r["line"] for r in records[:3]] == [2, 3, 4] and
          records[-1]["fields"]["machine"] == HOSTILE,
          f"records: {records[:1]} ... {len(records)}")
    machines = {m["machine"]: m for m in document["machines"]}
    for name, (rates, seconds) in MACHINES.items():
        runs = machines[row_of(name)]["runs"]
        check([r["rate"] for r in runs] == rates and
              all(r["timed_seconds"] == seconds for r in runs),
              f"{name}: runs {runs}")
    check(document["baseline"] == {"machine": row_of("fast"),
                                   "chosen": "fastest"},
          f"baseline {document['baseline']}")
    standings = {name: machines[row_of(name)]["relative_speed"]["standing"]
                 for name in MACHINES}
    check(standings == {"fast": "baseline", "close": "cannot_tell",
                        "slow": "slower", "single": "no_interval",
                        HOSTILE: "slower"}, f"standings {standings}")
    # The text prints the JSON's numbers, as the JSON writes them (so that
    # 0.750 is not read as 0.75).
    as_written = json.loads(output, parse_float=str, parse_int=str)
    text, _ = summary(args)
    rows, compared = text_rows(text)
    for machine in as_written["machines"]:
        # The text shows a line break in a name as U+FFFD.
        name = machine["machine"].replace("\n", "\ufffd")
        stats, relative = machine["statistics"], machine["relative_speed"]
        expected = [stats["runs"], stats["minimum"], stats["median"],
                    stats["maximum"], stats["median_absolute_deviation"],
                    "baseline" if relative["standing"] == "baseline" else
                    relative["ratio"]]
        check(rows[name] == expected,
              f"{name!r}: text {rows[name]}, JSON {expected}")
        if relative["standing"] == "baseline":
            continue
        said = compared[name]
        check(list(said) == [relative["ratio"], relative["low"],
                             relative["high"], relative["confidence_percent"]],
              f"{name!r}: text {said}, JSON {relative}")
    # An error after the records began: status 1, the document cut short.
    result = subprocess.run([args.series, "--summary", "--json", args.tables[0],
                             args.tables[0] + ".missing"], capture_output=True,
                            timeout=60)
    check(result.returncode == 1 and b"cannot read" in result.stderr,
          f"a missing table: status {result.returncode}")
    try:
        json.loads(result.stdout)
        raise Failure("a document cut short parses as JSON")
    except json.JSONDecodeError:
        pass
    print(f"{len(records)} records and {len(machines)} machines, valid by"
          f" the schema{' and by jsonschema' if by_module else ''}; the"
          " text's numbers are the JSON's")
    return 0


def case_markdown(args):
    output, _ = summary(args, "--markdown")
    line = next(l for l in output.splitlines() if "img src" in l)
    cells = re.split(r"(?<!\\)\|", line)
    check(len(cells) == 11, f"the hostile name breaks the row into"
          f" {len(cells)} parts: {line}")
    name = cells[1].strip()
    check(name == r"&lt;img src=x onerror=alert(1)&gt; \| \*b\* \`c\`"
                  r" \[x\](y) next line, cpu, x86\_64, libc",
          f"the name as Markdown: {name}")
    check("<" not in output and "\n\n" not in output.strip(),
          f"markup or a broken table: {output}")
    print("hostile names stay text in Markdown")
    return 0


def case_gate(args):
    cases = [
        # machine, fraction, status, what the line says
        ("slow", "0.95", 3, "FAILED"),
        ("slow", "0.7", 0, "reaches 0.7 or above"),
        ("close", "0.99", 0, "reaches 0.99 or above"),
        # Its median below the fraction, its interval not.
        ("close", "1.01", 0, "reaches 1.01 or above"),
        ("single", "0.95", 0, "no interval (one run)"),
        ("fast", "0.95", 0, "it is the baseline"),
    ]
    for machine, fraction, status, says in cases:
        output, errors = summary(args, "--fail-below", fraction, "--machine",
                                 machine, status=status)
        check(says in output.splitlines()[-1] and
              ("regression gate failed" in errors) == (status == 3),
              f"{machine} below {fraction}: {output!r} {errors!r}")
    document = json.loads(summary(args, "--json", "--machine", "slow",
                                  "--fail-below", "0.95", status=3)[0])
    check(document["gate"]["failed"] is True and
          document["gate"]["fail_below"] == 0.95, f"gate {document['gate']}")
    # Another baseline: the fast machine is faster than it.
    document = json.loads(summary(args, "--json", "--baseline", "slow")[0])
    fast = next(m for m in document["machines"] if m["machine"] == row_of("fast"))
    check(document["baseline"]["chosen"] == "given" and
          fast["relative_speed"]["standing"] == "faster",
          f"--baseline slow: {fast['relative_speed']}")
    for options, message in [
            (["--baseline", "nothing"], 'no machine of the tables'),
            (["--machine", "nothing", "--fail-below", "0.9"],
             'no machine of the tables')]:
        _, errors = summary(args, *options, status=1)
        check(message in errors, f"{options}: {errors!r}")
    _, errors = summary(args, "--machine", "slow", status=2)
    check("give both" in errors, f"--machine alone: {errors!r}")
    print("the gate fails exactly where the intervals say so")
    return 0


def case_documented(args):
    tables = ["doc/series/shared.csv", "doc/series/static.csv"]
    result = subprocess.run([args.series, "--summary", *tables],
                            capture_output=True, timeout=60, cwd=args.top)
    check(result.returncode == 0, f"--summary of doc/series: {result.stderr!r}")
    made = result.stdout.decode()
    for document in ("README.md", "doc/MEASUREMENTS.md"):
        with open(os.path.join(args.top, document), encoding="utf-8") as f:
            text = f.read()
        command = " --summary " + " ".join(tables) + "\n"
        at = text.find(command)
        check(at >= 0, f"{document} shows no --summary of doc/series")
        start = at + len(command)
        shown = text[start:text.index("```", start)]
        check(shown == made, f"{document} shows\n{shown}\nwhere --summary"
              f" now prints\n{made}")
    print("README.md and doc/MEASUREMENTS.md show what --summary prints")
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--series", required=True)
    parser.add_argument("--schema", required=True)
    parser.add_argument("--top", help="the source's top folder")
    parser.add_argument("case", choices=["json", "markdown", "gate",
                                         "documented"])
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="summary-forms-") as folder:
        args.tables = write_tables(folder)
        try:
            return {"json": case_json, "markdown": case_markdown,
                    "gate": case_gate,
                    "documented": case_documented}[args.case](args)
        except (Failure, subprocess.TimeoutExpired) as failure:
            print(f"FAILED: {failure}")
            return 1


if __name__ == "__main__":
    sys.exit(main())
