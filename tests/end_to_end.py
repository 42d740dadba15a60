#!/usr/bin/env python3
"""End-to-end tests of the real trigbench executable.

Each run of the real executable preloads the test probe (trig_probe.c),
which makes the monotonic clock advance a fixed number of nanoseconds per
cos call, so that a run lasts well under a second yet reports exactly what a
machine of that speed would. Without the probe a run would take many
minutes, so every case first checks that the probe loads and fakes the
clock, and fails at once, saying so, where it does not. Where nothing can be
preloaded (Windows), the scripted-report case runs the test-only
scripted_trigbench instead, whose clock readings come from its arguments.

Usage: end_to_end.py --trigbench EXE --scripted EXE --golden DIR
           [--probe LIB] [--nm NM] [--emulator CMD] [--crlf] CASE
"""
import argparse
import array
import math
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

SKIPPED = 77  # CTest's SKIP_RETURN_CODE for these tests

# A backstop for a single run: the longest legitimate one, traced under
# qemu-user on a busy machine, takes about a minute. (CTest's time-out for
# the whole case may end it sooner.)
RUN_TIMEOUT_S = 200

# What the probe's exit statuses mean (see trig_probe.c).
PROBE_STOPS = {
    70: "the probe saw cos calls but the program's clock is not the one it"
        " fakes",
    71: "the probe fakes the clock but sees none of the program's cos calls",
}

# The banner's length: an empty line, the credit line, the purpose line and
# another empty line.
BANNER_BYTES = 1 + 61 + 103 + 1

# Nanoseconds per pass for each golden report: 200 us per pass ends the
# calibration after its first sweep of 10000 passes (2000 ms); 40 us per
# pass needs a second sweep of 50000 passes, which is again exactly 2000 ms
# and is longer than the 40000-value buffer.
GOLDEN = {
    "report_200us_per_pass.txt": 200000,
    "report_40us_per_pass.txt": 40000,
}


class Failure(Exception):
    pass


# The report a run gives when the probe's clock advances `ns_per_pass`
# nanoseconds per cos call, worked out independently of the program: the
# clock truncated to whole milliseconds, the calibration's sweeps, the timed
# run's whole seconds (as an x87 unit converts them) and the rate.
MILLI_SIGNIFICAND = 0x83126E978D4FDF3B  # 0.001 as 64 bits times 2^-73


def whole_seconds(ms):
    """ms times the extended-precision 0.001, rounded to 64 significant
    bits (ties to even), truncated."""
    if ms <= 0:
        return 0
    product = ms * MILLI_SIGNIFICAND
    dropped = product.bit_length() - 64
    if dropped > 0:
        kept, rest = divmod(product, 1 << dropped)
        half = 1 << (dropped - 1)
        if rest > half or (rest == half and kept & 1):
            kept += 1
        product = kept << dropped
    return product >> 73


def modelled_report(args, ns_per_pass, sample_count=40000):
    def clock_ms(cos_calls):
        return cos_calls * ns_per_pass // 1000000

    calls, passes = 0, sample_count // 4
    while True:
        start = clock_ms(calls)
        calls += passes
        if clock_ms(calls) - start >= 2000:
            break
        passes += sample_count
    count = 30 * passes
    start = whole_seconds(clock_ms(calls))
    calls += count
    seconds = whole_seconds(clock_ms(calls)) - start
    rate = 2 * count // (seconds if seconds > 0 else 1)

    lines = golden(args, "report_200us_per_pass.txt").split(b"\n")
    lines[4] = b"Generated %d random numbers" % sample_count
    lines[6] = b"Number of operations to perform: %d" % count
    lines[-3] = b"%d trigonometric oper/sec on this computer" % rate
    return b"\n".join(lines)


def check(condition, message):
    if not condition:
        raise Failure(message)


def command(args, executable, argv=()):
    return [*shlex.split(args.emulator or ""), executable, *argv]


def preloadable_probe(args):
    """The probe under a path that LD_PRELOAD takes whole: it splits its
    list at spaces and colons, and qemu-user's QEMU_SET_ENV at commas, so a
    build folder such as "out dir/build" would otherwise lose the probe.
    Returns a link to it in the case's scratch folder."""
    link = os.path.join(args.scratch, "trig_probe.so")
    if any(c in link for c in " \t\n:,"):
        raise Failure(f"the scratch folder {args.scratch!r} has a space, colon"
                      " or comma in its path, which LD_PRELOAD cannot take;"
                      " set TMPDIR to a folder without them")
    if not os.path.exists(link):
        os.symlink(os.path.abspath(args.probe), link)
    return link


