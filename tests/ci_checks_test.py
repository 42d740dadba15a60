#!/usr/bin/env python3
"""CI's checkers, judged like the program: each is given what CI must pass
and, for each way it could miss a fault, something it must fail. A
checker that always passes, or that stopped looking at one part, fails
here rather than in a CI run that never sees the fault.

The checkers: those of .ci/checks (the test log, the build's warnings and
its compilation database, a static program, an archive's owners, the
release folder), .ci/first-lines'
first_lines_match, and .ci/release-figures on a small release and small
documents made here.

Usage: ci_checks_test.py SOURCE_DIR
"""
import io
import json
import pathlib
import shutil
import subprocess
import sys
import tarfile
import tempfile
import unittest

SOURCE = pathlib.Path(__file__).resolve().parent.parent


def bash(script, *arguments, cwd=None, env=None):
    """(status, output) of `script`, run by bash in the source's top folder
    (or `cwd`) with `arguments`."""
    run = subprocess.run(["bash", "-c", "set -euo pipefail\n" + script, "-", *arguments],
                         cwd=cwd or SOURCE, env=env, capture_output=True, text=True,
                         timeout=60, check=False)
    return run.returncode, run.stdout + run.stderr


def checked(function, *arguments):
    return bash('. .ci/checks\n"$@"', function, *arguments)


class Scratch(unittest.TestCase):
    def setUp(self):
        self.scratch = pathlib.Path(tempfile.mkdtemp(prefix="trigbench-ci-checks."))
        self.addCleanup(shutil.rmtree, self.scratch)

    def file(self, name, text="", mode="w"):
        path = self.scratch / name
        path.parent.mkdir(parents=True, exist_ok=True)
        with open(path, mode) as f:
            f.write(text)
        return str(path)

    def judged(self, cases, judge):
        """Each case's (name, input, whether it passes) judged by `judge`."""
        for name, given, passes in cases:
            with self.subTest(name):
                status, said = judge(given)
                self.assertEqual(status == 0, passes, said)


PASSED = "100% tests passed, 0 tests failed out of 93\n\nTotal Test time (real) = 9 sec\n"


class Logs(Scratch):
    def test_tests_all_passed(self):
        self.judged([
            ("all passed", "Test #93: processors ... Passed\n\n" + PASSED, True),
            ("some failed", "97% tests passed, 3 tests failed out of 93\n\n"
             "The following tests FAILED:\n\t 12 - series.facts (Failed)\n", False),
            ("one skipped", PASSED.replace("\nTotal", "\nThe following tests did not run:\n"
                                           "\t 40 - chart.render (Skipped)\n\nTotal"), False),
            ("no tests", "No tests were found!!!\n", False),
            ("the line quoted, not said", "echo '100% tests passed'\n", False),
        ], lambda text: checked("tests_all_passed", self.file("log", text)))

    def test_no_compiler_warning(self):
        build = "[ 50%] Building CXX object CMakeFiles/x.dir/a.cpp.o\n[100%] Built target x\n"
        self.judged([
            ("silent", build, True),
            ("a warning", build + "src/a.cpp:3:7: warning: unused variable 'x' "
             "[-Wunused-variable]\n", False),
        ], lambda text: checked("no_compiler_warning", self.file("log", text)))


class Compilations(Scratch):
    def test_compiled_as_promised(self):
        def database(*entries):
            return self.file(f"{len(list(self.scratch.iterdir()))}.json", json.dumps(
                [{"directory": "/b", "file": f"/s/{name}", "command": f"/usr/bin/c++ {flags}"}
                 for name, flags in entries]))
        good = "-O2 -std=c++17 -fno-fast-math -o x.o -c"
        self.judged([
            ("as promised", database(("a.cpp", good), ("b.c", "-O2 -c")), True),
            ("another standard", database(("a.cpp", good), ("b.cpp", good.replace("17", "14"))),
             False),
            ("fast math allowed", database(("a.cpp", good.replace(" -fno-fast-math", ""))),
             False),
            ("fast math after", database(("a.cpp", good + " -ffast-math")), False),
            ("no C++ file", database(("b.c", "-O2 -c")), False),
        ], lambda path: checked("compiled_as_promised", path))


