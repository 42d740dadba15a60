#!/usr/bin/env python3
"""The machine-code check (loop_machine_code.py) on recorded objdump
listings of the measured loops (loop_machine_code/*.txt): each passes or
fails as the real program would, with every division helper the compiler's
runtime has."""
import contextlib
import io
import os
import sys
import tempfile
import unittest
from unittest import mock

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import loop_machine_code  # noqa: E402  (found through the line above)

# Listing -> whether the check passes it.
LISTINGS = {
    "x86-64": True,
    "x86-64-unoptimised": True,  # divides in pass_remainder, a call away
    "x86-64-object": True,  # a static program's: cos and sin in relocations
    "i686": True,
    "armhf": True,  # divides through __aeabi_uidivmod
    "x86-64-no-division": False,
    "i686-64-bit-remainder": False,  # divides, and calls __umoddi3
    "armhf-64-bit-remainder": False,  # divides, and calls __aeabi_uldivmod
    # A dynamic MIPS program names no call (the check then reads the
    # object file); its object's relocations name them.
    "mips64el": False,
    "mips64el-object": True,
}
# The runtime's 64-bit division helpers, and 32-bit ARM's 32-bit ones,
# listed here apart from the check's own lists so that each is tested.
WIDE_HELPERS = ["__umoddi3", "__udivdi3", "__udivmoddi4", "__aeabi_uldivmod",
                "__moddi3", "__divdi3", "__divmoddi4", "__aeabi_ldivmod"]
DIVISION_HELPERS = ["__aeabi_uidivmod", "__aeabi_uidiv", "__udivsi3",
                    "__umodsi3"]


LISTINGS_DIR = os.path.join(HERE, "loop_machine_code")


def listing(name):
    with open(os.path.join(LISTINGS_DIR, name + ".txt"),
              encoding="utf-8") as f:
        return f.read()


def passes(disassembly):
    return loop_machine_code.judge(loop_machine_code.functions(disassembly))[1]


class RecordedListings(unittest.TestCase):
    def test_each_listing(self):
        for name, expected in LISTINGS.items():
            with self.subTest(name):
                self.assertEqual(passes(listing(name)), expected)

    def test_every_64_bit_helper_fails(self):
        # The listings that call a 64-bit helper pass with the call renamed
        # to an unknown function, so only the helper's name fails them.
        for name, helper in [("i686-64-bit-remainder", "__umoddi3"),
                             ("armhf-64-bit-remainder", "__aeabi_uldivmod")]:
            text = listing(name)
            self.assertTrue(passes(text.replace(helper, "__unknown")), name)
            for other in WIDE_HELPERS:
                with self.subTest(name, helper=other):
                    self.assertFalse(passes(text.replace(helper, other)))

    def test_every_32_bit_helper_divides(self):
        # armhf divides only through its helper: renamed to an unknown
        # function, the loops divide nowhere.
        text = listing("armhf")
        self.assertFalse(passes(text.replace("__aeabi_uidivmod", "__unknown")))
        for other in DIVISION_HELPERS:
            with self.subTest(helper=other):
                self.assertTrue(passes(text.replace("__aeabi_uidivmod", other)))


class ProgramOrObject(unittest.TestCase):
    """The whole check, with a stand-in objdump that prints the recorded
    listing of whichever file it is given."""

    def check(self, program, *loops_object):
        with tempfile.TemporaryDirectory() as scratch:
            objdump = os.path.join(scratch, "objdump")
            with open(objdump, "w", encoding="utf-8") as f:
                f.write(f"#!{sys.executable}\n"
                        "import sys\n"
                        f"sys.stdout.write(open({LISTINGS_DIR!r} + '/' + "
                        "sys.argv[-1] + '.txt').read())\n")
            os.chmod(objdump, 0o755)
            argv = ["loop_machine_code.py", objdump, program, *loops_object]
            with mock.patch.object(sys, "argv", argv), \
                    contextlib.redirect_stdout(io.StringIO()):
                return loop_machine_code.main()

    def test_object_read_where_the_program_names_no_call(self):
        # Any build whose program hides the calls, not only a static one.
        self.assertEqual(self.check("mips64el", "mips64el-object"), 0)
        self.assertEqual(self.check("mips64el"), 1)
        # Where the program names them, it is judged, not the object.
        self.assertEqual(self.check("x86-64-no-division", "x86-64-object"),
                         1)


if __name__ == "__main__":
    unittest.main()
