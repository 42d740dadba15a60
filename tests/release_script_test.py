#!/usr/bin/env python3
"""What scripts/release says before it builds anything: the packages a
release needs (--packages), among them the cross compiler of every
processor of cmake/processors.txt but this machine's; and the maintainers
it refuses, each stopped with its message before anything is made, where
a well-formed one goes on (here to a missing OUTDIR's folder or a missing
tool, which stops it too).

Usage: release_script_test.py SOURCE_DIR
"""
import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

SOURCE = pathlib.Path(__file__).resolve().parent.parent
REFUSED = "--maintainer must be NAME <EMAIL>"


def release(*arguments, tmpdir=None):
    run = subprocess.run(["bash", str(SOURCE / "scripts" / "release"), *arguments],
                         capture_output=True, text=True, timeout=60, check=False,
                         env=dict(os.environ, TMPDIR=tmpdir or tempfile.gettempdir()))
    return run.returncode, run.stdout + run.stderr


class Release(unittest.TestCase):
    def test_packages(self):
        status, said = release("--packages")
        self.assertEqual(status, 0, said)
        packages = said.split()
        self.assertEqual(packages, sorted(set(packages)), "not sorted, or one twice")
        with open(SOURCE / "cmake" / "processors.txt") as f:
            rows = [line.split() for line in f if line.strip() and not line.startswith("#")]
        cross = [f"g++-{triple}" for _, triple, emulator, *_ in rows if emulator != "-"]
        for package in cross + ["g++", "g++-mingw-w64-x86-64", "umoci", "jq", "dpkg-dev",
                                "fakeroot", "file", "git", "cmake", "make"]:
            self.assertIn(package, packages)

    def test_maintainers(self):
        cases = [
            ("Jane Doe <jane@example.org>", True),
            ("Jean-Luc O'Brien Jr. <jl.obrien+deb@mail.example.co.uk>", True),
            ("Zoë Ångström <zoe@example.se>", True),
            ("李小龙 <li@example.cn>", True),
            ("", False),
            ("Jane Doe", False),
            ("<jane@example.org>", False),
            ("Jane Doe <jane@example.org> x", False),
            ("Jane Doe <jane@localhost>", False),
            ("Jane Doe <jane@-example.org>", False),
            ("Jane Doe <jäne@example.org>", False),
            ("Jane Doe jane@example.org", False),
            ("Jane Doe <jane@example.org>\nDepends: evil", False),
            ("Jane $(id) <jane@example.org>", False),
            ("Jane;Doe <jane@example.org>", False),
            ('"Jane Doe" <jane@example.org>', False),
            ("Jane, Doe <jane@example.org>", False),
            ("Jane  <jane@example.org>", False),
        ]
        with tempfile.TemporaryDirectory() as scratch:
            outdir = os.path.join(scratch, "missing", "out")
            for maintainer, taken in cases:
                with self.subTest(maintainer):
                    status, said = release("--maintainer", maintainer, outdir, tmpdir=scratch)
                    self.assertNotEqual(status, 0, said)
                    self.assertEqual(REFUSED not in said, taken, said)
                    self.assertEqual(os.listdir(scratch), [], "it made something")


if __name__ == "__main__":
    if len(sys.argv) > 1:
        SOURCE = pathlib.Path(sys.argv.pop(1)).resolve()
    unittest.main()
