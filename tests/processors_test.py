#!/usr/bin/env python3
"""Every place that names the release's Linux processors agrees with
cmake/processors.txt, which the scripts and the toolchain files read:
the toolchain files, CMakePresets.json, the README's downloads and its
`uname -m` hint, doc/DEVELOPING.md's platforms and doc/MEASUREMENTS.md's
release sizes. Each place that lacks a processor of the table, or names
one that the table lacks, is printed; the test then fails.

Usage: processors_test.py SOURCE_DIR
"""
import json
import pathlib
import re
import sys

COLUMNS = ["name", "triple", "emulator", "oci", "uname", "static-pie"]
TARBALL = re.compile(r"`trigbench-(?:[0-9][0-9.]*|VERSION)-linux-([A-Za-z0-9_]+)\.tar\.gz`")


def read_table(path, problems):
    """The table's rows as dicts, in order; malformed rows are problems."""
    rows = []
    for number, line in enumerate(path.read_text().splitlines(), 1):
        if line.startswith("#") or not line.strip():
            continue
        fields = line.split()
        if len(fields) != len(COLUMNS):
            problems.append(f"{path.name}, line {number}: {len(fields)} columns, "
                            f"not {len(COLUMNS)} ({' '.join(COLUMNS)})")
            continue
        row = dict(zip(COLUMNS, fields))
        if row["static-pie"] not in ("yes", "no"):
            problems.append(f"{path.name}, line {number}: static-pie is yes or no")
        if not re.fullmatch(r"[a-z0-9]+(/v[0-9]+)?", row["oci"]):
            problems.append(f"{path.name}, line {number}: not an OCI platform: {row['oci']}")
        rows.append(row)
    for column in ("name", "triple"):
        values = [row[column] for row in rows]
        for value in sorted({v for v in values if values.count(v) > 1}):
            problems.append(f"{path.name}: the {column} {value} is there twice")
    if [row["emulator"] for row in rows].count("-") != 1:
        problems.append(f"{path.name}: not one row (this machine's processor) with "
                        "the emulator -")
    if not rows:
        problems.append(f"{path.name}: no processor")
    return rows


def section(path, heading):
    """The lines of the document's section under "## HEADING"."""
    text = path.read_text()
    match = re.search(rf"^## {re.escape(heading)}\n(.*?)(?=^## |\Z)", text, re.M | re.S)
    if not match:
        raise SystemExit(f"{path}: no section \"## {heading}\"")
    return match[1].splitlines()


def compare(place, listed, expected, problems, missing=True):
    """Names that a place lists against the table's: those it lacks (unless
    checked otherwise) and those the table lacks."""
    for name in sorted(set(expected) - set(listed) if missing else ()):
        problems.append(f"{place}: no {name}")
    for name in sorted(set(listed) - set(expected)):
        problems.append(f"{place}: {name}, which cmake/processors.txt lacks")


def check_toolchains(source, rows, problems):
    cross = {row["triple"] for row in rows if row["emulator"] != "-"}
    for triple in sorted(cross):
        path = source / "cmake" / f"{triple}.cmake"
        if not path.exists():
            problems.append(f"cmake/{triple}.cmake: missing (a copy of another processor's, "
                            "its triple changed)")
            continue
        text = path.read_text()
        if (f"set(cross_triple {triple})" not in text
                or "include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)" not in text):
            problems.append(f"cmake/{triple}.cmake: does not set cross_triple {triple} "
                            "and include linux-cross.cmake")
    files = {p.stem for p in (source / "cmake").glob("*-linux-*.cmake")}
    compare("cmake/*-linux-*.cmake", files, cross, problems, missing=False)


