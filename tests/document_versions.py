#!/usr/bin/env python3
"""The documents name the release's files of the project's version, or of
none: a version bump that leaves the README's download commands, or a
page's file names, at the last release's fails here.

Usage: document_versions.py VERSION SOURCE_DIR

Checked: README.md and every file in doc/. A release's file (or folder, or
image) is trigbench followed by -, _ or : and a version. Outside
doc/MEASUREMENTS.md, which records figures of past releases by number,
every version X.Y.Z a page names must be the project's too ("here 1.1.0's
files").
"""
import pathlib
import re
import sys

RELEASE_FILE = re.compile(r"trigbench[-_:](\d+\.\d+\.\d+)")
ANY_VERSION = re.compile(r"(?<![\w.])(\d+\.\d+\.\d+)(?![\w]|\.\d)")
PAST_FIGURES = "doc/MEASUREMENTS.md"


def stale_names(version, name, text):
    """(line number, what) for each other version's name in a page."""
    found = []
    for number, line in enumerate(text.splitlines(), 1):
        files = list(RELEASE_FILE.finditer(line))
        found += [(number, m[0]) for m in files if m[1] != version]
        if name == PAST_FIGURES:
            continue
        in_files = {m.start(1) for m in files}
        found += [(number, m[0]) for m in ANY_VERSION.finditer(line)
                  if m[1] != version and m.start(1) not in in_files]
    return found


def pages(source):
    yield "README.md"
    for path in sorted((source / "doc").iterdir()):
        if path.is_file():
            yield f"doc/{path.name}"


def main():
    version, source = sys.argv[1], pathlib.Path(sys.argv[2])
    failed = False
    for name in pages(source):
        if name == "doc/changelog":  # every release's entry, by design
            continue
        text = (source / name).read_text(encoding="utf-8")
        for number, what in stale_names(version, name, text):
            print(f"{name}, line {number}: {what}, not version {version}")
            failed = True
    if failed:
        print(f"FAILED: the documents must name {version}'s files, or no "
              "version's")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
