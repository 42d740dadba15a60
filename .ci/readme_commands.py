#!/usr/bin/env python3
"""The commands that README.md, doc/BUILDING.md and doc/DEVELOPING.md print,
read as CI runs them: each ```sh or ```powershell block stands right after
a marker line, which the rendered page does not show, naming what CI runs
(<!-- ci: NAME -->, each name of MARKERS once across the documents) or
saying why CI cannot run it (<!-- ci: not-run: REASON -->). Only ```text
blocks, for output, go without one. The README opens with the blocks of
README_OPENING, in that order, before any other code.

Usage: readme_commands.py FILE...
Prints shell assignments for the CI scripts to eval: a one-line block's
command in a variable of its marker's name (run-command: run_command), a
longer block's lines in an array (release: release_lines). On a document
that breaks a rule of RULES, prints "FILE, line N: why" on standard error
and exits with status 1.
"""
import re
import shlex
import sys
from typing import NamedTuple, Optional, Tuple


class Marker(NamedTuple):
    """A block CI runs: its fence's language, how many lines it holds
    (None: one or more) and the form of each line (a pattern for every
    line, or one per line)."""
    lines: Optional[int] = 1
    forms: Tuple[str, ...] = ()
    fence: str = "sh"


PACKAGES = r"apt-get update && apt-get install( [a-z0-9][a-z0-9.+-]+)+"
RELEASE_PACKAGES = re.escape(
    "apt-get update && apt-get install $(scripts/release --packages)")
RELEASE_COMMAND = r'scripts/release --maintainer "[^"$`\\]+" OUTDIR'
# kubectl logs' options, then the command that reads the logs.
KUBE_GATHER = r"kubectl logs( [^ |]+)+ \| trigbench-series --summary -( [^ |]+)*"

# Every marker CI knows.
MARKERS = {
    "run-packages": Marker(forms=(PACKAGES,)),
    "run-command": Marker(),
    "test-packages": Marker(forms=(PACKAGES,)),
    "test-command": Marker(),
    "package-packages": Marker(forms=(PACKAGES,)),
    "windows-packages": Marker(forms=(PACKAGES,)),
    "run-program": Marker(),
    "static-build": Marker(),
    "checksums": Marker(),
    "package-remove": Marker(),
    "windows-run": Marker(fence="powershell"),
    "package-recipe": Marker(lines=None),
    "install": Marker(lines=None),
    "uninstall": Marker(lines=None),
    "windows-recipe": Marker(lines=None),
    "tarball": Marker(lines=None),
    "release": Marker(lines=2, forms=(RELEASE_PACKAGES, RELEASE_COMMAND)),
    "image": Marker(lines=None),
    "kube-job": Marker(lines=None),
    "kube-daemonset": Marker(lines=None),
    "kube-gather": Marker(forms=(KUBE_GATHER,)),
}
NOT_RUN_FENCES = ("sh", "powershell")
# The README's first code blocks, in this order: each command after the
# packages it needs.
README_OPENING = ("run-packages", "run-command", "test-packages",
                  "test-command")

# Each way a document can fail, and what CI then says.
RULES = {
    "unmarked-block": "a code block without a CI marker (<!-- ci: not-run: "
                      "REASON --> if CI cannot run it), or not sh, "
                      "powershell or text: {text}",
    "unknown-marker": "unknown or malformed CI marker: {text}",
    "not-run-reason": "{text} gives no reason why CI does not run it",
    "repeated-marker": "{text} is there twice",
    "missing-marker": "no <!-- ci: {name} --> marker in {files}",
    "no-block": "no ```{fence} block right after {text}",
    "unterminated": "the block after {text} is not closed",
    "empty-block": "the block after {text} is empty",
    "empty-line": "an empty line or a fence in the block after {text}",
    "line-count": "{text} must mark {count}, not {lines}",
    "line-form": "line {position} of the block after {text} is not "
                 "{form!r}: {line}",
    "opening": "the README must open with the blocks of {opening}, in that "
               "order: {text}",
}


class Refused(Exception):
    """A rule broken at a line of a document (or, for a marker missing, in
    none)."""

    def __init__(self, rule, path, number, **details):
        self.rule, self.path, self.number = rule, path, number
        where = f"{path}, line {number}: " if path else ""
        super().__init__(where + RULES[rule].format(**details))


def lines_word(count):
    return "one line" if count == 1 else f"{count} lines"


