#!/usr/bin/env python3
"""The measured loops in the built program's machine code (objdump -d).

Each function that calls both cos and sin is a measured loop. It must find
each pass's place in the buffer with an integer division, held in the
function itself or in a function of the program it calls (an unoptimised
build keeps the remainder a function of its own), and must not call the
compiler's 64-bit division helpers, which a 32-bit target calls on every
pass for a 64-bit remainder.

Some programs name no call to cos or sin: a static one calls them through
stubs that the C library fills in at start-up with the variant for the
processor, a MIPS one through its global offset table (jalr t9), and
objdump names neither after a function. Give the object file that holds
the loops as well: wherever the program names no call to cos or sin,
whatever its kind of build, the check reads that object's code and its
relocations instead, which the linker copies into the program unchanged.

Usage: loop_machine_code.py OBJDUMP PROGRAM [LOOPS_OBJECT]
Exits with 77 (skipped) where there is no objdump for the target.
"""
import re
import shutil
import subprocess
import sys

SKIPPED = 77

# Integer division instructions: x86 div, ARM and AArch64 udiv, RISC-V
# remu(w), IBM Z dlr, POWER divwu and modwu, each with its relatives.
DIVISION = re.compile(
    r"i?div[bwlq]?|[us]div|(div|rem)u?w?|d[ls]?g?f?r?|div[wd]u?|mod[su][wd]")
# 32-bit ARM without a division instruction calls these instead.
DIVISION_HELPERS = {"aeabi_uidivmod", "aeabi_uidiv", "udivsi3", "umodsi3"}
WIDE_DIVISION_HELPERS = {"umoddi3", "udivdi3", "udivmoddi4", "aeabi_uldivmod",
                         "moddi3", "divdi3", "divmoddi4", "aeabi_ldivmod"}


def plain(symbol):
    """A symbol as objdump shows it, without its offset, version, PLT stub
    prefix (POWER's "0000001a.plt_call.") and leading underscores."""
    symbol = re.sub(r"^[0-9a-f]+\.plt_call\.", "", symbol)
    return re.split(r"[@+-]", symbol)[0].lstrip("_")


def functions(disassembly):
    """Each function's name -> (the symbols it refers to, whether it holds
    an integer division)."""
    table, current = {}, None
    for line in disassembly.splitlines():
        label = re.match(r"[0-9a-f]+ <(.+)>:$", line)
        if label:
            current = table.setdefault(plain(label[1]), (set(), []))
        elif current and re.match(r"\s+[0-9a-f]+:\s", line):
            instruction = line.split(":", 1)[1].strip()
            if instruction.startswith("R_"):  # a relocation: its symbol
                current[0].add(plain(instruction.split()[-1]))
                continue
            current[0].update(plain(s) for s in re.findall(r"<([^>]+)>",
                                                           instruction))
            if DIVISION.fullmatch((instruction.split() or [""])[0]):
                current[1].append(instruction)
    return {name: (refs, bool(divisions))
            for name, (refs, divisions) in table.items()}


def disassemble(objdump, path, *options):
    """The functions of `objdump -d` of path (see functions)."""
    return functions(subprocess.run(
        [objdump, "-d", "--no-show-raw-insn", *options, path],
        capture_output=True, text=True, check=True).stdout)


def measured_loops(table):
    """The names of the functions that call both cos and sin."""
    return sorted(name for name, (refs, _) in table.items()
                  if {"cos", "sin"} <= refs)


def judge(table):
    """A line for each measured loop, and whether every one divides and
    calls no 64-bit division helper (False where there is none)."""
    lines, failed = [], False
    loops = measured_loops(table)
    for loop in loops:
        # The loop and the program's own functions it calls.
        parts = [loop] + [name for name in table[loop][0]
                          if "trigbench" in name and name in table]
        refs = set().union(*(table[part][0] for part in parts))
        divides = (any(table[part][1] for part in parts)
                   or refs & DIVISION_HELPERS)
        wide = refs & WIDE_DIVISION_HELPERS
        lines.append(f"{loop}: {'divides' if divides else 'NO DIVISION'}"
                     f"{', calls ' + ', '.join(sorted(wide)) if wide else ''}")
        failed |= not divides or bool(wide)
    return lines, bool(loops) and not failed


def main():
    objdump, program, *loops_object = sys.argv[1:]
    if not shutil.which(objdump):
        print("skipped: CMake found no objdump for the target"
              f" ({objdump!r})")
        return SKIPPED
    table = disassemble(objdump, program)
    if not measured_loops(table) and loops_object:
        print(f"{program} names no call to cos or sin (its calls go"
              f" through stubs or a table); reading {loops_object[0]}")
        program = loops_object[0]
        table = disassemble(objdump, program, "-r")
    if not measured_loops(table):
        print(f"FAILED: no function of {program} calls both cos and sin"
              f" (or {objdump} does not name the functions calls go to)")
        return 1
    lines, passed = judge(table)
    print("\n".join(lines))
    if not passed:
        print("FAILED: each pass must divide, in 32 bits")
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
