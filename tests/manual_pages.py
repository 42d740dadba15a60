#!/usr/bin/env python3
"""trigbench-series' manual page against its --help: the page's SYNOPSIS
names the options that --help's usage names, and its OPTIONS section gives
every option that --help lists or shows in its usage once, each in a
paragraph of its own (a .TP whose tag is that option), in --help's order.
A paragraph that runs into the next option's, as when a .TP is missing,
loses that option's tag and fails.

Usage: manual_pages.py --series EXE --page PAGE.1.in
"""
import argparse
import re
import subprocess
import sys

OPTION = re.compile(r"--[a-z][a-z-]*")


def help_options(help_text):
    """(the options of the usage lines, every option in --help's order):
    the usage is the text up to the first blank line; the list, the lines
    that start with two spaces and an option."""
    usage, _, rest = help_text.partition("\n\n")
    in_usage = OPTION.findall(usage)
    listed = [OPTION.match(line.strip()).group()
              for line in rest.splitlines() if re.match(r"  --[a-z]", line)]
    ordered = listed + [option for option in in_usage if option not in listed]
    return set(in_usage), ordered, listed


def page_sections(page):
    """The page's lines by section (.SH NAME), with roff's \\- read as -."""
    sections, name = {}, ""
    for line in page.replace("\\-", "-").splitlines():
        if line.startswith(".SH "):
            name = line[4:].strip().strip('"')
        sections.setdefault(name, []).append(line)
    return sections


def paragraph_tags(lines):
    """The tag line of each .TP paragraph among `lines`."""
    return [lines[i + 1] for i, line in enumerate(lines[:-1]) if line.strip() == ".TP"]


def problems(help_text, page):
    usage, ordered, listed = help_options(help_text)
    found = []
    twice = sorted({option for option in listed if listed.count(option) > 1})
    if twice:
        found.append(f"--help lists {twice} more than once")
    sections = page_sections(page)
    synopsis = set(OPTION.findall("\n".join(sections.get("SYNOPSIS", []))))
    if synopsis != usage:
        found.append(f"SYNOPSIS names {sorted(synopsis)}, --help's usage {sorted(usage)}")
    tags = []
    for tag in paragraph_tags(sections.get("OPTIONS", [])):
        options = OPTION.findall(tag)
        if len(options) != 1:
            found.append(f"an OPTIONS paragraph's tag names {options or 'no option'}: {tag!r}")
        tags += options
    if tags != ordered:
        found.append(f"the page's option paragraphs are {tags}; --help's options {ordered}")
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--series", required=True)
    parser.add_argument("--page", required=True)
    args = parser.parse_args()
    result = subprocess.run([args.series, "--help"], capture_output=True, text=True,
                            timeout=60)
    if result.returncode != 0 or not result.stdout:
        print(f"FAILED: {args.series} --help: status {result.returncode}: {result.stderr}")
        return 1
    with open(args.page, encoding="utf-8") as f:
        found = problems(result.stdout, f.read())
    for problem in found:
        print(f"FAILED: {args.page}: {problem}")
    if not found:
        print("the manual page's options are --help's, each its own paragraph")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
