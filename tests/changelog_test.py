#!/usr/bin/env python3
"""What the build reads from doc/changelog's newest entry
(cmake/changelog.cmake): the release's version, date and time from a
well-formed changelog, and a stop, with its reason, on each malformed one.

Usage: changelog_test.py CMAKE"""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CMAKE = "cmake"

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


if __name__ == "__main__":
    if len(sys.argv) > 1:
        CMAKE = sys.argv.pop(1)
    unittest.main()