class Programs(Scratch):
    def program(self, name, *flags):
        """A small C program built with `flags`; None where the toolchain
        cannot."""
        source = self.file("main.c", "int main(void) { return 0; }\n")
        path = str(self.scratch / name)
        built = subprocess.run(["cc", *flags, "-o", path, source], capture_output=True)
        return path if built.returncode == 0 else None

    def test_static_program(self):
        dynamic = self.program("dynamic")
        static = self.program("static", "-static")
        static_pie = self.program("static-pie", "-static-pie", "-Wl,-z,relro,-z,now")
        lazy_pie = self.program("lazy-pie", "-static-pie", "-Wl,-z,relro,-z,lazy")
        no_relro = self.program("no-relro", "-static", "-Wl,-z,norelro")
        text = self.file("text", "#!/bin/sh\n")
        cases = [("a shell script", (text, "no"), False)]
        cases += [(f"{name}, static-pie {pie}", (path, pie), passes)
                  for name, path, pie, passes in [
                      ("dynamic", dynamic, "no", False), ("dynamic", dynamic, "yes", False),
                      ("static", static, "no", True), ("static", static, "yes", False),
                      ("static-pie", static_pie, "yes", True),
                      ("static-pie", static_pie, "no", False),
                      ("static-pie, lazy binding", lazy_pie, "yes", False),
                      ("static without RELRO", no_relro, "no", False)] if path]
        self.assertTrue(dynamic and static, "cc cannot build a dynamic and a static program")
        self.judged(cases, lambda given: checked("static_program", *given))

    def test_owned_by_root(self):
        def archive(name, uid, compression=""):
            path = self.scratch / name
            with tarfile.open(path, "w" + (":" + compression if compression else "")) as tar:
                for entry, content in (("folder/", None), ("folder/file", b"x")):
                    info = tarfile.TarInfo(entry.rstrip("/"))
                    info.uid = info.gid = 0
                    if entry == "folder/file":
                        info.uid = uid
                        info.size = len(content)
                    else:
                        info.type = tarfile.DIRTYPE
                    tar.addfile(info, None if content is None else io.BytesIO(content))
            return str(path)
        self.judged([
            ("root's", archive("root.tar", 0), True),
            ("root's, compressed", archive("root.tar.gz", 0, "gz"), True),
            ("one file a user's", archive("user.tar", 1000), False),
            ("one file a user's, compressed", archive("user.tar.gz", 1000, "gz"), False),
        ], lambda path: checked("owned_by_root", path))


class Release(Scratch):
    FILES = ["a.tar.gz", "b.deb"]

    def release(self, name, change=None):
        folder = self.scratch / name
        folder.mkdir()
        for file in self.FILES:
            (folder / file).write_text(file)
        sums = subprocess.run(["sha256sum", *self.FILES], cwd=folder, capture_output=True,
                              text=True, check=True).stdout
        (folder / "SHA256SUMS").write_text(sums)
        if change:
            change(folder)
        return str(folder)

    def test_release_holds(self):
        expected = ["SHA256SUMS", *self.FILES]
        cases = [
            ("as expected", lambda folder: None, True),
            ("a file more", lambda folder: (folder / "c.zip").write_text("c"), False),
            ("a file less", lambda folder: (folder / "b.deb").unlink(), False),
            ("a file changed", lambda folder: (folder / "b.deb").write_text("B"), False),
            ("SHA256SUMS unsorted", lambda folder: (folder / "SHA256SUMS").write_text(
                "".join(reversed((folder / "SHA256SUMS").read_text().splitlines(True)))),
             False),
            ("SHA256SUMS without a file", lambda folder: (folder / "SHA256SUMS").write_text(
                (folder / "SHA256SUMS").read_text().splitlines(True)[0]), False),
        ]
        self.judged([(name, (name, change), passes) for name, change, passes in cases],
                    lambda given: checked("release_holds", self.release(*given), *expected))


class FirstLines(Scratch):
    def first_lines(self, lines, *options):
        """first_lines_match's status and output on a command that prints
        `lines` and then, if it printed the line the check waits for, goes
        on as a run does; else ends."""
        text = self.file("lines", lines, mode="w")
        end = "\r\n" if "--crlf" in options else "\n"
        goes_on = "yes" if f"Minor testing ...{end}" in lines else ""
        return bash('ci_unshare=() ci_scratch=$1\n. .ci/first-lines\n'
                    'first_lines_match "${@:4}" sh -c \'cat "$1"; [ -z "$2" ] || exec sleep 600\''
                    ' - "$2" "$3"', str(self.scratch), text, goes_on, *options)

    def test_first_lines_match(self):
        with open(SOURCE / "tests" / "golden" / "report_200us_per_pass.txt") as f:
            golden = f.read().splitlines(True)
        first = "".join(golden[:6])
        crlf = first.replace("\n", "\r\n")
        self.judged([
            ("the report's first lines", (first, ()), True),
            ("after a build's output", ("[100%] Built target trigbench\n" + first, ()), True),
            ("CR LF under --crlf", (crlf, ("--crlf",)), True),
            ("CR LF", (crlf, ()), False),
            ("LF under --crlf", (first, ("--crlf",)), False),
            ("a line changed", (first.replace("Minor", "minor", 1) + first[-18:], ()), False),
            ("the first line missing", ("".join(golden[1:6]), ()), False),
            ("another line first", ("".join(["x\n"] + golden[1:6]), ()), False),
            ("no Minor testing line", ("".join(golden[:5]), ()), False),
        ], lambda given: self.first_lines(given[0], *given[1]))


