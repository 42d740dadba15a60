#!/usr/bin/env python3
"""The machine-code check (loop_machine_code.py) on recorded objdump
listings of the measured loops (loop_machine_code/*.txt): each passes or
fails as the real program would, with every division helper the compiler's
runtime has."""
import os
import sys
import unittest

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
}
# The runtime's 64-bit division helpers, and 32-bit ARM's 32-bit ones,
# listed here apart from the check's own lists so that each is tested.
WIDE_HELPERS = ["__umoddi3", "__udivdi3", "__udivmoddi4", "__aeabi_uldivmod",
                "__moddi3", "__divdi3", "__divmoddi4", "__aeabi_ldivmod"]
DIVISION_HELPERS = ["__aeabi_uidivmod", "__aeabi_uidiv", "__udivsi3",
                    "__umodsi3"]


def listing(name):
    with open(os.path.join(HERE, "loop_machine_code", name + ".txt"),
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


if __name__ == "__main__":
    unittest.main()
