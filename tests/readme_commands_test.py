#!/usr/bin/env python3
"""CI's reader of the documents' commands (.ci/readme_commands.py) on
the small documents of readme_commands/, which follow every rule, and on
hostile versions of them, each breaking one rule once: each must be refused
by that rule, at its line, before CI runs anything."""
import os
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CI = os.path.join(os.path.dirname(HERE), ".ci")
sys.path.insert(0, CI)
import readme_commands  # noqa: E402  (found through the line above)

DOCUMENTS = ("README.md", "BUILDING.md", "DEVELOPING.md")


def documents(edit=None):
    """The fixture documents as (path, text), with edit = (document, old
    text, new text) applied once."""
    out = []
    for name in DOCUMENTS:
        with open(os.path.join(HERE, "readme_commands", name),
                  encoding="utf-8") as f:
            text = f.read()
        if edit and edit[0] == name:
            if text.count(edit[1]) != 1:
                raise ValueError(f"{edit[1]!r} is not in {name} once")
            text = text.replace(edit[1], edit[2])
        out.append((name, text))
    return out


CHECKSUMS = "<!-- ci: checksums -->\n"
IMAGE = ("<!-- ci: image -->\n```sh\npodman load -i example-oci.tar\n"
         "podman run --rm -v \"$PWD:/reports:Z\" -w /reports "
         "localhost/example:1.0 'it''s'\n```\n")
RELEASE_1 = "apt-get update && apt-get install $(scripts/release --packages)\n"
RELEASE_2 = 'scripts/release --maintainer "Your Name <you@example.org>" OUTDIR'
NOT_RUN = "<!-- ci: not-run: it is CI itself -->"

# (what the document does, rule, (document, old text, new text), line the
# refusal names).
HOSTILE = [
    # A one-line marker's block of two lines: CI would run one of them.
    ("two lines under a one-line marker", "line-count",
     ("README.md", "./build/example\n```\n\n<!-- ci: test-packages",
      "./build/example\nrm -rf build\n```\n\n<!-- ci: test-packages"), 13),
    ("a release block of three lines", "line-count",
     ("DEVELOPING.md", RELEASE_2, RELEASE_2 + "\nls OUTDIR"), 12),
    ("a release block of one line", "line-count",
     ("DEVELOPING.md", RELEASE_1, ""), 11),
    ("a marker in two documents", "repeated-marker",
     ("DEVELOPING.md", NOT_RUN, CHECKSUMS + "```sh\nls\n```\n\n" + NOT_RUN),
     3),
    ("a marker twice in one document", "repeated-marker",
     ("README.md", CHECKSUMS, CHECKSUMS + "```sh\nls\n```\n\n" + CHECKSUMS),
     51),
    ("a not-run marker without a reason", "not-run-reason",
     ("DEVELOPING.md", NOT_RUN, "<!-- ci: not-run: -->"), 3),
    ("a not-run marker without even its colon", "not-run-reason",
     ("DEVELOPING.md", NOT_RUN, "<!-- ci: not-run -->"), 3),
    ("a not-run marker whose reason is spaces", "not-run-reason",
     ("DEVELOPING.md", NOT_RUN, "<!-- ci: not-run:    -->"), 3),
    ("a marker missing", "missing-marker", ("README.md", IMAGE, ""), None),
    ("a block without a marker", "unmarked-block",
     ("BUILDING.md", "# Building\n", "# Building\n\n```sh\nmake\n```\n"), 3),
    ("a block of another language", "unmarked-block",
     ("DEVELOPING.md", "```text\nrelease: done", "```console\n$ done"), 16),
    ("an unknown marker", "unknown-marker",
     ("BUILDING.md", "<!-- ci: install -->", "<!-- ci: installs -->"), 8),
    ("a marker spaced otherwise", "unknown-marker",
     ("BUILDING.md", "<!-- ci: install -->", "<!--ci: install-->"), 8),
    ("text between a marker and its block", "no-block",
     ("BUILDING.md", "<!-- ci: install -->\n",
      "<!-- ci: install -->\nInstall:\n"), 9),
    ("a marker's block of another language", "no-block",
     ("README.md", "<!-- ci: windows-run -->\n```powershell",
      "<!-- ci: windows-run -->\n```sh"), 52),
    ("a marker at the document's end", "no-block",
     ("DEVELOPING.md", "```text\nrelease: done\n```\n",
      "```text\nrelease: done\n```\n\n<!-- ci: not-run: later -->\n"), 20),
    ("a block not closed", "unterminated",
     ("DEVELOPING.md", "```text\nrelease: done\n```\n",
      "<!-- ci: not-run: later -->\n```sh\nls\n"), 18),
    ("an output block not closed", "unterminated",
     ("DEVELOPING.md", "release: done\n```\n", "release: done\n"), 17),
    ("an empty block", "empty-block",
     ("BUILDING.md", "apt-get remove example\n", ""), 31),
    ("an empty line in a block", "empty-line",
     ("BUILDING.md", "(cd build && cpack", "\n(cd build && cpack"), 26),
    ("a fence inside a block", "empty-line",
     ("BUILDING.md", "(cd build && cpack", "```sh\n(cd build && cpack"), 26),
    ("a package line with an option", "line-form",
     ("README.md", "apt-get install cmake g++ make",
      "apt-get install -y cmake g++ make"), 7),
    ("a package line with a second command", "line-form",
     ("BUILDING.md", "apt-get install dpkg-dev file",
      "apt-get install dpkg-dev file; rm -rf /"), 20),
    ("a release's other package line", "line-form",
     ("DEVELOPING.md", "$(scripts/release --packages)", "cmake"), 10),
    ("a maintainer that expands", "line-form",
     ("DEVELOPING.md", "<you@example.org>", "<$USER@example.org>"), 11),
    ("the command before its packages", "opening",
     ("README.md", "<!-- ci: run-packages -->", "<!-- ci: run-command -->"),
     5),
    ("output before the opening", "opening",
     ("README.md", "The packages, then the command:\n",
      "```text\nhello\n```\n"), 3),
    ("an indented command before the opening", "opening",
     ("README.md", "The packages, then the command:\n",
      "    make install\n"), 3),
    ("a not-run block in the opening", "opening",
     ("README.md", "<!-- ci: test-packages -->",
      "<!-- ci: not-run: soon -->\n```sh\nls\n```\n\n"
      "<!-- ci: test-packages -->"), 15),
]


