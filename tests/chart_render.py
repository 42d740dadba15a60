#!/usr/bin/env python3
"""trigbench-series' chart as people see it.

render: draws charts of 1, 3 and 200 machines from tables made here; checks
that each is well-formed XML that draws nothing from elsewhere, valid SVG
1.1 where xmllint and the W3C's DTD are installed, and then has headless
Chromium draw it: the picture is not blank and keeps its own background
under a dark page; every machine's name is there as text (whole, or its
start with the whole in the row's tooltip); no two pieces of text overlap,
and none leaves the picture. Skips (77) where there is no Chromium.

meaning: reads the chart's coordinates as a reader reads the picture, from
the SVG itself: each machine's row once, its dots on its own row, one per
run and each apart from the others, where its rates lie on the axis; its
median mark and range where the JSON's numbers say; rows in median order;
reference machines as one rate each; the numbers beside each row the
JSON's.

committed: the chart committed beside the tables it was made from is
exactly what trigbench-series makes of them now.

Usage: chart_render.py --series EXE [--keep DIR] render
       chart_render.py --series EXE meaning
       chart_render.py --series EXE --doc DIR committed
"""
import argparse
import json
import math
import os
import pathlib
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree
import zlib

SKIPPED = 77
SVG = "{http://www.w3.org/2000/svg}"
SVG_DTD = "/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-SVG11-20110816/svg11.dtd"
COLUMNS = ("date_utc,host,processor,architecture,os,kernel,c_library,"
           "trigbench_version,download_kind,program,core,load_before,run,rate,"
           "operations_to_perform,timed_seconds,report").split(",")
# Machines at the ends of the axis, with names of many scripts and lengths;
# equal rates among them.
EXTREMES = [
    ("tiny", "\u0645\u0639\u0627\u0644\u062c \u0639\u0631\u0628\u064a",
     [1, 1, 2]),
    ("huge", "\u05de\u05e2\u05d1\u05d3 \u05e2\u05d1\u05e8\u05d9 \u6771\u4eac"
     " \U0001F680" * 6, [10 ** 12, 10 ** 12 - 10 ** 9, 10 ** 12]),
    ("mid", "\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac", [5 * 10 ** 6] * 3),
    ("x" * 120, "one run", [2 * 10 ** 8]),
]
CHROMIUM_TIMEOUT_S = 120


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def csv_field(text):
    if any(c in text for c in ',"\r\n'):
        return '"' + text.replace('"', '""') + '"'
    return text