def probe_env(args, ns_per_pass):
    if not args.probe:
        raise Failure("this case needs --probe")
    env = dict(os.environ)
    preload = preloadable_probe(args)
    if args.emulator:
        # Preload into the emulated program, not into the emulator itself.
        env["QEMU_SET_ENV"] = "LD_PRELOAD=" + preload
    else:
        env["LD_PRELOAD"] = preload
    env["TRIGBENCH_PROBE_NS_PER_PASS"] = str(ns_per_pass)
    env["TRIGBENCH_PROBE_STATUS"] = os.path.join(args.scratch, "probe-status")
    # A sanitized build's runtime need not come first when the probe does.
    env["ASAN_OPTIONS"] = "verify_asan_link_order=0"
    return env


def require_probe(args):
    """Fails at once unless the probe loads into the program and fakes its
    clock. The probe's constructor runs, and the clock's origin is read,
    before the program writes anything, so by the time "Minor testing ..."
    is out the probe must have said both; otherwise the run would be a real
    one, many minutes long."""
    if args.probe_checked:
        return
    env = probe_env(args, GOLDEN["report_200us_per_pass.txt"])
    status_path = env["TRIGBENCH_PROBE_STATUS"]
    if os.path.exists(status_path):
        os.remove(status_path)
    process = subprocess.Popen(command(args, args.trigbench), env=env,
                               stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL)
    try:
        for line in process.stdout:
            if line == b"Minor testing ...\n":
                break
    finally:
        process.kill()
        process.wait()
        process.stdout.close()
    status = []
    if os.path.exists(status_path):
        with open(status_path) as f:
            status = f.read().split()
    check("loaded" in status,
          f"the probe did not load into the program: LD_PRELOAD of"
          f" {args.probe} had no effect (is the program statically linked,"
          f" or the probe broken?)")
    check("clock" in status,
          "the probe loaded but saw no reading of the monotonic clock before"
          " \"Minor testing ...\": the program's clock is not the one the"
          " probe fakes")
    args.probe_checked = True


def run(args, ns_per_pass, extra_env=None, trace=None, argv=(), **popen):
    require_probe(args)
    env = probe_env(args, ns_per_pass)
    if trace:
        env["TRIGBENCH_PROBE_TRACE"] = trace
    env.update(extra_env or {})
    popen.setdefault("stdout", subprocess.PIPE)
    popen.setdefault("stderr", subprocess.PIPE)
    result = subprocess.run(command(args, args.trigbench, argv), env=env,
                            timeout=RUN_TIMEOUT_S, **popen)
    check(result.returncode not in PROBE_STOPS,
          PROBE_STOPS.get(result.returncode, ""))
    return result


def golden(args, name):
    with open(os.path.join(args.golden, name), "rb") as f:
        return f.read()


def check_clean_exit(result, what):
    check(result.returncode == 0,
          f"{what}: exit status {result.returncode}, expected 0")
    check(not result.stderr,
          f"{what}: wrote to standard error: {result.stderr!r}")


def case_report(args):
    """The whole report, byte for byte, for two machine speeds."""
    for name, ns in GOLDEN.items():
        result = run(args, ns)
        check_clean_exit(result, name)
        expected = golden(args, name)
        check(result.stdout == expected,
              f"{name}: report differs:\n{result.stdout.decode()}")


# An independent model of where every cos and sin argument comes from: the
# generator, the buffer, and the data flow of the two loops. It takes the
# results of the calls from the trace rather than computing them, so it
# checks the data flow alone, whatever the target's math library returns.
def sample_values(count):
    state = 1
    values = []
    for draw in range(count + 1):
        state = (state * 22695477 + 1) % 2**32
        if draw > 0:  # the first draw is made and discarded at start-up
            values.append(math.sqrt((state >> 16) & 0x7FFF))
    return values


