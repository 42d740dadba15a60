#!/usr/bin/env python3
"""Installs the build into a scratch prefix and checks what lands there:
the executable and a manual page that renders without a single warning.
Usage: install_test.py BUILD_DIR"""
import os
import shutil
import subprocess
import sys
import tempfile


def main():
    build = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as prefix:
        subprocess.run(["cmake", "--install", build, "--prefix", prefix],
                       check=True, stdout=subprocess.DEVNULL)
        executable = os.path.join(prefix, "bin", "trigbench")
        page = os.path.join(prefix, "share", "man", "man1", "trigbench.1")
        if not os.access(executable, os.X_OK):
            failures.append(f"no executable at {executable}")
        if not os.path.isfile(page):
            failures.append(f"no manual page at {page}")
        else:
            renderers = [["groff", "-man", "-ww", "-z", page]]
            if shutil.which("man"):
                renderers.append(["man", "--warnings", "-l", page])
            for command in renderers:
                result = subprocess.run(
                    command, capture_output=True, text=True,
                    env=dict(os.environ, MANWIDTH="80", MAN_DISABLE_SECCOMP="1"))
                if result.returncode != 0 or result.stderr:
                    failures.append(f"{command[0]}: status {result.returncode}"
                                    f"\n{result.stderr}")
    for failure in failures:
        print("FAILED:", failure)
    print("install: " + ("failed" if failures else "passed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