class Documents(unittest.TestCase):
    def test_each_rule_refuses_its_hostile_document(self):
        for what, rule, edit, line in HOSTILE:
            with self.subTest(what):
                with self.assertRaises(readme_commands.Refused) as caught:
                    readme_commands.read(documents(edit))
                self.assertEqual(
                    (caught.exception.rule, caught.exception.path,
                     caught.exception.number),
                    (rule, edit[0] if line else None, line),
                    str(caught.exception))

    def test_no_marker_may_come_twice(self):
        # Each marker's block copied to its document's end: CI would run
        # one of the two.
        for name in readme_commands.MARKERS:
            with self.subTest(name):
                given = documents()
                marker = f"<!-- ci: {name} -->\n"
                at = next(i for i, (_, text) in enumerate(given) if marker in text)
                path, text = given[at]
                start = text.index(marker)
                chunk = text[start:text.index("\n```\n", start + len(marker)) + 5]
                given[at] = (path, text + "\n" + chunk)
                with self.assertRaises(readme_commands.Refused) as caught:
                    readme_commands.read(given)
                self.assertEqual((caught.exception.rule, caught.exception.path),
                                 ("repeated-marker", path), str(caught.exception))

    def test_every_rule_is_tested(self):
        self.assertEqual({rule for _, rule, _, _ in HOSTILE},
                         set(readme_commands.RULES))

    def test_the_scripts_get_each_block_as_printed(self):
        # Through the program and bash's eval, as CI gets them.
        with tempfile.TemporaryDirectory() as scratch:
            paths = []
            for name, text in documents():
                paths.append(os.path.join(scratch, name))
                with open(paths[-1], "w", encoding="utf-8") as f:
                    f.write(text)
            script = ('eval "$("$1" "$2" "${@:3}")" && '
                      'printf "%s\\n" "$run_command" "${image_lines[@]}" '
                      '"${release_lines[1]}" "$windows_run"')
            run = subprocess.run(
                ["bash", "-c", script, "-", sys.executable,
                 os.path.join(CI, "readme_commands.py"), *paths],
                capture_output=True, text=True, check=True)
        self.assertEqual(run.stdout.splitlines(), [
            "cmake -S . -B build && cmake --build build && ./build/example",
            "podman load -i example-oci.tar",
            'podman run --rm -v "$PWD:/reports:Z" -w /reports '
            "localhost/example:1.0 'it''s'",
            RELEASE_2,
            ".\\example.exe",
        ])

    def test_the_sourced_script_declares_every_variable(self):
        # shellcheck sees the variables only through this declaration.
        with open(os.path.join(CI, "readme-commands"), encoding="utf-8") as f:
            declared = re.search(r"^declare ((?:.*\\\n)*.*)$", f.read(),
                                 re.MULTILINE)[1]
        self.assertEqual(set(declared.replace("\\", " ").split()),
                         {readme_commands.variable(name)
                          for name in readme_commands.MARKERS})


if __name__ == "__main__":
    unittest.main()