def expected_arguments(count, sweeps, cos_results, sin_results):
    """The arguments the calibration sweeps and then the timed passes over
    `count` values must pass, given what each timed cos and sin call
    returned."""
    values = sample_values(count)
    n = len(values)
    cos_args, sin_args = array.array("d"), array.array("d")
    for passes in sweeps:
        for index in range(passes):
            j = index % n
            cos_args.append(values[j])
            sin_args.append(values[n - 1 - j])
    half = n // 2
    first_timed = sum(sweeps)
    for index in range(len(cos_results) - first_timed):
        j = index % half
        cos_args.append(values[n - 1 - j])
        values[j] = cos_results[first_timed + index]
        sin_args.append(values[half - j])
        values[half + j] = sin_results[first_timed + index]
    return cos_args, sin_args


class Trace:
    """The probe's records: three little-endian 64-bit words each."""

    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        check(len(data) % 24 == 0, "trace has a torn record")
        words = array.array("Q", data)
        if sys.byteorder == "big":
            words.byteswap()
        self.tags = bytes(words[0::3].tolist())
        self.payloads = words[1::3]
        self.results = words[2::3]

    def where(self, tags):
        return [i for i, tag in enumerate(self.tags) if tag in tags]

    def doubles(self, words, tags):
        return array.array("d", array.array(
            "Q", (words[i] for i in self.where(tags))).tobytes())


def traced_run(args, ns_per_pass, events=None, refused=0):
    """Runs with the probe's trace, limited to `events` if given, and the
    first `refused` requests for the sample buffer refused."""
    with tempfile.TemporaryDirectory() as scratch:
        trace = os.path.join(scratch, "trace")
        output = os.path.join(scratch, "output")
        extra_env = {"TRIGBENCH_PROBE_REFUSE_ARRAYS": str(refused)}
        if events:
            extra_env["TRIGBENCH_PROBE_EVENTS"] = events
        with open(output, "wb") as out:
            result = run(args, ns_per_pass, extra_env, trace=trace,
                         stdout=out)
        check_clean_exit(result, "traced run")
        with open(output, "rb") as f:
            report = f.read()
        return report, Trace(trace)


def case_clock_resolution(args):
    """Clock readings are truncated to whole milliseconds and kept in 64
    bits: a run at 199.95 us per pass, whose first sweep lasts 1999.5 ms,
    and one at 15 s per pass, which reads the clock past 2^31 ms (about 25
    days) and 2^32 ms (about 50 days)."""
    for name, ns in GOLDEN.items():
        check(modelled_report(args, ns) == golden(args, name),
              f"the model does not give {name}")
    for ns in (199950, 15000000000):
        result = run(args, ns)
        check_clean_exit(result, f"{ns} ns per pass")
        expected = modelled_report(args, ns)
        check(result.stdout == expected,
              f"{ns} ns per pass: report differs:\n{result.stdout.decode()}"
              f"\nexpected:\n{expected.decode()}")


def probe_can_refuse(args):
    """Whether the probe can refuse the program's requests for its sample
    buffer: not where the program defines operator new[] itself, as Clang
    does when it links its sanitizers' runtime into the program, allocation
    functions and all; a preloaded library cannot replace those."""
    symbols = subprocess.run([args.nm, "--defined-only", args.trigbench],
                             capture_output=True, text=True,
                             check=True).stdout
    # Global definitions only: on POWER, a call through the PLT has a local
    # stub named after its target.
    defined = {fields[2].split("@")[0] for fields in
               (line.split() for line in symbols.splitlines())
               if len(fields) == 3 and fields[1] in "TW"}
    return not defined & {"_ZnamRKSt9nothrow_t", "_ZnajRKSt9nothrow_t"}


