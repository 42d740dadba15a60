#!/usr/bin/env python3
"""Every place that names the release's Linux processors agrees with
cmake/processors.txt, which the scripts and the toolchain files read:
the toolchain files, CMakePresets.json, the README's downloads and its
`uname -m` hint, doc/DEVELOPING.md's platforms and doc/MEASUREMENTS.md's
release sizes. Each place that lacks a processor of the table, or names
one that the table lacks, is printed; the test then fails. Each row's
image platform, `uname -m` and qemu-user program must also be those of
its Debian triple, by a table of triples written here.

The checks are tested too: copies of those files, each broken in one
place, must each be refused, naming what is wrong.

Usage: processors_test.py SOURCE_DIR
"""
import json
import pathlib
import re
import shutil
import sys
import tempfile

COLUMNS = ["name", "triple", "emulator", "oci", "uname", "static-pie"]

# Debian's GNU triples: the OCI platform of an image for that processor (the
# Go names the image specification takes, with the ARM variant), what
# `uname -m` prints there, and qemu-user's program for it. From the OCI
# image-index specification's platforms, Debian's multiarch tuples and
# qemu-user's binaries; a triple not here must be added before its row.
TRIPLES = {
    "x86_64-linux-gnu": ("amd64", "x86_64", "qemu-x86_64"),
    "aarch64-linux-gnu": ("arm64", "aarch64", "qemu-aarch64"),
    "arm-linux-gnueabihf": ("arm/v7", "armv7l", "qemu-arm"),
    "arm-linux-gnueabi": ("arm/v5", "armv5tel", "qemu-arm"),
    "i686-linux-gnu": ("386", "i686", "qemu-i386"),
    "riscv64-linux-gnu": ("riscv64", "riscv64", "qemu-riscv64"),
    "s390x-linux-gnu": ("s390x", "s390x", "qemu-s390x"),
    "powerpc64le-linux-gnu": ("ppc64le", "ppc64le", "qemu-ppc64le"),
    "mips64el-linux-gnuabi64": ("mips64le", "mips64", "qemu-mips64el"),
    "loongarch64-linux-gnu": ("loong64", "loongarch64", "qemu-loongarch64"),
}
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
        known = TRIPLES.get(row["triple"])
        if known is None:
            problems.append(f"{path.name}, line {number}: the triple {row['triple']} is "
                            "not in tests/processors_test.py's TRIPLES: add its platform")
        else:
            for column, value in zip(("oci", "uname", "emulator"), known):
                if row[column] != value and not (column == "emulator" and row[column] == "-"):
                    problems.append(f"{path.name}, line {number}: {row['name']}'s {column} "
                                    f"is {row[column]}, but {row['triple']}'s is {value}")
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


def problems_in(source):
    """The table's rows and every problem of the places under `source`."""
    problems = []
    rows = read_table(source / "cmake" / "processors.txt", problems)
    check_toolchains(source, rows, problems)
    check_presets(source, rows, problems)
    check_documents(source, rows, problems)
    return rows, problems


def replaced(path, old, new):
    """Breaks a copy: `old` in the file at `path` becomes `new`."""
    def breaking(copy):
        text = (copy / path).read_text()
        if old not in text:
            raise SystemExit(f"the broken copy's {path} has no {old!r}: update the test")
        (copy / path).write_text(text.replace(old, new, 1))
    return breaking


def removed(path):
    return lambda copy: (copy / path).unlink()


def added(path, text):
    return lambda copy: (copy / path).write_text(text)


def without_preset(kind, name):
    def breaking(copy):
        presets = json.loads((copy / "CMakePresets.json").read_text())
        presets[kind] = [p for p in presets[kind]
                         if p.get("name", p.get("configurePreset")) != name]
        (copy / "CMakePresets.json").write_text(json.dumps(presets))
    return breaking


