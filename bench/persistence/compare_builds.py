#!/usr/bin/env python3
"""Runs two builds of a benchmark program in turn and prints the medians side by side.

    bench/persistence/compare_builds.py OLD_PROGRAM NEW_PROGRAM [--rounds=N] [--out=NEW.json] [ARGS...]

Each round runs OLD_PROGRAM, then NEW_PROGRAM, with ARGS (e.g. --benchmark_filter=...
--benchmark_repetitions=3) and JSON output; a passing load on a shared machine then weighs on both
alike. The table gives per benchmark the median of every repetition of every round, for each
build, and new / old. --out keeps the new build's runs of all rounds as one Google Benchmark JSON
file (for tools/bench-chart.py).
"""

import json
import statistics
import subprocess
import sys
import tempfile
from collections import defaultdict

UNITS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def run(program, args):
    with tempfile.NamedTemporaryFile(suffix=".json") as f:
        subprocess.run([program, f"--benchmark_out={f.name}", "--benchmark_out_format=json", *args],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return json.load(open(f.name))


def times(data, into):
    for b in data["benchmarks"]:
        if b.get("run_type") == "aggregate" or b.get("error_occurred"):
            continue
        into[b.get("run_name", b["name"])].append(b["real_time"] * UNITS[b.get("time_unit", "ns")])


def main(argv):
    rounds, out, rest = 3, None, []
    for a in argv:
        if a.startswith("--rounds="):
            rounds = int(a.split("=", 1)[1])
        elif a.startswith("--out="):
            out = a.split("=", 1)[1]
        else:
            rest.append(a)
    if len(rest) < 2:
        raise SystemExit(__doc__)
    old, new, args = rest[0], rest[1], rest[2:]
    old_t, new_t = defaultdict(list), defaultdict(list)
    kept = None
    for _ in range(rounds):
        times(run(old, args), old_t)
        data = run(new, args)
        times(data, new_t)
        if kept is None:
            kept = data
        else:
            kept["benchmarks"].extend(data["benchmarks"])
    if out:
        # Only the single runs: the chart takes the mean of a size's runs when there is no median.
        kept["benchmarks"] = [b for b in kept["benchmarks"] if b.get("run_type") != "aggregate"]
        json.dump(kept, open(out, "w"), indent=1)
    print(f"{'benchmark':<48} {'old':>12} {'new':>12} {'new/old':>8}   (medians of {rounds} rounds, ns)")
    for name in new_t:
        o = statistics.median(old_t[name]) if old_t.get(name) else float("nan")
        n = statistics.median(new_t[name])
        print(f"{name:<48} {o:12.0f} {n:12.0f} {n / o:8.2f}")


if __name__ == "__main__":
    main(sys.argv[1:])