def case_low_memory(args):
    """Requests for the sample buffer that fail: each retried with 1000
    values fewer, after the banner and before anything else; and when not
    even 1000 values can be had, the banner, one line on standard error
    and exit status 1."""
    if not probe_can_refuse(args):
        print("skipped: the program defines operator new[] itself (a"
              " sanitizer's runtime), which the probe cannot replace")
        return SKIPPED
    banner = golden(args, "report_200us_per_pass.txt")[:BANNER_BYTES]
    for refused in (2, 40):
        with tempfile.TemporaryDirectory() as scratch:
            trace_path = os.path.join(scratch, "trace")
            output = os.path.join(scratch, "output")
            # To a file, whose size the probe notes at each request.
            with open(output, "wb") as out:
                result = run(args, 200000, trace=trace_path, stdout=out,
                             extra_env={"TRIGBENCH_PROBE_REFUSE_ARRAYS":
                                        str(refused),
                                        "TRIGBENCH_PROBE_EVENTS": "A"})
            with open(output, "rb") as f:
                result.stdout = f.read()
            trace = Trace(trace_path)
        requests = [trace.results[i] for i in trace.where(b"A")]
        written = [trace.payloads[i] for i in trace.where(b"A")]
        attempts = min(refused + 1, 40)
        check(requests == [8 * (40000 - 1000 * i) for i in range(attempts)],
              f"{refused} refused: requests of {requests} bytes")
        check(written == [len(banner)] * attempts,
              f"{refused} refused: bytes out at each request: {written},"
              f" expected {len(banner)} (the banner)")
        if refused < 40:
            check_clean_exit(result, f"{refused} refused")
            check(result.stdout == modelled_report(args, 200000, 38000),
                  f"{refused} refused: report differs:\n"
                  f"{result.stdout.decode()}")
        else:
            check(result.returncode == 1,
                  f"no memory: exit status {result.returncode}, expected 1")
            check(result.stdout == banner,
                  f"no memory: standard output {result.stdout!r}")
            check(result.stderr == b"trigbench: cannot allocate memory for"
                                   b" 1000 sample values\n",
                  f"no memory: standard error {result.stderr!r}")


