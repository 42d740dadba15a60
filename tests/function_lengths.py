#!/usr/bin/env python3
"""No function of the companion (src/series/) over 60 lines, so that a
reader holds each at once; those it names below are still to be split and
may not grow.

Usage: function_lengths.py SOURCE_DIR

A function's length runs from the first line of its signature to its
closing brace. The sources are read as clang-format lays them out, which
CI holds them to: a brace that opens a body follows a space, one that
initialises (`a_{1}`, `Rows{}`) follows a name at once. Every function is
counted, at namespace scope or in a class, and so is a lambda at namespace
scope; lambdas and blocks inside a function count as its lines. The
counter is checked first on small sources whose lengths are known.
"""
import pathlib
import re
import sys

LIMIT = 60

# Functions over the limit, still to be split: the length each had when
# listed, which it may not exceed. An entry goes once its function is
# within the limit, and the check says so.
STILL_TOO_LONG = {}

TOKEN = re.compile(r'''
    (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<directive>^[ \t]*\#(?:\\\n|[^\n])*)
  | (?P<raw>R"(?P<delimiter>[^(\s]*)\(.*?\)(?P=delimiter)")
  | (?P<string>"(?:\\.|[^"\\\n])*"|'(?:\\.|[^'\\\n])*')
  | (?P<other>\w+|\S)
''', re.VERBOSE | re.DOTALL | re.MULTILINE)

ACCESS_WORDS = ("public", "private", "protected")
# The name before a function's parameters, or a lambda's variable.
NAME = re.compile(r"([~\w][\w:<>,~]*)\s*(?:=\s*\[[^\]]*\]\s*)?\(")
BODIES = ("function", "other")


def kind_of_block(header, follows_a_name):
    """What a brace at namespace or class scope opens, by the declaration
    before it."""
    if re.match(r"(inline\s+)?namespace\b|extern\s*\"", header):
        return "namespace"
    if follows_a_name:
        return "initialiser"
    if "(" in header:
        return "function"
    if re.match(r"(class|struct|union|enum)\b", header):
        return "class"
    return "other"


def function_lengths(text):
    """(name, first line, length) of each function in C++ source `text`."""
    def line_of(offset):
        return text.count("\n", 0, offset) + 1

    found, scopes = [], []  # scopes: (kind, name, first line) per open brace
    start = None  # where the declaration being read begins
    for match in TOKEN.finditer(text):
        kind, token, at = match.lastgroup, match[0], match.start()
        if kind in ("comment", "directive"):
            continue
        in_body = any(scope[0] in BODIES for scope in scopes)
        if token == "{" and in_body:
            scopes.append(("other", None, None))
        elif token == "{":
            begins = at if start is None else start
            header = " ".join(text[begins:at].split())
            block = kind_of_block(header, at > 0 and re.match(r"[\w>]", text[at - 1]))
            name = NAME.search(header)
            scopes.append((block, name[1] if name else "?", line_of(begins)))
            if block != "initialiser":
                start = None
        elif token == "}" and scopes:
            block, name, first = scopes.pop()
            if block == "function":
                found.append((name, first, line_of(at) - first + 1))
            if block != "initialiser" and not any(s[0] in BODIES for s in scopes):
                start = None
        elif in_body:
            continue
        elif token == ";":
            start = None
        elif token == ":" and start is not None and \
                text[start:at].strip() in ACCESS_WORDS:
            start = None
        elif start is None:
            start = at
    return found


def function_of(lines):
    """A function of `lines` lines, with braces in a string, a character,
    a comment and a raw string, and a lambda and blocks inside it, in two
    namespaces: its signature is on lines 5 and 6."""
    return ("namespace a {\nnamespace {\n\n// f's braces: { {\nint f(int x,\n"
            "      int y) {\n"
            '  const char* s = "{";\n  const char c = \'{\';\n'
            '  const char* r = R"x("})x";\n  auto g = [] { return 1; };\n'
            "  if (x) {\n    return y;\n  }\n" + "  x++;\n" * (lines - 11) +
            "  return g();\n}\n\n}  // namespace\n}  // namespace a\n")


# A class's members, one with an initialiser in its constructor's list; a
# table initialised at namespace scope; a lambda at namespace scope; a
# template.
MEMBERS = ("#include <x>\nclass A : public B {\n public:\n  A() : b_{1}, c_(2) {\n"
           "    go();\n  }\n  int b() const { return b_; }\n\n private:\n"
           "  int b_{0};\n};\n\nconst Row rows[] = {\n    {1, 2},\n};\n"
           "const auto twice = [](int x) {\n  return 2 * x;\n};\n"
           "template <typename T>\nT A::c(T t) const {\n  return t;\n}\n")


def failures_in(sources, still_too_long):
    """What breaks the promise in `sources`, (path, text) pairs, where the
    functions of `still_too_long` may keep the lengths it gives."""
    failures = []
    listed = dict(still_too_long)
    for relative, text in sources:
        for name, first, length in function_lengths(text):
            allowed = listed.pop((relative, name), None)
            where = f"{relative}:{first}: {name} is {length} lines"
            if allowed is not None and length <= LIMIT:
                failures.append(f"{where}: take it off STILL_TOO_LONG")
            elif length > (allowed or LIMIT):
                failures.append(f"{where}, over {allowed or LIMIT}")
    return failures + [f"{file}: {name}, on STILL_TOO_LONG, is not there: take it off"
                       for file, name in listed]


def counter_faults():
    """How the counter and the verdict fail on sources of known lengths."""
    a_file = "src/series/a.cpp"
    cases = [
        (function_lengths(function_of(60)), [("f", 5, 60)]),
        (function_lengths(MEMBERS),
         [("A", 4, 3), ("b", 7, 1), ("twice", 16, 3), ("A::c", 19, 4)]),
        (failures_in([(a_file, function_of(60))], {}), []),
        (len(failures_in([(a_file, function_of(61))], {})), 1),
        (failures_in([(a_file, function_of(70))], {(a_file, "f"): 70}), []),
        (len(failures_in([(a_file, function_of(71))], {(a_file, "f"): 70})), 1),
        (len(failures_in([(a_file, function_of(60))], {(a_file, "f"): 70})), 1),
        (len(failures_in([(a_file, MEMBERS)], {(a_file, "f"): 70})), 1),
    ]
    return [f"the check is wrong on case {number}: {got}, not {expected}"
            for number, (got, expected) in enumerate(cases, 1) if got != expected]


def main():
    source = pathlib.Path(sys.argv[1])
    failures = counter_faults()
    if not failures:
        sources = [(path.relative_to(source).as_posix(), path.read_text(encoding="utf-8"))
                   for path in sorted((source / "src" / "series").glob("*.[ch]*"))]
        failures = failures_in(sources, STILL_TOO_LONG)
    for failure in failures:
        print(failure)
    if failures:
        print(f"FAILED: a function of the companion is at most {LIMIT} lines")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