ROW = "armhf     arm-linux-gnueabihf    qemu-arm      arm/v7    armv7l   no"
# Each broken copy, and a part of the problem it must be refused with.
BROKEN = {
    "another platform": (replaced("cmake/processors.txt", ROW, ROW.replace("arm/v7", "arm/v6")),
                         "armhf's oci is arm/v6, but arm-linux-gnueabihf's is arm/v7"),
    "another architecture": (replaced("cmake/processors.txt", "arm64 ", "amd64 "),
                             "aarch64's oci is amd64, but aarch64-linux-gnu's is arm64"),
    "another uname": (replaced("cmake/processors.txt", ROW, ROW.replace("armv7l", "armv8l")),
                      "armhf's uname is armv8l"),
    "another emulator": (replaced("cmake/processors.txt", "qemu-s390x", "qemu-s390"),
                         "s390x's emulator is qemu-s390"),
    "an unknown triple": (replaced("cmake/processors.txt", "riscv64-linux-gnu ",
                                   "riscv32-linux-gnu "),
                          "the triple riscv32-linux-gnu is not in"),
    "not an OCI platform": (replaced("cmake/processors.txt", ROW, ROW.replace("arm/v7", "ARM7")),
                            "not an OCI platform: ARM7"),
    "a column missing": (replaced("cmake/processors.txt", ROW, ROW.rsplit(" ", 1)[0]),
                         "5 columns, not 6"),
    "static-pie neither": (replaced("cmake/processors.txt", ROW, ROW[:-2] + "maybe"),
                           "static-pie is yes or no"),
    "a name twice": (replaced("cmake/processors.txt", "\ni686 ", "\narmhf "),
                     "the name armhf is there twice"),
    "two native rows": (replaced("cmake/processors.txt", "qemu-ppc64le", "-"),
                        "not one row (this machine's processor) with the emulator -"),
    "no toolchain file": (removed("cmake/s390x-linux-gnu.cmake"),
                          "cmake/s390x-linux-gnu.cmake: missing"),
    "a toolchain file's triple": (replaced("cmake/s390x-linux-gnu.cmake",
                                           "set(cross_triple s390x-linux-gnu)",
                                           "set(cross_triple s390-linux-gnu)"),
                                  "does not set cross_triple s390x-linux-gnu"),
    "a stray toolchain file": (added("cmake/mips-linux-gnu.cmake", ""),
                               "mips-linux-gnu, which cmake/processors.txt lacks"),
    "no release preset": (without_preset("configurePresets", "release-riscv64"),
                          "no configure preset release-riscv64"),
    "no build preset": (without_preset("buildPresets", "riscv64-linux-gnu"),
                        "no build preset riscv64-linux-gnu"),
    "no test preset": (without_preset("testPresets", "riscv64-linux-gnu"),
                       "no test preset riscv64-linux-gnu"),
    "a preset's toolchain": (replaced("CMakePresets.json", "cmake/i686-linux-gnu.cmake\"",
                                      "cmake/i686-w64-mingw32.cmake\""),
                             "lacks: toolchainFile ${sourceDir}/cmake/i686-linux-gnu.cmake"),
    "no download": (replaced("README.md", "| `trigbench-", "| `trigbench-x-"),
                    "README.md's Downloads table: no x86_64"),
    "a stray download": (replaced("README.md", "-linux-ppc64le.tar.gz` |", "-linux-ppc64.tar.gz` |"),
                         "ppc64, which cmake/processors.txt lacks"),
    "no uname hint": (replaced("README.md", "(`armv7l` is armhf)", "(armv7l)"),
                      "README.md: no \"`armv7l` is armhf\""),
    "no size": (replaced("doc/MEASUREMENTS.md", "| `trigbench-VERSION-linux-s390x.tar.gz`", "|"),
                "doc/MEASUREMENTS.md's release sizes: no s390x"),
    "no platform": (replaced("doc/DEVELOPING.md", "(riscv64)", "(RISC-V)"),
                    "doc/DEVELOPING.md's Platforms table: no riscv64"),
}

# The files the checks read.
READ = ["cmake/processors.txt", "CMakePresets.json", "README.md", "doc/MEASUREMENTS.md",
        "doc/DEVELOPING.md"]


def refused_copies(source):
    """The broken copies that pass or are refused for another reason."""
    wrong = []
    for name, (breaking, expected) in BROKEN.items():
        with tempfile.TemporaryDirectory() as scratch:
            copy = pathlib.Path(scratch)
            (copy / "cmake").mkdir()
            (copy / "doc").mkdir()
            for path in READ + [str(p.relative_to(source))
                                for p in (source / "cmake").glob("*-linux-*.cmake")]:
                shutil.copy(source / path, copy / path)
            breaking(copy)
            _, problems = problems_in(copy)
        if not any(expected in problem for problem in problems):
            wrong.append(f"a copy with {name}: not refused for \"{expected}\" but for "
                         f"{problems or 'nothing'}")
    return wrong


def main():
    source = pathlib.Path(sys.argv[1])
    rows, problems = problems_in(source)
    for problem in problems:
        print(problem)
    if problems:
        print("doc/DEVELOPING.md, \"Adding a processor\", lists every place.")
        return 1
    print(f"{len(rows)} processors, each in every place: {' '.join(r['name'] for r in rows)}")
    wrong = refused_copies(source)
    for problem in wrong:
        print(problem)
    if wrong:
        return 1
    print(f"{len(BROKEN)} broken copies, each refused for what breaks it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