def case_integrity(args):
    """Every pass makes one real cos call and then one real sin call, with
    the arguments the data flow dictates, and nothing is merged. The probe
    refuses the first 39 requests for the sample buffer, so that the run
    goes over 1000 values and is short, yet crosses every boundary of a
    full one: a second calibration sweep longer than the buffer, and many
    rounds of the timed loop."""
    if not probe_can_refuse(args):
        # Over 40000 values the run would take about a minute on a busy
        # machine.
        print("skipped: the program defines operator new[] itself (a"
              " sanitizer's runtime), so the probe cannot make the run short")
        return SKIPPED
    count = 1000
    # Sweeps of count / 4 and 5 * count / 4 passes, the second exactly
    # 2000 ms, then 30 times the second, timed.
    sweeps = [count // 4, count // 4 + count]
    timed = 30 * sweeps[-1]
    ns_per_pass = 2000 * 1000000 // sweeps[-1]
    report, trace = traced_run(args, ns_per_pass, refused=39)
    check(report == modelled_report(args, ns_per_pass, count),
          f"report differs:\n{report.decode()}")

    calls = trace.tags.replace(b"T", b"").replace(b"A", b"")
    check(b"S" not in calls, "sincos was called")
    check(set(calls) <= set(b"cs"), f"unexpected trace tags {set(calls)}")
    passes = sum(sweeps) + timed
    check(len(calls) == 2 * passes,
          f"{len(calls)} calls, expected {2 * passes}")
    check(calls == b"cs" * passes, "cos and sin calls do not alternate")

    cos_args, sin_args = expected_arguments(
        count, sweeps, trace.doubles(trace.results, b"c"),
        trace.doubles(trace.results, b"s"))
    check(trace.doubles(trace.payloads, b"c").tobytes() == cos_args.tobytes(),
          "cos arguments differ from the data flow")
    check(trace.doubles(trace.payloads, b"s").tobytes() == sin_args.tobytes(),
          "sin arguments differ from the data flow")
    # The second sweep wraps: its pass `count` reads element 0 again.
    check(cos_args[sweeps[0] + count] == sample_values(count)[0],
          "calibration sweep does not wrap to element 0")

    imports = subprocess.run([args.nm, "-D", "--undefined-only",
                              args.trigbench],
                             capture_output=True, text=True, check=True).stdout
    names = [line.split()[-1].split("@")[0] for line in imports.splitlines()]
    check("cos" in names and "sin" in names, "cos and sin are not imported")
    merged = [n for n in names if n.startswith(("sincos", "_ZGV"))]
    check(not merged, f"imports vector or merged math: {merged}")
    # Start-up code linked for fast math flushes subnormals to zero for the
    # whole run.
    symbols = subprocess.run([args.nm, args.trigbench], capture_output=True,
                             text=True, check=True).stdout
    check("set_fast_math" not in symbols,
          "the program is linked with fast-math start-up code"
          " (crtfastmath.o)")


def case_line_flushes(args):
    """Each line reaches the operating system before the work after it, and
    nothing is written while a loop is being timed: the probe notes the
    output file's size at every clock reading. The origin is read at
    start-up, before any output; the calibration's readings (two sweeps)
    must all see every line through "Minor testing ...", and the timed
    run's two readings every line through "Testing 60 or more seconds ...",
    and not a byte more."""
    name = "report_40us_per_pass.txt"
    report, trace = traced_run(args, GOLDEN[name], events="T")
    expected = golden(args, name)
    check(report == expected, "report differs")

    def through(line):
        return expected.index(line) + len(line)

    sizes = [trace.payloads[i] for i in trace.where(b"T")]
    # A sanitizer's runtime may read the clock at start-up too.
    at_start_up = 0
    while at_start_up < len(sizes) and sizes[at_start_up] == 0:
        at_start_up += 1
    check(at_start_up >= 1, "no clock reading before the first output")
    expected_sizes = ([through(b"Minor testing ...\n")] * 4
                      + [through(b"Testing 60 or more seconds ...\n")] * 2)
    check(sizes[at_start_up:] == expected_sizes,
          f"bytes out at each clock reading after start-up:"
          f" {sizes[at_start_up:]}, expected {expected_sizes}")


def case_failing_output(args):
    """Output that cannot be written stops nothing: the run ends normally."""
    ns = GOLDEN["report_200us_per_pass.txt"]
    with open("/dev/full", "wb") as full:
        check_clean_exit(run(args, ns, stdout=full), "stdout on /dev/full")

    check_clean_exit(run(args, ns, stdout=None,
                         preexec_fn=lambda: os.close(1)),
                     "stdout closed")

    # A pipe whose reader has gone before the run starts: every write meets
    # a broken pipe, which must neither kill the process nor be reported.
    reader, writer = os.pipe()
    os.close(reader)
    try:
        check_clean_exit(run(args, ns, stdout=writer), "pipe without reader")
    finally:
        os.close(writer)

    # A reader that goes away after the first line, while the run goes on.
    require_probe(args)
    process = subprocess.Popen(command(args, args.trigbench),
                               env=probe_env(args, ns),
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    first = process.stdout.readline()
    process.stdout.close()
    stderr = process.stderr.read()
    status = process.wait(timeout=RUN_TIMEOUT_S)
    check(first == b"\n", f"first line {first!r}")
    check(status == 0, f"broken pipe: exit status {status}, expected 0")
    check(not stderr, f"broken pipe: wrote to standard error: {stderr!r}")


def german_locale(scratch):
    """Settings for a German locale, which groups digits with dots: the
    installed de_DE.UTF-8, or else de_DE.ISO-8859-1 compiled into `scratch`
    from the locale sources (Debian's locales package), which groups digits
    alike and compiles in a third of the time. None if neither can be
    had."""
    name = "de_DE.UTF-8"
    settings = {}
    locales = subprocess.run(["locale", "-a"], capture_output=True,
                             text=True).stdout.lower().split()
    if "de_de.utf8" not in locales:
        if not shutil.which("localedef"):
            return None
        name = "de_DE.ISO-8859-1"
        settings["LOCPATH"] = scratch
        compiled = subprocess.run(
            ["localedef", "-i", "de_DE", "-f", "ISO-8859-1",
             os.path.join(scratch, name)], capture_output=True)
        if compiled.returncode != 0:
            return None
    settings.update(LANG=name, LC_ALL=name)
    grouping = subprocess.run(["locale", "thousands_sep"], capture_output=True,
                              text=True, env=dict(os.environ, **settings))
    return settings if grouping.stdout.strip() == "." else None


def case_arguments_and_locale(args):
    """Arguments are ignored and regional settings change no digit: neither
    a locale that groups digits nor one that is not installed at all. (The
    shorter golden run has six-digit counts, which a grouping would show.)"""
    name = "report_200us_per_pass.txt"
    with tempfile.TemporaryDirectory() as scratch:
        rows = [("arguments, no such locale", ["--help", "-v", "60"],
                 {"LANG": "xx_XX.UTF-8", "LC_ALL": "xx_XX.UTF-8"})]
        german = german_locale(scratch)
        if german:
            rows.append((german["LC_ALL"] + " locale", [], german))
        for what, argv, settings in rows:
            result = run(args, GOLDEN[name], argv=argv, extra_env=settings)
            check_clean_exit(result, what)
            check(result.stdout == golden(args, name),
                  f"{what}: report differs:\n{result.stdout.decode()}")
    if not german:
        print("skipped the German locale's row: none is installed, and none"
              " could be compiled (install the locales package)")
        return SKIPPED
    return 0


# Clock readings that make the scripted run report what the probe's 40 us per
# pass gives: sweeps from 0 to 400 ms and from 400 to 2400 ms, then the
# timed run from 2400 ms (2 s) to 62400 ms (62 s).
SCRIPTED_READINGS = ["0", "400", "400", "2400", "2400", "62400"]


def case_scripted_report(args):
    """The whole program with scripted clock readings: the same report on
    every platform, with CR LF line ends where text files use them."""
    # Wine reports on itself on standard error unless told not to.
    env = dict(os.environ, WINEDEBUG="-all")
    result = subprocess.run(command(args, args.scripted, SCRIPTED_READINGS),
                            env=env, capture_output=True,
                            timeout=RUN_TIMEOUT_S)
    check_clean_exit(result, "scripted run")
    expected = golden(args, "report_40us_per_pass.txt")
    if args.crlf:
        check(result.stdout.count(b"\r\n") == expected.count(b"\n"),
              "not every line ends in CR LF")
        check(b"\r\r" not in result.stdout, "a doubled carriage return")
        expected = expected.replace(b"\n", b"\r\n")
    check(result.stdout == expected,
          f"report differs:\n{result.stdout!r}")


def printed_lines(output, count, process):
    """What the file `output` holds once it has `count` lines or `process`
    has ended, within RUN_TIMEOUT_S."""
    deadline = time.monotonic() + RUN_TIMEOUT_S
    while True:
        with open(output, "rb") as f:
            printed = f.read()
        if printed.count(b"\n") >= count or process.poll() is not None:
            return printed
        check(time.monotonic() < deadline,
              f"no {count} lines within {RUN_TIMEOUT_S} s: {printed!r}")
        time.sleep(0.05)


def ended_within(process, seconds, what):
    """`process`'s exit status, once it has ended within `seconds`."""
    try:
        return process.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        raise Failure(f"still running {seconds} s after {what}")


def case_start_and_interrupt(args):
    """The program itself, with nothing preloaded, as a user starts it: it
    prints the report's first six lines at once, then calibrates for many
    minutes, and an interrupt ends it promptly. A program that cannot start
    (a static link that cannot work, a broken runtime) fails here, in every
    build, static and cross builds included."""
    import signal

    expected = b"".join(golden(args, "report_200us_per_pass.txt")
                        .splitlines(keepends=True)[:6])
    if args.crlf:
        expected = expected.replace(b"\n", b"\r\n")
    # Wine reports on itself on standard error unless told not to.
    env = dict(os.environ, WINEDEBUG="-all")
    env.pop("LD_PRELOAD", None)
    output = os.path.join(args.scratch, "output")
    errors = os.path.join(args.scratch, "errors")
    with open(output, "wb") as out, open(errors, "wb") as err:
        # With the interrupt's default action, even where the tests' runner
        # was started with interrupts ignored (a shell's background job).
        process = subprocess.Popen(
            command(args, args.trigbench), env=env, stdout=out, stderr=err,
            preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))
    try:
        printed = printed_lines(output, 6, process)
        with open(errors, "rb") as f:
            check(process.returncode is None,
                  f"the program ended before its sixth line, exit status"
                  f" {process.returncode}; it printed {printed!r} and on"
                  f" standard error {f.read()[-2000:]!r}")
        check(printed == expected,
              f"first lines {printed!r}, expected {expected!r}")

        # An interrupt ends the run at once. The program leaves it to the
        # system, so it ends by the signal, which tells the shell that ran
        # it (and a loop of runs) that it was interrupted; qemu-user passes
        # the signal to the program and then ends itself by the same. Wine
        # turns the signal into a Windows program's Ctrl-C, whose default
        # handler ends the program, but not with Windows's exit status,
        # STATUS_CONTROL_C_EXIT (0xC000013A, of which Wine would pass on the
        # low byte): Wine 8's handler exits with 0. Under Wine, then, what
        # counts is that the run ends at once.
        process.send_signal(signal.SIGINT)
        status = ended_within(process, 20, "an interrupt")
        windows = args.crlf  # a Windows program, run under Wine
        expected_status = (0, 0x3A) if windows else (-signal.SIGINT,)
        check(status in expected_status,
              f"exit status {status} on an interrupt, expected"
              f" {' or '.join(map(str, expected_status))}")
        with open(errors, "rb") as f:
            stderr = f.read()
        check(not stderr, f"wrote to standard error: {stderr!r}")
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


def case_process_one(args):
    """The program as the first process of a PID namespace (a container's
    entrypoint), which no signal ends by its default action: interrupt,
    termination, hangup and quit, sent from outside as a container's
    runtime sends them, each end it at once, with the status a shell gives
    a program that a signal ended. Skipped where no PID namespace can be
    made (no unshare, or a system that refuses it)."""
    import signal

    if args.emulator or args.crlf:
        print("skipped: PID namespaces are Linux's, and the program runs"
              " under an emulator here")
        return SKIPPED
    unshare = shutil.which("unshare")
    if not unshare:
        print("skipped: no unshare (util-linux) to make a PID namespace")
        return SKIPPED
    ways = [[unshare, "--pid", "--kill-child", "--map-root-user"]]
    if os.geteuid() == 0:
        ways.append([unshare, "--pid", "--kill-child"])
    env = dict(os.environ)
    env.pop("LD_PRELOAD", None)
    # The shell says which process it is, then becomes the program.
    inside = ["sh", "-c", 'echo "process $$"; exec "$0"', args.trigbench]
    output = os.path.join(args.scratch, "output")
    refusals = []
    for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT):
        while ways:
            with open(output, "wb") as out:
                process = subprocess.Popen(
                    ways[0] + inside, env=env, stdout=out, stderr=subprocess.PIPE,
                    preexec_fn=lambda: [signal.signal(n, signal.SIG_DFL) for n in
                                        (signal.SIGINT, signal.SIGTERM,
                                         signal.SIGHUP, signal.SIGQUIT)])
            try:
                printed = printed_lines(output, 7, process)
                if process.poll() is not None:
                    # This way to make a namespace is refused here.
                    refusals.append(f"{' '.join(ways.pop(0)[1:])}:"
                                    f" {process.stderr.read().decode().strip()}")
                    continue
                check(printed.startswith(b"process 1\n"),
                      f"not the first process of a new namespace: {printed[:40]!r}")
                # Its process id outside: the one child of unshare.
                with open(f"/proc/{process.pid}/task/{process.pid}/children") as f:
                    program = int(f.read().split()[0])
                os.kill(program, number)
                status = ended_within(process, 10, f"{signal.Signals(number).name} to"
                                      " process 1")
                check(status == 128 + number,
                      f"as process 1, exit status {status} on"
                      f" {signal.Signals(number).name}, expected {128 + number}")
                break
            finally:
                if process.poll() is None:
                    process.kill()
                    process.wait()
                process.stderr.close()
        if not ways:
            print("skipped: no PID namespace can be made here: " + "; ".join(refusals))
            return SKIPPED