def marker_name(path, number, line):
    """The name of a marker line (not-run for a not-run one)."""
    not_run = re.fullmatch(r"<!-- ci: not-run:(.*) -->", line)
    if not_run or re.fullmatch(r"<!-- ci: not-run:? ?-->", line):
        reason = not_run[1] if not_run else ""
        if not re.fullmatch(r" \S.*", reason):
            raise Refused("not-run-reason", path, number, text=line)
        return "not-run"
    named = re.fullmatch(r"<!-- ci: ([a-z-]+) -->", line)
    if not named or named[1] not in MARKERS:
        raise Refused("unknown-marker", path, number, text=line)
    return named[1]


def read(documents):
    """{marker name: its block's lines} of the documents, a list of (path,
    text); raises Refused on the first rule broken."""
    blocks, where = {}, {}
    for path, text in documents:
        opening = list(README_OPENING) if path.endswith("README.md") else []
        state, marker, name, block = None, "", "", []
        number = 0
        lines = text.split("\n")
        if lines[-1] == "":  # the end of the last line
            lines.pop()
        for number, line in enumerate(lines, 1):
            if state == "output":
                if line == "```":
                    state = None
                continue
            if state == "code":
                if line != "```":
                    if not line.strip() or line.startswith("```"):
                        raise Refused("empty-line", path, number, text=marker)
                    block.append(line)
                    continue
                close_block(path, number, marker, name, block)
                if name != "not-run":
                    blocks[name] = block
                state = None
                continue
            if state == "marker":
                fences = (NOT_RUN_FENCES if name == "not-run"
                          else (MARKERS[name].fence,))
                if line not in {"```" + fence for fence in fences}:
                    raise Refused("no-block", path, number, text=marker,
                                  fence=fences[0])
                state, block = "code", []
                continue
            if re.match(r"\s*<!--\s*ci\s*:", line):
                marker, name = line, marker_name(path, number, line)
                if name in where:
                    raise Refused("repeated-marker", path, number, text=line)
                if opening:
                    if name != opening[0]:
                        raise Refused("opening", path, number, text=line,
                                      opening=", ".join(README_OPENING))
                    opening.pop(0)
                if name != "not-run":
                    where[name] = (path, number)
                state = "marker"
                continue
            if opening and (line.startswith("```")
                            or re.match(r"( {4}|\t)\S", line)):
                raise Refused("opening", path, number, text=line,
                              opening=", ".join(README_OPENING))
            if line == "```text":
                state = "output"
            elif line.startswith("```"):
                raise Refused("unmarked-block", path, number, text=line)
        if state == "marker":
            raise Refused("no-block", path, number, text=marker,
                          fence=MARKERS.get(name, Marker()).fence)
        if state is not None:
            raise Refused("unterminated", path, number,
                          text=marker if state == "code" else "```text")
        if opening:
            raise Refused("opening", path, number, text="the end",
                          opening=", ".join(README_OPENING))
    for name in MARKERS:
        if name not in where:
            raise Refused("missing-marker", None, None, name=name,
                          files=", ".join(p for p, _ in documents))
    return blocks


def close_block(path, number, marker, name, block):
    """Checks a block that has just ended at line number."""
    if not block:
        raise Refused("empty-block", path, number, text=marker)
    if name == "not-run":
        return
    spec = MARKERS[name]
    if spec.lines is not None and len(block) != spec.lines:
        # At the first line too many, or at the block's end.
        at = number - len(block) + min(spec.lines, len(block))
        raise Refused("line-count", path, at, text=marker,
                      count=lines_word(spec.lines),
                      lines=lines_word(len(block)))
    for index, line in enumerate(block):
        if not spec.forms:
            break
        form = spec.forms[min(index, len(spec.forms) - 1)]
        if not re.fullmatch(form, line):
            raise Refused("line-form", path, number - len(block) + index,
                          text=marker, position=index + 1, line=line,
                          form=form)


def variable(name):
    """The shell variable of a marker's block."""
    base = name.replace("-", "_")
    return base if MARKERS[name].lines == 1 else base + "_lines"


def shell_assignments(blocks):
    out = []
    for name, block in blocks.items():
        if MARKERS[name].lines == 1:
            out.append(f"{variable(name)}={shlex.quote(block[0])}")
        else:
            quoted = " ".join(shlex.quote(line) for line in block)
            out.append(f"{variable(name)}=({quoted})")
    return "\n".join(out)


def main(paths):
    documents = []
    for path in paths:
        with open(path, encoding="utf-8") as f:
            documents.append((path, f.read()))
    try:
        blocks = read(documents)
    except Refused as refused:
        print(refused, file=sys.stderr)
        return 1
    print(shell_assignments(blocks))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
