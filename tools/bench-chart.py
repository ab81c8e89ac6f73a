#!/usr/bin/env python3
"""An SVG chart of cost per item against size, from Google Benchmark's JSON output.

Usage:
  tools/bench-chart.py [options] RESULTS.json[@PREFIX] [MORE.json[@PREFIX] ...]

RESULTS.json is what a benchmark program writes with --benchmark_out=FILE
--benchmark_out_format=json (or prints with --benchmark_format=json). With repetitions the
"median" aggregate is used; without, the single run (several runs of one name: their median).

A PREFIX after an input's name is put before the names of its lines ("old.json@before: "), so
two builds' runs of the same benchmarks can share a chart.

Every benchmark whose name matches --filter becomes a point. Its size is one of the arguments
in its name ("BM_Frame/1000/1": argument 1 is 1000, argument 2 is 1), and the other arguments,
with the name and the label, say which line it belongs to.

Options:
  -o, --output FILE     the SVG to write (default: standard output)
  --filter REGEX        benchmarks whose name (without the aggregate suffix) matches; default all
  --size-arg N          the argument that is the size, counting from 1 (default 1)
  --counter NAME        the y value is this counter, taken as nanoseconds per item (for example
                        ns_per_tween); without it, the time of the run divided by the size
  --cpu                 with no counter: CPU time instead of real time
  --per-run             with no counter: the time of a run itself, not divided by the size (for
                        a cost that should not grow: say so with --y-label)
  --series-by WHAT      what names a line: "name" (name and the other arguments, the default),
                        "label" (the label alone) or "both"
  --rename OLD=NEW      replaces text in line names (repeatable), e.g. --rename BM_=
  --title TEXT          the chart's title
  --x-label TEXT        default "size"
  --y-label TEXT        default "ns per item"
  --log-y               a logarithmic y axis (x is always logarithmic)
  --width N, --height N the picture's size in pixels (default 760 x 420)

Example:
  build/bench/tween/bench_tween --benchmark_filter=BySize --benchmark_repetitions=5 \\
      --benchmark_out=tween.json --benchmark_out_format=json
  tools/bench-chart.py tween.json --filter 'BySize/.*/0$' --counter ns_per_tween \\
      --series-by label -o docs/charts/tween-warm.svg

Python 3 standard library only.
"""

import argparse
import json
import math
import re
import statistics
import sys
from xml.sax.saxutils import escape

COLOURS = ["#1f77b4", "#d62728", "#2ca02c", "#ff7f0e", "#9467bd", "#8c564b", "#e377c2", "#17becf",
           "#7f7f7f", "#bcbd22"]
UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def load_points(paths, args):
    """{series: {size: [values]}} from the result files."""
    pattern = re.compile(args.filter) if args.filter else None
    medians, singles = {}, {}
    for given in paths:
        path, _, prefix = given.partition("@")
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
        for b in data.get("benchmarks", []):
            if b.get("error_occurred"):
                continue
            run_name = b.get("run_name", b["name"])
            if pattern and not pattern.search(run_name):
                continue
            kind = b.get("run_type", "iteration")
            if kind == "aggregate" and b.get("aggregate_name") != "median":
                continue
            parts = run_name.split("/")
            # Arguments are the numeric parts; flags such as "manual_time" or "repeats:5" are not.
            numeric = [(i, p) for i, p in enumerate(parts) if i > 0 and re.fullmatch(r"-?\d+", p)]
            if len(numeric) < args.size_arg:
                continue
            index, size_text = numeric[args.size_arg - 1]
            size = int(size_text)
            rest = [p for i, p in enumerate(parts) if i != index and not p.startswith("manual_time")
                    and not p.startswith("real_time") and not p.startswith("repeats:")]
            name = "/".join(rest)
            label = b.get("label", "")
            if args.series_by == "label":
                series = label or name
            elif args.series_by == "both":
                series = f"{name} ({label})" if label else name
            else:
                series = name
            for old, new in args.rename:
                series = series.replace(old, new)
            series = prefix + series
            if args.counter:
                if args.counter not in b:
                    continue
                value = float(b[args.counter])
            else:
                time = float(b["cpu_time" if args.cpu else "real_time"])
                value = time * UNIT_NS.get(b.get("time_unit", "ns"), 1.0) / (1 if args.per_run else size)
            target = medians if kind == "aggregate" else singles
            target.setdefault(series, {}).setdefault(size, []).append(value)
    # A median aggregate wins over the single runs of the same benchmark.
    for series, by_size in singles.items():
        for size, values in by_size.items():
            medians.setdefault(series, {}).setdefault(size, values)
    return {s: {n: statistics.median(v) for n, v in by.items()} for s, by in medians.items()}


def nice_ticks(lo, hi, count=5):
    if hi <= lo:
        hi = lo + 1
    raw = (hi - lo) / count
    mag = 10 ** math.floor(math.log10(raw))
    step = min((m * mag for m in (1, 2, 2.5, 5, 10) if m * mag >= raw), default=10 * mag)
    first = math.floor(lo / step) * step
    ticks, t = [], first
    while not ticks or ticks[-1] < hi - step * 1e-9:
        ticks.append(round(t, 10))
        t += step
    return ticks


def fmt_size(n):
    for div, suffix in ((1e6, "M"), (1e3, "k")):
        if n >= div:
            v = n / div
            return (f"{v:.0f}" if v == int(v) else f"{v:g}") + suffix
    return f"{n:g}"


