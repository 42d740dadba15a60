#!/usr/bin/env python3
"""The loop-cost limits (loop_cost.py) on the recorded counts and time
ratios (loop_cost/*.json, made with loop_cost.py --record) of today's
loops, which must pass, and of hostile ones, which must fail, each by the
rule meant to catch it. Every limit is held by at least one of them: the
exact counts of the compiler table (found by the build's compiler, major
version and processor), the margin over the reference loop for compilers
the table lacks, the reference loop as the lower bound, and the time
limit."""
import glob
import json
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import loop_cost  # noqa: E402  (found through the line above)

# A compiler that the table lacks: only the reference loop bounds it.
UNKNOWN = {"id": "GNU", "version": "99.1.0", "processor": "x86_64"}

# Recorded loop -> how the instruction counts fail it with its own
# compiler, and with a compiler the table lacks (None: they pass it).
INSTRUCTIONS = {
    "today-gcc-12": (None, None),
    "today-clang-14": (None, None),
    # One instruction (mfence) over today's count, within the margin.
    "fence": ("more than today's", None),
    # Four stores: beyond the margin too.
    "extra-stores": ("more than today's", "more than the reference loop's"),
    # Two instructions over today's count, within the margin.
    "second-division": ("more than today's", None),
    # The calibration loop falls below its reference loop.
    "dropped-sin": ("fewer than today's", "fewer than the reference loop's"),
}
# Recorded loop -> whether the time limit fails it. Stores cost no time
# that the pairs see; the instruction count holds them.
TIME_FAILS = {
    "today-gcc-12": False,
    "today-clang-14": False,
    "fence": True,
    "extra-stores": False,
    "second-division": True,
    "dropped-sin": True,
}


def recorded(name):
    with open(os.path.join(HERE, "loop_cost", name + ".json"),
              encoding="utf-8") as f:
        return json.load(f)


def instruction_failures(numbers, compiler):
    counts = {tuple(key.split()): count
              for key, count in numbers["instructions"].items()}
    key = loop_cost.compiler_key(compiler["id"], compiler["version"],
                                 compiler["processor"])
    return loop_cost.judge_instructions(counts, key)[1]


class RecordedLoops(unittest.TestCase):
    def test_every_recording_is_judged(self):
        names = {os.path.basename(path)[:-len(".json")] for path in
                 glob.glob(os.path.join(HERE, "loop_cost", "*.json"))}
        self.assertEqual(names, set(INSTRUCTIONS))
        self.assertEqual(names, set(TIME_FAILS))

    def test_instructions(self):
        for name, verdicts in INSTRUCTIONS.items():
            numbers = recorded(name)
            for compiler, expected in zip((numbers["compiler"], UNKNOWN),
                                          verdicts):
                with self.subTest(name, compiler=compiler["version"]):
                    failures = instruction_failures(numbers, compiler)
                    if expected is None:
                        self.assertEqual(failures, [])
                    else:
                        self.assertTrue(
                            any(expected in f for f in failures), failures)

    def test_time(self):
        for name, fails in TIME_FAILS.items():
            with self.subTest(name):
                failures = loop_cost.judge_time(recorded(name)["time"])[1]
                self.assertEqual(bool(failures), fails, failures)

    def test_time_missing_benchmark_fails(self):
        results = dict(recorded("today-gcc-12")["time"])
        del results["PairedTimedPasses"]
        self.assertTrue(loop_cost.judge_time(results)[1])


if __name__ == "__main__":
    unittest.main()