def machines(count):
    if count == "extremes":
        return EXTREMES
    """`count` machines: (host, processor, rates). Names of every length up
    to well past a hundred characters, with markup characters and letters
    beyond ASCII; rates from 200 thousand to 800 million, 1 to 5 runs."""
    processors = [
        "Intel(R) Xeon(R) CPU E5-2680 v4 @ 2.40GHz",
        "AMD EPYC 7763 64-Core Processor",
        "ARMv8 Processor rev 1 (v8l) <big> & \"LITTLE\" 'cores'",
        "Ünïcødé 東京 Prozessor",
        "QEMU Virtual CPU version 2.5+ running inside a nested virtual machine"
        " on a very long-named cloud instance type",
        "rv64imafdc",
    ]
    result = []
    for i in range(count):
        host = f"host-{i:03d}"
        if i % 7 == 3:
            host = "a-build-machine-with-an-especially-long-host-name-" + host
        processor = processors[i % len(processors)]
        # Spread over the axis, the order mixed up.
        position = (i * 37 % max(count, 1)) / max(count, 1)
        base = int(200000 * (4000 ** position))
        runs = 1 + i % 5
        rates = [base + base * (k * 13 % 7) // 100 for k in range(runs)]
        result.append((host, processor, rates))
    return result


def write_table(path, rows):
    """A table of trigbench-series with a record per run of `rows`."""
    lines = [",".join(COLUMNS)]
    minute = 0
    for host, processor, rates in rows:
        for run, rate in enumerate(rates, 1):
            minute += 1
            date = f"2026-12-{15 + minute // 1440:02d}T" \
                   f"{minute // 60 % 24:02d}:{minute % 60:02d}:00Z"
            record = {
                "date_utc": date, "host": host, "processor": processor,
                "architecture": "x86_64", "os": "Debian GNU/Linux 12",
                "kernel": "6.1.0", "c_library": "glibc 2.36",
                "trigbench_version": "1.0.0", "download_kind": "source build",
                "program": "/usr/bin/trigbench", "core": "3",
                "load_before": "0.10 0.20 0.30", "run": str(run),
                "rate": str(rate), "operations_to_perform": str(rate * 60),
                "timed_seconds": "60", "report": f"out/run-{run}.txt"}
            lines.append(",".join(csv_field(record[c]) for c in COLUMNS))
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write("".join(line + "\r\n" for line in lines))


def make_chart(args, tables, chart, *options):
    started = time.monotonic()
    result = subprocess.run([args.series, "--summary", *tables,
                             "--chart", chart, *options], capture_output=True,
                            timeout=120)
    elapsed = time.monotonic() - started
    check(result.returncode == 0,
          f"trigbench-series --summary --chart: exit status "
          f"{result.returncode}: {result.stderr.decode(errors='replace')}")
    args.output = result.stdout
    return elapsed


def check_xml(chart):
    """Well-formed, SVG, nothing from elsewhere and nothing that runs."""
    try:
        root = ElementTree.parse(chart).getroot()
    except ElementTree.ParseError as error:
        raise Failure(f"{chart}: not well-formed XML: {error}")
    check(root.tag == SVG + "svg", f"{chart}: root element {root.tag}")
    check(root.find(SVG + "title") is not None and
          root.find(SVG + "desc") is not None, f"{chart}: no title or desc")
    for element in root.iter():
        name = element.tag.replace(SVG, "")
        check(name not in ("script", "style", "image", "foreignObject", "a",
                           "use", "font-face"),
              f"{chart}: has a <{name}>")
        for attribute, value in element.attrib.items():
            check("href" not in attribute and "url(" not in value and
                  not attribute.startswith("on"),
                  f"{chart}: <{name} {attribute}=\"{value}\">")


def validate(chart):
    """Valid SVG 1.1 by the W3C's DTD, where xmllint and the DTD are
    installed (Debian: libxml2-utils, w3c-sgml-lib). False if not checked."""
    xmllint = shutil.which("xmllint")
    if not xmllint or not os.path.exists(SVG_DTD):
        return False
    result = subprocess.run([xmllint, "--noout", "--nonet", "--dtdvalid",
                             SVG_DTD, chart], capture_output=True, timeout=60)
    check(result.returncode == 0,
          f"{chart}: not valid SVG 1.1:\n{result.stderr.decode()[:3000]}")
    return True


def chromium_command():
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    return None


def chromium(args, scratch, *arguments):
    """Headless Chromium, with a profile of its own, run for `arguments`."""
    profile = tempfile.mkdtemp(prefix="profile-", dir=scratch)
    command = [args.chromium, "--headless", "--disable-gpu", "--no-first-run",
               "--disable-background-networking", "--disable-component-update",
               "--disable-sync", "--hide-scrollbars",
               f"--user-data-dir={profile}", *arguments]
    if os.geteuid() == 0:
        command.insert(1, "--no-sandbox")
    result = subprocess.run(command, capture_output=True,
                            timeout=CHROMIUM_TIMEOUT_S)
    check(result.returncode == 0,
          f"chromium {' '.join(arguments)}: exit status {result.returncode}:"
          f" {result.stderr.decode(errors='replace')[-2000:]}")
    return result.stdout.decode("utf-8")


# The test page's script, which the chart itself never has: writes where
# every piece of text was drawn, and each row's tooltip and text, into the
# page for --dump-dom to show.
BOXES_SCRIPT = """
<script>
const svg = document.querySelector("svg");
const frame = svg.getBoundingClientRect();
const texts = [...svg.querySelectorAll("text")].map(t => {
  const box = t.getBoundingClientRect();
  const lines = [...t.querySelectorAll("tspan")].map(s => s.textContent);
  return {text: lines.length ? lines.join(" ") : t.textContent,
          left: box.left - frame.left, top: box.top - frame.top,
          right: box.right - frame.left, bottom: box.bottom - frame.top};
});
const box = e => {
  const b = e.getBoundingClientRect();
  return {left: b.left - frame.left, top: b.top - frame.top,
          right: b.right - frame.left, bottom: b.bottom - frame.top};
};
const rows = [...svg.querySelectorAll("g")].map(g => ({
  title: g.querySelector("title").textContent,
  name: [...g.querySelector("text").querySelectorAll("tspan")]
            .map(s => s.textContent),
  row: box(g.querySelector("rect.row")),
  dots: [...g.querySelectorAll("circle.run")].map(box)}));
const out = document.createElement("pre");
out.id = "boxes";
out.textContent = JSON.stringify({width: frame.width, height: frame.height,
                                  texts: texts, rows: rows});
document.body.appendChild(out);
</script>
"""


def rendered_boxes(args, scratch, chart):
    with open(chart, encoding="utf-8") as f:
        svg = f.read()
    svg = svg[svg.index("<svg"):]
    page = os.path.join(scratch, "boxes.html")
    with open(page, "w", encoding="utf-8") as f:
        f.write("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head>"
                "<body style=\"margin:0\">" + svg + BOXES_SCRIPT +
                "</body></html>")
    dom = chromium(args, scratch, "--dump-dom", pathlib.Path(page).as_uri())
    start = dom.find('<pre id="boxes">')
    check(start >= 0, "the test page wrote no boxes: its script did not run")
    start += len('<pre id="boxes">')
    text = dom[start:dom.index("</pre>", start)]
    text = (text.replace("&lt;", "<").replace("&gt;", ">")
            .replace("&quot;", '"').replace("&amp;", "&"))
    return json.loads(text)


def check_text(boxes, rows):
    """Every machine's name shown, no two pieces of text overlapping, none
    outside the picture."""
    names = {f"{host}, {processor}, x86_64, glibc 2.36": len(rates)
             for host, processor, rates in rows}
    for name, runs in names.items():
        row = next((r for r in boxes["rows"]
                    if r["title"].startswith(name + ": ")), None)
        check(row is not None, f"no row whose tooltip names {name!r}")
        # Every run drawn as a dot of its own, within its own row.
        check(len(row["dots"]) == runs and all(
            d["right"] > d["left"] and
            row["row"]["top"] <= (d["top"] + d["bottom"]) / 2 <=
            row["row"]["bottom"] for d in row["dots"]),
            f"{name!r}: {len(row['dots'])} dots for {runs} runs, or one"
            f" outside its row: {row['dots']} in {row['row']}")
        # Lines broken at a space, or within a word too long for one.
        visible = " ".join(row["name"])
        whole = visible.replace(" ", "") == name.replace(" ", "")
        shortened = visible.endswith("\u2026") and name.replace(" ", "") \
            .startswith(visible[:-1].replace(" ", ""))
        check(whole or shortened, f"{name!r} shown as {visible!r}")
    texts = boxes["texts"]
    slack = 0.5
    for t in texts:
        check(t["right"] > t["left"] and t["bottom"] > t["top"] or
              not t["text"].strip(), f"{t['text']!r} not drawn: {t}")
        check(t["left"] >= -slack and t["top"] >= -slack and
              t["right"] <= boxes["width"] + slack and
              t["bottom"] <= boxes["height"] + slack,
              f"{t['text']!r} leaves the picture: {t}")
    # Sorted by their left edges, each box is compared with those that
    # start before it ends.
    ordered = sorted(texts, key=lambda t: t["left"])
    for i, a in enumerate(ordered):
        for b in ordered[i + 1:]:
            if b["left"] >= a["right"] - slack:
                break
            overlap = (min(a["bottom"], b["bottom"]) - max(a["top"], b["top"]))
            check(overlap <= slack,
                  f"text overlaps: {a['text']!r} {a} and {b['text']!r} {b}")


def png_pixels(path):
    """Width, height and rows of RGB(A) tuples of an 8-bit PNG."""
    with open(path, "rb") as f:
        data = f.read()
    check(data[:8] == b"\x89PNG\r\n\x1a\n", f"{path}: not a PNG")
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    check(depth == 8 and colour in (2, 6) and interlace == 0,
          f"{path}: a PNG this test does not read: {header}")
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up = previous[x]
            corner = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                guess = left if pa <= pb and pa <= pc else up if pb <= pc \
                    else corner
                line[x] = (line[x] + guess) & 255
        rows.append(line)
        previous = line
    return width, height, channels, rows


def check_picture(args, scratch, chart, width, height):
    """The chart drawn in a dark page: its own white background, and marks
    on it. Returns the PNG's path."""
    page = os.path.join(scratch, "dark.html")
    with open(page, "w", encoding="utf-8") as f:
        f.write("<!DOCTYPE html><html><body style=\"margin:0;background:#000\">"
                f"<img src=\"{os.path.basename(chart)}\"></body></html>")
    png = os.path.join(scratch, os.path.basename(chart)[:-4] + ".png")
    chromium(args, scratch, f"--screenshot={png}",
             f"--window-size={width},{height}", pathlib.Path(page).as_uri())
    png_width, png_height, channels, rows = png_pixels(png)
    check((png_width, png_height) == (width, height),
          f"{png}: {png_width}x{png_height}, not {width}x{height}")
    colours, marked = set(), 0
    for line in rows[::4]:
        for x in range(0, png_width * channels, channels * 2):
            pixel = bytes(line[x:x + 3])
            colours.add(pixel)
            marked += pixel != b"\xff\xff\xff"
    corner = bytes(rows[2][6:9])
    check(corner == b"\xff\xff\xff",
          f"{png}: the chart's corner is {corner.hex()} on a dark page, not"
          " its own white")
    sampled = len(rows[::4]) * len(range(0, png_width * channels,
                                         channels * 2))
    check(len(colours) > 20 and marked > sampled // 50,
          f"{png}: blank or nearly ({len(colours)} colours, {marked} of"
          f" {sampled} sampled pixels not white)")
    return png


def case_render(args):
    args.chromium = chromium_command()
    scratch = tempfile.mkdtemp(prefix="chart-render-")
    try:
        validated = False
        for count in (1, 3, 200, "extremes"):
            rows = machines(count)
            table = os.path.join(scratch, f"machines-{count}.csv")
            write_table(table, rows)
            chart = os.path.join(scratch, f"chart-{count}.svg")
            elapsed = make_chart(args, [table], chart)
            check_xml(chart)
            validated = validate(chart)
            root = ElementTree.parse(chart).getroot()
            width = int(float(root.get("width")))
            height = int(float(root.get("height")) + 0.999)
            print(f"{count} machines: {os.path.getsize(chart)} bytes, "
                  f"{width}x{height}, made in {elapsed:.3f} s")
            if not args.chromium:
                continue
            check_text(rendered_boxes(args, scratch, chart), rows)
            png = check_picture(args, scratch, chart, width, height)
            print(f"  drawn by Chromium: {os.path.getsize(png)} bytes of PNG;"
                  " names shown, no text overlapping")
            if args.keep:
                os.makedirs(args.keep, exist_ok=True)
                for made in (chart, png):
                    shutil.copy(made, args.keep)
        # A chart that cannot be written fails the command, and says so.
        result = subprocess.run(
            [args.series, "--summary", table, "--chart",
             os.path.join(scratch, "no-such-folder", "chart.svg")],
            capture_output=True, timeout=120)
        check(result.returncode == 1 and
              b"cannot write the chart" in result.stderr,
              f"a chart that cannot be written: exit status"
              f" {result.returncode}, {result.stderr!r}")
        print("valid SVG 1.1 (xmllint, the W3C's DTD)" if validated else
              "not validated: no xmllint or no SVG 1.1 DTD (install"
              " libxml2-utils and w3c-sgml-lib)")
        if not args.chromium:
            print("skipped the drawing: no chromium (install Debian's"
                  " chromium)")
        return 0 if validated and args.chromium else SKIPPED
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def classed(element, kind):
    return [e for e in element.iter() if e.get("class") == kind]


def number_text(text):
    return text.replace(",", "")


def chart_axis(root):
    """The axis as its labels give it: rate -> x, from the first and the
    last labelled power of ten."""
    words = {"": 0, "thousand": 3, "million": 6, "billion": 9,
             "trillion": 12, "quadrillion": 15, "quintillion": 18}
    labels = {}
    for label in classed(root, "axis-label"):
        digits, _, unit = label.text.partition(" ")
        labels[len(digits) - 1 + words[unit]] = float(label.get("x"))
    check(len(labels) >= 2, f"fewer than two labels on the axis: {labels}")
    low, high = min(labels), max(labels)
    per_decade = (labels[high] - labels[low]) / (high - low)
    # The axis' ends are its first and last power of ten's lines.
    ends = [float(line.get("x1")) for line in classed(root, "decade")]
    return lambda rate: min(max(ends), max(min(ends), labels[low] + per_decade *
                            (math.log10(rate) - low) if rate > 0 else 0))


def check_row_marks(name, row, machine, x_of):
    """One machine's row: its dots, range, median and interval where the
    JSON's numbers put them, all on its own row."""
    frame = classed(row, "row")[0]
    top = float(frame.get("y"))
    bottom = top + float(frame.get("height"))
    dots = [(float(c.get("cx")), float(c.get("cy")))
            for c in classed(row, "run")]
    rates = [run["rate"] for run in machine["runs"]]
    check(len(dots) == len(rates), f"{name!r}: {len(dots)} dots for"
          f" {len(rates)} runs")
    check(all(top < y < bottom for _, y in dots),
          f"{name!r}: a dot off its row ({top} to {bottom}): {dots}")
    for (x, _), rate in zip(sorted(dots), sorted(rates)):
        check(abs(x - x_of(rate)) <= 0.15,
              f"{name!r}: a dot at x {x}, where {rate} lies at {x_of(rate)}")
    for i, a in enumerate(dots):
        for b in dots[i + 1:]:
            check(math.dist(a, b) >= 3,
                  f"{name!r}: two dots on one another at {a} and {b}")
    stats = machine["statistics"]
    median = classed(row, "median")[0]
    middle = (top + bottom) / 2
    check(abs(float(median.get("x1")) - x_of(stats["median"])) <= 0.15 and
          median.get("x1") == median.get("x2") and
          float(median.get("y1")) < middle < float(median.get("y2")),
          f"{name!r}: the median drawn at {median.attrib}, not at"
          f" {x_of(stats['median'])} on its row")
    line = classed(row, "range")[0]
    check(abs(float(line.get("x1")) - x_of(stats["minimum"])) <= 0.15 and
          abs(float(line.get("x2")) - x_of(stats["maximum"])) <= 0.15 and
          float(line.get("y1")) == float(line.get("y2")) == middle,
          f"{name!r}: the range drawn at {line.attrib}")
    interval = stats["median_interval"]
    bands = classed(row, "interval")
    check(len(bands) == (interval is not None), f"{name!r}: {len(bands)}"
          f" interval bands for {interval}")
    if interval and interval["high"]:
        left = float(bands[0].get("x"))
        check(abs(left - x_of(interval["low"])) <= 0.15 and
              abs(left + float(bands[0].get("width")) -
                  x_of(interval["high"])) <= 0.3,
              f"{name!r}: the interval drawn at {bands[0].attrib}, not"
              f" {interval}")


def check_meaning(chart, output):
    """The picture against the JSON of the same tables, its numbers read as
    numbers and as the text that the JSON writes."""
    root = ElementTree.parse(chart).getroot()
    x_of = chart_axis(root)
    machines = {m["machine"]: m for m in json.loads(output)["machines"]}
    as_written = {m["machine"]: m for m in json.loads(
        output, parse_float=str, parse_int=str)["machines"]}
    rows = [g for g in root.iter(SVG + "g")]
    order = []
    for row in rows:
        title = row.find(SVG + "title").text
        frame = classed(row, "row")[0]
        texts = {kind: "".join(classed(row, kind)[0].itertext())
                 for kind in ("median-text", "relative", "runs")}
        median_shown = float(number_text(texts["median-text"]))
        order.append((float(frame.get("y")), median_shown, title))
        if row.get("class") == "reference":
            marks = classed(row, "reference-rate")
            check(not classed(row, "run") and len(marks) == 1 and
                  texts["runs"] == "reference",
                  f"reference {title!r}: {len(marks)} marks, runs"
                  f" {texts['runs']!r}")
            centre = float(marks[0].get("x")) + float(marks[0].get("width")) / 2
            check(abs(centre - x_of(median_shown)) <= 0.15,
                  f"reference {title!r} drawn at {centre}")
            continue
        check(row.get("class") == "machine", f"a row of class {row.get('class')}")
        name = next((n for n in machines if title.startswith(n + ": ")), None)
        check(name is not None, f"a row of no machine: {title!r}")
        machine = machines.pop(name)
        written = as_written[name]
        check(number_text(texts["median-text"]) ==
              written["statistics"]["median"],
              f"{name!r}: median shown {texts['median-text']!r}, JSON"
              f" {written['statistics']['median']}")
        relative = written["relative_speed"]
        shown_ratio = texts["relative"].split(" ")[0]
        check(shown_ratio == ("baseline" if relative["standing"] == "baseline"
                              else relative["ratio"]),
              f"{name!r}: relative {texts['relative']!r}, JSON {relative}")
        check(texts["runs"] == f"{len(machine['runs'])} run" +
              ("s" if len(machine["runs"]) > 1 else ""),
              f"{name!r}: runs {texts['runs']!r}")
        check_row_marks(name, row, machine, x_of)
    check(not machines, f"machines without a row: {list(machines)}")
    check([m for _, m, _ in sorted(order)] ==
          sorted((m for _, m, _ in order), reverse=True),
          f"rows not in median order: {sorted(order)}")
    return len(rows)


def case_meaning(args):
    scratch = tempfile.mkdtemp(prefix="chart-meaning-")
    try:
        for count in (3, 200, "extremes"):
            table = os.path.join(scratch, f"machines-{count}.csv")
            write_table(table, machines(count))
            chart = os.path.join(scratch, f"chart-{count}.svg")
            make_chart(args, [table], chart, "--json")
            shown = check_meaning(chart, args.output)
            print(f"{count} machines: {shown} rows read from the picture, each"
                  " where the JSON's numbers put it")
        return 0
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def case_committed(args):
    scratch = tempfile.mkdtemp(prefix="chart-committed-")
    try:
        tables = sorted(os.path.join(args.doc, "series", name)
                        for name in os.listdir(os.path.join(args.doc, "series"))
                        if name.endswith(".csv"))
        chart = os.path.join(scratch, "chart.svg")
        make_chart(args, tables, chart)
        with open(chart, "rb") as f:
            made = f.read()
        with open(os.path.join(args.doc, "chart.svg"), "rb") as f:
            committed = f.read()
        check(made == committed,
              "doc/chart.svg is not what trigbench-series makes of"
              " doc/series/*.csv; make it again with\n  trigbench-series"
              " --summary " + " ".join(os.path.relpath(t, os.path.dirname(
                  args.doc)) for t in tables) + " --chart doc/chart.svg")
        print(f"doc/chart.svg is what trigbench-series makes of"
              f" {len(tables)} tables ({len(made)} bytes)")
        return 0
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--series", required=True)
    parser.add_argument("--doc")
    parser.add_argument("--keep", help="copy the charts and PNGs here")
    parser.add_argument("case", choices=["render", "meaning", "committed"])
    args = parser.parse_args()
    try:
        return {"render": case_render, "meaning": case_meaning,
                "committed": case_committed}[args.case](args)
    except (Failure, subprocess.TimeoutExpired) as failure:
        print(f"FAILED: {failure}")
        return 1


if __name__ == "__main__":
    sys.exit(main())