CASES = {
    "scripted-report": case_scripted_report,
    "report": case_report,
    "integrity": case_integrity,
    "clock-resolution": case_clock_resolution,
    "low-memory": case_low_memory,
    "line-flushes": case_line_flushes,
    "failing-output": case_failing_output,
    "arguments-and-locale": case_arguments_and_locale,
    "start-and-interrupt": case_start_and_interrupt,
    "process-one": case_process_one,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--trigbench", required=True)
    parser.add_argument("--scripted", required=True)
    parser.add_argument("--golden", required=True)
    parser.add_argument("--probe")
    parser.add_argument("--nm", default="nm")
    parser.add_argument("--emulator")
    parser.add_argument("--crlf", action="store_true")
    parser.add_argument("case", choices=sorted(CASES))
    args = parser.parse_args()
    args.probe_checked = False
    try:
        with tempfile.TemporaryDirectory(prefix="trigbench-e2e.") as scratch:
            args.scratch = scratch
            status = CASES[args.case](args) or 0
    except Failure as failure:
        print(f"FAILED {args.case}: {failure}")
        return 1
    except subprocess.TimeoutExpired as timeout:
        print(f"FAILED {args.case}: {timeout}")
        return 1
    print(f"{args.case}: {'skipped' if status == SKIPPED else 'passed'}")
    return status


if __name__ == "__main__":
    sys.exit(main())
