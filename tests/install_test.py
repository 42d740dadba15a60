#!/usr/bin/env python3
"""Installs the build into a prefix of the tests' own and checks what lands
there.

Usage: install_test.py --cmake CMAKE --build DIR --prefix DIR --version V
                       --date YYYY-MM-DD --summary TEXT CASE

CMAKE is the build's own cmake, which installs it.

  install installs the build's trigbench component into the prefix, in
          place of whatever was there; cmake lists what it installed in
          install_manifest_trigbench.txt, not the user's
          install_manifest.txt
  remove  removes the prefix
  files   the executables trigbench and trigbench-series, their manual
          pages (trigbench's NAME line the package summary, each page's
          version and date the release's), the copyright file and the
          changelog (its entry the release's version and date); the pages
          render under groff -ww without a warning
  man     the pages render under man --warnings without a warning
  mandoc  the pages pass mandoc -Tlint without a message
Each of the last three skips (exit 77) where its tool (groff, man,
mandoc) is not installed."""
import argparse
import email.utils
import gzip
import os
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77  # CTest's SKIP_RETURN_CODE for these tests

# The programs installed, each with its manual page.
PROGRAMS = ("trigbench", "trigbench-series")


def install(cmake, build, prefix):
    shutil.rmtree(prefix, ignore_errors=True)
    subprocess.run([cmake, "--install", build, "--component", "trigbench",
                    "--prefix", prefix], check=True, stdout=subprocess.DEVNULL)


def installed(prefix, *names):
    """The first of `names` (relative to prefix) that exists, or None."""
    for name in names:
        path = os.path.join(prefix, name)
        if os.path.isfile(path):
            return path
    return None


def document_text(path):
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rt", encoding="utf-8") as f:
        return f.read()


def quiet(command, path, scratch):
    """Failures from rendering the page at `path` with `command`."""
    if path.endswith(".gz") and command[0] != "man":
        plain = os.path.join(scratch, os.path.basename(path)[:-len(".gz")])
        with open(plain, "w", encoding="utf-8") as f:
            f.write(document_text(path))
        path = plain
    result = subprocess.run(
        [*command, path], capture_output=True, text=True,
        env=dict(os.environ, MANWIDTH="80", MAN_DISABLE_SECCOMP="1"))
    if result.returncode != 0 or result.stderr or (
            command[0] == "mandoc" and result.stdout):
        return [f"{' '.join(command)}: status {result.returncode}\n"
                f"{result.stdout}{result.stderr}"]
    return []


def check_changelog(args, text):
    """The newest entry is the release: its version and its date."""
    lines = text.splitlines()
    failures = []
    if not lines[0].startswith(f"trigbench ({args.version}) "):
        failures.append(f"changelog entry {lines[0]!r} is not version"
                        f" {args.version}")
    trailer = next((line for line in lines if line.startswith(" -- ")), "")
    stamp = email.utils.parsedate_to_datetime(trailer.split("  ")[-1])
    if stamp.date().isoformat() != args.date:
        failures.append(f"changelog entry dated {stamp}, not {args.date}")
    return failures


def check_files(args, prefix, pages, scratch):
    failures = []
    for program in PROGRAMS:
        if not os.access(os.path.join(prefix, "bin", program), os.X_OK):
            failures.append(f"no executable at bin/{program}")
    doc = os.path.join("share", "doc", "trigbench")
    if not installed(prefix, os.path.join(doc, "copyright")):
        failures.append(f"no copyright file in {doc}")
    changelog = installed(prefix, os.path.join(doc, "changelog.gz"),
                          os.path.join(doc, "changelog"))
    if not changelog:
        failures.append(f"no changelog in {doc}")
    else:
        failures += check_changelog(args, document_text(changelog))
    for program, page in zip(PROGRAMS, pages):
        text = document_text(page)
        name_line = text.split(".SH NAME\n", 1)[-1].split("\n", 1)[0]
        if program == "trigbench" and name_line != f"trigbench \\- {args.summary}":
            failures.append(f"NAME line {name_line!r} is not the summary")
        if not name_line.startswith(f"{program} \\- "):
            failures.append(f"{program}: NAME line {name_line!r}")
        title = (f'.TH {program.upper()} 1 {args.date}'
                 f' "trigbench {args.version}"')
        if not text.startswith(title):
            failures.append(f"{program}: the page's title line is not {title!r}")
        failures += quiet(["groff", "-man", "-ww", "-z"], page, scratch)
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--date", required=True)
    parser.add_argument("--summary", required=True)
    parser.add_argument("case",
                        choices=["install", "remove", "files", "man", "mandoc"])
    args = parser.parse_args()
    prefix = args.prefix

    if args.case == "install":
        install(args.cmake, args.build, prefix)
        return 0
    if args.case == "remove":
        shutil.rmtree(prefix, ignore_errors=True)
        return 0

    tool = {"files": "groff", "man": "man", "mandoc": "mandoc"}[args.case]
    if not shutil.which(tool):
        print(f"{args.case}: skipped, {tool} is not installed")
        return SKIPPED
    with tempfile.TemporaryDirectory() as scratch:
        man1 = os.path.join("share", "man", "man1")
        pages = [installed(prefix, os.path.join(man1, f"{program}.1.gz"),
                           os.path.join(man1, f"{program}.1"))
                 for program in PROGRAMS]
        failures = [f"no manual page for {program} in {man1}"
                    for program, page in zip(PROGRAMS, pages) if not page]
        if not failures and args.case == "files":
            failures = check_files(args, prefix, pages, scratch)
        elif not failures:
            command = {"man": ["man", "--warnings", "-l"],
                       "mandoc": ["mandoc", "-Tlint"]}[args.case]
            for page in pages:
                failures += quiet(command, page, scratch)
    for failure in failures:
        print("FAILED:", failure)
    print(f"{args.case}: {'failed' if failures else 'passed'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