def fmt_value(v):
    return f"{v:g}" if abs(v) >= 0.01 or v == 0 else f"{v:.1e}"


def render(points, args):
    w, h = args.width, args.height
    left, right, top, bottom = 64, 16, 40 if args.title else 16, 48
    legend_rows = len(points)
    bottom += 18 * legend_rows
    pw, ph = w - left - right, h - top - bottom
    if pw < 50 or ph < 50:
        sys.exit("bench-chart: the picture is too small for the chart and its legend")
    sizes = sorted({n for by in points.values() for n in by})
    values = [v for by in points.values() for v in by.values()]
    if not sizes:
        sys.exit("bench-chart: no benchmark matched")
    xlo, xhi = math.log10(min(sizes)), math.log10(max(sizes))
    if xhi == xlo:
        xlo, xhi = xlo - 0.5, xhi + 0.5
    if args.log_y:
        positive = [v for v in values if v > 0]
        ylo, yhi = math.floor(math.log10(min(positive))), math.ceil(math.log10(max(positive)))
        if yhi == ylo:
            yhi += 1
        yticks = [10 ** e for e in range(int(ylo), int(yhi) + 1)]
        yof = lambda v: top + ph - (math.log10(max(v, 10 ** ylo)) - ylo) / (yhi - ylo) * ph
    else:
        yticks = nice_ticks(0, max(values) * 1.05)
        ylo, yhi = yticks[0], yticks[-1]
        yof = lambda v: top + ph - (v - ylo) / (yhi - ylo) * ph
    xof = lambda n: left + (math.log10(n) - xlo) / (xhi - xlo) * pw

    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}" '
           'font-family="sans-serif" font-size="12">',
           f'<rect width="{w}" height="{h}" fill="white"/>']
    if args.title:
        out.append(f'<text x="{w / 2}" y="22" text-anchor="middle" font-size="15">{escape(args.title)}</text>')
    for t in yticks:
        y = yof(t)
        out.append(f'<line x1="{left}" y1="{y:.1f}" x2="{left + pw}" y2="{y:.1f}" stroke="#ddd"/>')
        out.append(f'<text x="{left - 6}" y="{y + 4:.1f}" text-anchor="end">{fmt_value(t)}</text>')
    decades = range(math.floor(xlo), math.ceil(xhi) + 1)
    xticks = sorted({n for d in decades for n in (10 ** d, 3 * 10 ** d) if xlo - 1e-9 <= math.log10(n) <= xhi + 1e-9}
                    | set(sizes))
    for n in xticks:
        x = xof(n)
        out.append(f'<line x1="{x:.1f}" y1="{top}" x2="{x:.1f}" y2="{top + ph}" stroke="#eee"/>')
        out.append(f'<text x="{x:.1f}" y="{top + ph + 16}" text-anchor="middle">{fmt_size(n)}</text>')
    out.append(f'<rect x="{left}" y="{top}" width="{pw}" height="{ph}" fill="none" stroke="#444"/>')
    out.append(f'<text x="{left + pw / 2}" y="{top + ph + 34}" text-anchor="middle">'
               f'{escape(args.x_label)} (log scale)</text>')
    out.append(f'<text transform="translate(14,{top + ph / 2}) rotate(-90)" text-anchor="middle">'
               f'{escape(args.y_label)}</text>')
    for k, (series, by) in enumerate(sorted(points.items())):
        colour = COLOURS[k % len(COLOURS)]
        pts = [(xof(n), yof(v)) for n, v in sorted(by.items())]
        path = " ".join(f"{x:.1f},{y:.1f}" for x, y in pts)
        out.append(f'<polyline points="{path}" fill="none" stroke="{colour}" stroke-width="2"/>')
        for (x, y), (n, v) in zip(pts, sorted(by.items())):
            out.append(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="3" fill="{colour}">'
                       f'<title>{escape(series)}: {fmt_size(n)}, {v:.4g}</title></circle>')
        ly = top + ph + 52 + 18 * k
        out.append(f'<line x1="{left}" y1="{ly - 4}" x2="{left + 24}" y2="{ly - 4}" stroke="{colour}" '
                   'stroke-width="2"/>')
        out.append(f'<text x="{left + 30}" y="{ly}">{escape(series)}</text>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main():
    p = argparse.ArgumentParser(description="SVG chart of ns per item against size from Google Benchmark JSON.")
    p.add_argument("inputs", nargs="+")
    p.add_argument("-o", "--output")
    p.add_argument("--filter")
    p.add_argument("--size-arg", type=int, default=1)
    p.add_argument("--counter")
    p.add_argument("--cpu", action="store_true")
    p.add_argument("--per-run", action="store_true")
    p.add_argument("--series-by", choices=["name", "label", "both"], default="name")
    p.add_argument("--rename", action="append", default=[], type=lambda s: tuple(s.split("=", 1)))
    p.add_argument("--title", default="")
    p.add_argument("--x-label", default="size")
    p.add_argument("--y-label", default="ns per item")
    p.add_argument("--log-y", action="store_true")
    p.add_argument("--width", type=int, default=760)
    p.add_argument("--height", type=int, default=420)
    args = p.parse_args()
    if args.size_arg < 1:
        p.error("--size-arg counts from 1")
    for r in args.rename:
        if len(r) != 2:
            p.error("--rename takes OLD=NEW")
    svg = render(load_points(args.inputs, args), args)
    if args.output:
        with open(args.output, "w", encoding="utf-8") as f:
            f.write(svg)
    else:
        sys.stdout.write(svg)


if __name__ == "__main__":
    main()
