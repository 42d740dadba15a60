#!/usr/bin/env python3
"""Every file of the companion (src/series/) has its row in the map of
doc/DEVELOPING.md's "The companion": a file added without one fails here.

Usage: companion_map.py SOURCE_DIR

A row names files in its first column, in backticks: `series.*` stands for
series.h and series.cpp.
"""
import fnmatch
import pathlib
import re
import sys

SECTION = re.compile(r"^## The companion\n(.*?)^## ", re.MULTILINE | re.DOTALL)


def mapped_names(document):
    """The file names and patterns of the map's rows."""
    section = SECTION.search(document)
    if not section:
        return None
    names = []
    for row in re.findall(r"^\| *([^|\n]*?) *\|", section[1], re.MULTILINE):
        names += re.findall(r"`([\w.*]+)`", row)
    return names


def unmapped(files, names):
    return [name for name in files
            if not any(fnmatch.fnmatchcase(name, pattern) for pattern in names)]


def main():
    source = pathlib.Path(sys.argv[1])
    names = mapped_names((source / "doc" / "DEVELOPING.md").read_text(encoding="utf-8"))
    if not names:
        print('FAILED: doc/DEVELOPING.md has no map under "## The companion"')
        return 1
    files = sorted(path.name for path in (source / "src" / "series").iterdir())
    missing = unmapped(files, names)
    for name in missing:
        print(f"src/series/{name} has no row in doc/DEVELOPING.md's map of the companion")
    if missing:
        print("FAILED: the map of the companion names every file of src/series/")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