def check_presets(source, rows, problems):
    presets = json.loads((source / "CMakePresets.json").read_text())
    configure = {p["name"]: p for p in presets["configurePresets"]}
    built = {p["name"] for p in presets["buildPresets"]}
    tested = {p["configurePreset"] for p in presets["testPresets"]}
    toolchain = "${sourceDir}/cmake/%s.cmake"

    def has(name, inherits, toolchain_file, cache):
        preset = configure.get(name)
        if preset is None:
            return f"no configure preset {name}"
        wrong = []
        if preset.get("inherits") != inherits:
            wrong.append(f"inherits {inherits}")
        if preset.get("toolchainFile") != toolchain_file:
            wrong.append(f"toolchainFile {toolchain_file}" if toolchain_file
                         else "no toolchainFile")
        for key, value in cache.items():
            if preset.get("cacheVariables", {}).get(key) != value:
                wrong.append(f"{key} {value}")
        return f"the preset {name} lacks: {', '.join(wrong)}" if wrong else None

    for row in rows:
        native = row["emulator"] == "-"
        expected = [("release-" + row["name"], "release",
                     None if native else toolchain % row["triple"],
                     {"TRIGBENCH_STATIC": "ON", **({"CMAKE_CXX_COMPILER": "g++"}
                                                   if native else {})})]
        if not native:
            expected.append((row["triple"], "cross", toolchain % row["triple"], {}))
            if row["triple"] not in tested:
                problems.append(f"CMakePresets.json: no test preset {row['triple']}")
        for name, inherits, toolchain_file, cache in expected:
            problem = has(name, inherits, toolchain_file, cache)
            if problem:
                problems.append(f"CMakePresets.json: {problem}")
            if name not in built:
                problems.append(f"CMakePresets.json: no build preset {name}")
    # Presets for a Linux processor that the table does not have.
    releases = {n[len("release-"):] for n in configure if n.startswith("release-")}
    compare("CMakePresets.json's release-NAME presets", releases - {"deb", "win64"},
            [row["name"] for row in rows], problems, missing=False)
    linux = {n for n, p in configure.items()
             if re.fullmatch(re.escape("${sourceDir}/cmake/") + r".*-linux-.*\.cmake",
                             p.get("toolchainFile", "")) and n in built | tested
             and not n.startswith("release-")}
    compare("CMakePresets.json's cross presets", linux,
            [row["triple"] for row in rows if row["emulator"] != "-"], problems,
            missing=False)


def check_documents(source, rows, problems):
    names = [row["name"] for row in rows]
    readme = source / "README.md"
    downloads = [m[1] for line in section(readme, "Downloads") if line.startswith("| `")
                 for m in [TARBALL.match(line[2:])] if m]
    compare("README.md's Downloads table", downloads, names, problems)
    text = readme.read_text()
    for row in rows:
        if row["uname"] != row["name"] and f"`{row['uname']}` is {row['name']}" not in text:
            problems.append(f"README.md: no \"`{row['uname']}` is {row['name']}\", beside "
                            "the tarball that `uname -m` names")
    sizes = [m[1] for line in section(source / "doc" / "MEASUREMENTS.md", "The release")
             if line.startswith("| `") for m in [TARBALL.match(line[2:])] if m]
    compare("doc/MEASUREMENTS.md's release sizes", sizes, names, problems)
    # A row per emulated processor, naming it in brackets: "32-bit ARM Linux (armhf)".
    platforms = [m[1] for line in section(source / "doc" / "DEVELOPING.md", "Platforms")
                 if line.startswith("| ") and "qemu-user" in line
                 for m in [re.search(r"\(([A-Za-z0-9_]+)[,)]", line.split("|")[1])] if m]
    compare("doc/DEVELOPING.md's Platforms table", platforms,
            [row["name"] for row in rows if row["emulator"] != "-"], problems)


def main():
    source = pathlib.Path(sys.argv[1])
    problems = []
    rows = read_table(source / "cmake" / "processors.txt", problems)
    check_toolchains(source, rows, problems)
    check_presets(source, rows, problems)
    check_documents(source, rows, problems)
    for problem in problems:
        print(problem)
    if problems:
        print("doc/DEVELOPING.md, \"Adding a processor\", lists every place.")
        return 1
    print(f"{len(rows)} processors, each in every place: {' '.join(r['name'] for r in rows)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