class ReleaseFigures(Scratch):
    """.ci/release-figures in a small source (its script and .ci/lib, two
    documents) on a small release: the package, one tarball, SHA256SUMS."""
    DEPENDS = "libc6 (>= 2.34), libstdc++6 (>= 11)"

    def make(self, depends=DEPENDS, quoted=DEPENDS, library="2.36", carried="2.36",
             ranges=None):
        top, release = self.scratch / "source", self.scratch / "release"
        (top / ".ci").mkdir(parents=True)
        for script in ("lib", "release-figures"):
            shutil.copy(SOURCE / ".ci" / script, top / ".ci" / script)
        package = self.scratch / "package"
        (package / "DEBIAN").mkdir(parents=True)
        (package / "DEBIAN" / "control").write_text(
            "Package: trigbench\nVersion: 1.1.0\nArchitecture: amd64\n"
            f"Maintainer: A <a@example.org>\nDepends: {depends}\nDescription: x\n y\n")
        release.mkdir()
        subprocess.run(["dpkg-deb", "--root-owner-group", "-Zgzip", "--build", str(package),
                        str(release / "trigbench_1.1.0_amd64.deb")], check=True,
                       capture_output=True)
        name = "trigbench-1.1.0-linux-x86_64"
        readme = self.file(f"{name}/README.txt",
                           f"Its programs carry what they need from the GNU C library\n"
                           f"{carried} it was built with.\n")
        with tarfile.open(release / f"{name}.tar.gz", "w:gz") as tar:
            tar.add(readme, f"{name}/README.txt")
        (release / "SHA256SUMS").write_text("x" * 1500)
        sizes = {path.name.replace("1.1.0", "VERSION"): path.stat().st_size // 1024
                 for path in release.iterdir()}
        rows = "".join(f"| `{file}` | {kib} KiB | "
                       f"{(ranges or {}).get(file, f'{kib} to {kib + 1} KiB')} |\n"
                       for file, kib in sorted(sizes.items()) if kib is not None)
        (top / "doc").mkdir()
        (top / "doc" / "MEASUREMENTS.md").write_text(
            "# Measurements\n\n## The release\n\n| file | size | CI's range |\n"
            f"|---|---|---|\n{rows}\n## Memory\n\n| `x` | 1 KiB | 900 to 901 KiB |\n")
        (top / "doc" / "BUILDING.md").write_text(
            f"The package's dependencies: its `Depends` field\nreads `{quoted}`. The\n"
            f"tarballs' programs carry the GNU C library {library} of Debian 12 for the\n"
            "release.\n")
        return top, release

    def figures(self, top, release):
        scratch = tempfile.mkdtemp(dir=self.scratch)
        return bash('exec 3>&2\nCI_SCRATCH=$1 exec bash "$2/.ci/release-figures" "$3"',
                    scratch, str(top), str(release))

    def test_release_figures(self):
        cases = [
            ("as documented", {}, None, True),
            ("another Depends", {"quoted": "libc6 (>= 2.36), libstdc++6 (>= 11)"}, None,
             False),
            ("another C library", {"carried": "2.41"}, None, False),
            ("a size above its range", {"ranges": {"SHA256SUMS": "0 to 0 KiB"}}, None, False),
            ("a size below its range", {"ranges": {"SHA256SUMS": "5 to 9 KiB"}}, None, False),
            ("a range not in KiB", {"ranges": {"SHA256SUMS": "0 to 9 MiB"}}, None,
             False),
            ("a file without a row", {}, "extra.zip", False),
        ]
        for name, documents, extra, passes in cases:
            with self.subTest(name):
                shutil.rmtree(self.scratch)
                self.scratch.mkdir()
                top, release = self.make(**documents)
                if extra:
                    (release / extra).write_text("x")
                status, said = self.figures(top, release)
                self.assertEqual(status == 0, passes, said)
        # A row of the table without its file.
        shutil.rmtree(self.scratch)
        self.scratch.mkdir()
        top, release = self.make()
        (release / "SHA256SUMS").unlink()
        status, said = self.figures(top, release)
        self.assertNotEqual(status, 0, said)


if __name__ == "__main__":
    if len(sys.argv) > 1:
        SOURCE = pathlib.Path(sys.argv.pop(1)).resolve()
    unittest.main()
