#!/usr/bin/env python3
"""What the build reads from doc/changelog's newest entry
(cmake/changelog.cmake): the release's version, date and time from a
well-formed changelog, and a stop, with its reason, on each malformed one.
Given the source and a build of it, also the release date that the build
writes: the manual pages' dates are the newest entry's, read here on its
own, in that build and in a copy of the source whose entry is dated
another day than today, and the packages' fallback time stamp its time.

Usage: changelog_test.py CMAKE [SOURCE_DIR BUILD_DIR]"""
import email.utils
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CMAKE = "cmake"
SOURCE = BUILD = None

ENTRY = """trigbench ({version}) unstable; urgency=medium

  * A change.

 -- Jane Doe <jane@example.org>  {date}
"""
OLDER = ENTRY.format(version="1.0.0", date="Mon, 14 Dec 2026 12:00:00 +0000")


def read(text):
    """(status, what cmake printed) for a changelog holding text."""
    with tempfile.TemporaryDirectory() as scratch:
        path = os.path.join(scratch, "changelog")
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        run = subprocess.run(
            [CMAKE, f"-DCHANGELOG={path}", "-P",
             os.path.join(HERE, "changelog_entry.cmake")],
            capture_output=True, text=True, check=False)
        return run.returncode, run.stderr.strip()


class NewestEntry(unittest.TestCase):
    def test_read(self):
        # (newest entry's date, what the build reads), above an older one.
        cases = [
            ("Wed, 16 Dec 2026 12:00:00 +0000", "1.1.0 2026-12-16 1797422400"),
            # date -R's zero-padded day; an offset east of UTC, the day
            # before in UTC; a leap day.
            ("Fri, 01 Jan 2027 00:30:00 +0100", "1.1.0 2027-01-01 1798759800"),
            ("Tue, 29 Feb 2028 08:00:00 -0500", "1.1.0 2028-02-29 1835442000"),
        ]
        for date, expected in cases:
            with self.subTest(date):
                text = ENTRY.format(version="1.1.0", date=date) + "\n" + OLDER
                self.assertEqual(read(text), (0, expected))

    def test_refused(self):
        good = ENTRY.format(version="1.1.0",
                            date="Wed, 16 Dec 2026 12:00:00 +0000")
        cases = {
            "wrong weekday": good.replace("Wed,", "Thu,"),
            "unknown month": good.replace("Dec", "Dez"),
            "one space before the date": good.replace(">  Wed", "> Wed"),
            "no address": good.replace(" <jane@example.org>", ""),
            "no first line": good.split("\n", 1)[1],
            "version of two parts": good.replace("1.1.0", "1.1"),
            # The newest entry's trailer missing: the older entry's must
            # not stand in for it.
            "trailer missing": good.rsplit(" -- ", 1)[0] + "\n" + OLDER,
        }
        for name, text in cases.items():
            with self.subTest(name):
                status, said = read(text)
                self.assertNotEqual(status, 0, said)
                self.assertIn("changelog", said)


def newest_date(changelog):
    """The date and time of the newest entry's trailer, as Python reads it."""
    with open(changelog, encoding="utf-8") as f:
        trailer = re.search(r"^ -- .*?>  (.*)$", f.read(), re.M)
    return email.utils.parsedate_to_datetime(trailer[1])


def page_dates(build):
    """The date of each manual page the build configured."""
    dates = {}
    for page in ("trigbench.1", "trigbench-series.1"):
        with open(os.path.join(build, "doc", page), encoding="utf-8") as f:
            dates[page] = f.readline().split()[3]
    return dates


def source_files(folder, names):
    """What to copy of a source: no build folder (it has a CMakeCache.txt)
    or git's own."""
    if "CMakeCache.txt" in names:
        return names
    return [name for name in names if name == ".git" or
            os.path.exists(os.path.join(folder, name, "CMakeCache.txt"))]


@unittest.skipIf(SOURCE is None, "no source and build given")
class ReleaseDate(unittest.TestCase):
    def test_this_build(self):
        day = newest_date(os.path.join(SOURCE, "doc", "changelog")).strftime("%Y-%m-%d")
        for page, date in page_dates(BUILD).items():
            self.assertEqual(date, day, f"{page} is dated {date}, doc/changelog {day}")

    def test_another_day(self):
        # West of UTC, late: the next day there, and never today.
        date = "Wed, 05 Mar 2031 23:30:00 -0200"
        with tempfile.TemporaryDirectory() as scratch:
            copy = os.path.join(scratch, "source")
            shutil.copytree(SOURCE, copy, ignore=source_files, symlinks=True)
            changelog = os.path.join(copy, "doc", "changelog")
            with open(changelog, encoding="utf-8") as f:
                text = f.read()
            text = re.sub(r"^( -- .*?>  ).*$", lambda m: m[1] + date, text, count=1,
                          flags=re.M)
            with open(changelog, "w", encoding="utf-8") as f:
                f.write(text)
            build = os.path.join(scratch, "build")
            run = subprocess.run([CMAKE, "-S", copy, "-B", build, "-DBUILD_TESTING=OFF"],
                                 capture_output=True, text=True, check=False)
            self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
            entry = newest_date(changelog)
            self.assertEqual(set(page_dates(build).values()), {"2031-03-05"})
            self.assertEqual(entry.strftime("%Y-%m-%d"), "2031-03-05")
            with open(os.path.join(build, "cpack-settings.cmake"), encoding="utf-8") as f:
                fallback = re.search(r'set\(ENV\{SOURCE_DATE_EPOCH\} "([0-9]+)"\)', f.read())
            self.assertIsNotNone(fallback)
            self.assertEqual(int(fallback[1]), int(entry.timestamp()))


if __name__ == "__main__":
    if len(sys.argv) > 1:
        CMAKE = sys.argv.pop(1)
    if len(sys.argv) > 2:
        SOURCE, BUILD = sys.argv.pop(1), sys.argv.pop(1)
        ReleaseDate.__unittest_skip__ = False
    unittest.main()
