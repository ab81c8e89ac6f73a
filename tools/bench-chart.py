#!/usr/bin/env python3
"""Draws ns per item against size from Google Benchmark's JSON output, as an SVG chart.

    tools/bench-chart.py INPUT.json OUTPUT.svg [--title=T] [--log-y]

INPUT.json is what a benchmark program writes with --benchmark_out=INPUT.json
--benchmark_out_format=json. Every benchmark whose name ends in a number ("BM_Decode/1000",
"BM_SavePlusLoad/tmpfs/1000") is a point: the number is the size, the family (the name without it)
is a line. The time plotted is the median aggregate where the run has repetitions, else the mean
of the runs, divided by the size: nanoseconds per item. The size axis is logarithmic, the time axis
linear from 0 (logarithmic with --log-y, for curves whose fixed costs dwarf the rest at small
sizes), so a flat line is a cost that grows linearly with the size.
"""

import json
import math
import re
import sys
from collections import defaultdict

UNITS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
COLOURS = ["#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#8c564b", "#e377c2", "#17becf",
           "#7f7f7f", "#bcbd22"]


def points(data):
    """{family: {size: ns per item}} from the benchmark records."""
    medians = defaultdict(dict)
    runs = defaultdict(lambda: defaultdict(list))
    for b in data.get("benchmarks", []):
        name = b.get("run_name") or b["name"]
        m = re.match(r"^(.*)/(\d+)((?:/[a-z_]+:\S+)*)$", name)
        if not m or b.get("error_occurred"):
            continue
        # A fixed iteration count is a setting, not part of what is measured.
        family, size = re.sub(r"/iterations:\d+", "", m.group(1) + m.group(3)), int(m.group(2))
        if size <= 0:
            continue
        ns = float(b["real_time"]) * UNITS.get(b.get("time_unit", "ns"), 1.0) / size
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") == "median":
                medians[family][size] = ns
        else:
            runs[family][size].append(ns)
    out = defaultdict(dict)
    for family, sizes in runs.items():
        for size, values in sizes.items():
            out[family][size] = sum(values) / len(values)
    for family, sizes in medians.items():
        out[family].update(sizes)
    return out


def nice_step(top):
    raw = top / 5.0
    mag = 10 ** math.floor(math.log10(raw))
    for f in (1, 2, 2.5, 5, 10):
        if raw <= f * mag:
            return f * mag
    return 10 * mag


def chart(series, title, log_y=False):
    w, h = 760, 440
    left, right, top, bottom = 70, 230, 40, 50
    pw, ph = w - left - right, h - top - bottom
    sizes = sorted({s for pts in series.values() for s in pts})
    if not sizes:
        raise SystemExit("bench-chart: no benchmark with a size in its name")
    lo, hi = math.log10(min(sizes)), math.log10(max(sizes))
    if hi == lo:
        lo, hi = lo - 0.5, hi + 0.5
    values = [v for pts in series.values() for v in pts.values()]
    if log_y:
        ylo = math.floor(math.log10(max(min(values), 1e-3)))
        yhi = max(math.ceil(math.log10(max(values))), ylo + 1)
        ticks = [10.0 ** e for e in range(ylo, yhi + 1)]
    else:
        ymax = max(values) * 1.1
        step = nice_step(ymax)
        ymax = math.ceil(ymax / step) * step
        ticks = [i * step for i in range(int(round(ymax / step)) + 1)]

    def x(size):
        return left + (math.log10(size) - lo) / (hi - lo) * pw

    def y(v):
        if log_y:
            return top + ph - (math.log10(max(v, 1e-3)) - ylo) / (yhi - ylo) * ph
        return top + ph - v / ymax * ph

    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}" '
           'font-family="sans-serif" font-size="12">',
           f'<rect width="{w}" height="{h}" fill="white"/>',
           f'<text x="{left + pw / 2}" y="22" text-anchor="middle" font-size="14">{escape(title)}</text>']
    for v in ticks:
        out.append(f'<line x1="{left}" y1="{y(v):.1f}" x2="{left + pw}" y2="{y(v):.1f}" stroke="#ddd"/>')
        out.append(f'<text x="{left - 6}" y="{y(v) + 4:.1f}" text-anchor="end">{v:g}</text>')
    for e in range(math.floor(lo), math.ceil(hi) + 1):
        s = 10 ** e
        if lo - 1e-9 <= e <= hi + 1e-9:
            out.append(f'<line x1="{x(s):.1f}" y1="{top}" x2="{x(s):.1f}" y2="{top + ph}" stroke="#ddd"/>')
            out.append(f'<text x="{x(s):.1f}" y="{top + ph + 16}" text-anchor="middle">{s:,}</text>')
    out.append(f'<rect x="{left}" y="{top}" width="{pw}" height="{ph}" fill="none" stroke="#333"/>')
    out.append(f'<text x="{left + pw / 2}" y="{h - 10}" text-anchor="middle">size (items, log scale)</text>')
    out.append(f'<text transform="translate(16,{top + ph / 2}) rotate(-90)" text-anchor="middle">'
               f'ns per item{" (log scale)" if log_y else ""}</text>')
    for i, (family, pts) in enumerate(sorted(series.items())):
        colour = COLOURS[i % len(COLOURS)]
        xy = [(x(s), y(pts[s])) for s in sorted(pts)]
        out.append('<polyline fill="none" stroke="{}" stroke-width="2" points="{}"/>'.format(
            colour, " ".join(f"{a:.1f},{b:.1f}" for a, b in xy)))
        for a, b in xy:
            out.append(f'<circle cx="{a:.1f}" cy="{b:.1f}" r="3" fill="{colour}"/>')
        ly = top + 10 + i * 18
        out.append(f'<line x1="{left + pw + 12}" y1="{ly}" x2="{left + pw + 32}" y2="{ly}" stroke="{colour}" '
                   'stroke-width="2"/>')
        out.append(f'<text x="{left + pw + 38}" y="{ly + 4}">{escape(family)}</text>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def escape(s):
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def main(argv):
    args = [a for a in argv if not a.startswith("--")]
    title = "ns per item against size"
    log_y = False
    for a in argv:
        if a.startswith("--title="):
            title = a[len("--title="):]
        elif a == "--log-y":
            log_y = True
        elif a.startswith("--"):
            raise SystemExit(f"bench-chart: unknown option {a}")
    if len(args) != 2:
        raise SystemExit(__doc__)
    with open(args[0]) as f:
        data = json.load(f)
    svg = chart(points(data), title, log_y)
    with open(args[1], "w") as f:
        f.write(svg)


if __name__ == "__main__":
    main(sys.argv[1:])
