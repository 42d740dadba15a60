#!/usr/bin/env python3
"""trigbench-series' chart as people see it.

render: draws charts of 1, 3 and 200 machines from tables made here; checks
that each is well-formed XML that draws nothing from elsewhere, valid SVG
1.1 where xmllint and the W3C's DTD are installed, and then has headless
Chromium draw it: the picture is not blank and keeps its own background
under a dark page; every machine's name is there as text (whole, or its
start with the whole in the row's tooltip); no two pieces of text overlap,
and none leaves the picture. Skips (77) where there is no Chromium.

committed: the chart committed beside the tables it was made from is
exactly what trigbench-series makes of them now.

Usage: chart_render.py --series EXE [--keep DIR] render
       chart_render.py --series EXE --doc DIR committed
"""
import argparse
import json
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


def make_chart(args, tables, chart):
    started = time.monotonic()
    result = subprocess.run([args.series, "--summary", *tables,
                             "--chart", chart], capture_output=True,
                            timeout=120)
    elapsed = time.monotonic() - started
    check(result.returncode == 0,
          f"trigbench-series --summary --chart: exit status "
          f"{result.returncode}: {result.stderr.decode(errors='replace')}")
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
const rows = [...svg.querySelectorAll("g")].map(g => ({
  title: g.querySelector("title").textContent,
  name: [...g.querySelector("text").querySelectorAll("tspan")]
            .map(s => s.textContent)}));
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
    names = {f"{host}, {processor}, x86_64, glibc 2.36"
             for host, processor, _ in rows}
    for name in names:
        row = next((r for r in boxes["rows"]
                    if r["title"].startswith(name + ": ")), None)
        check(row is not None, f"no row whose tooltip names {name!r}")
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
        for count in (1, 3, 200):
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
    parser.add_argument("case", choices=["render", "committed"])
    args = parser.parse_args()
    try:
        return case_render(args) if args.case == "render" else \
            case_committed(args)
    except (Failure, subprocess.TimeoutExpired) as failure:
        print(f"FAILED: {failure}")
        return 1


if __name__ == "__main__":
    sys.exit(main())
