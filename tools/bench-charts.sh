#!/bin/sh
# Remakes the charts of docs/PERFORMANCE.md (docs/charts/*.svg): runs the benchmarks over sizes
# with Google Benchmark's JSON output and draws each curve with tools/bench-chart.py.
#
#   tools/bench-charts.sh [BUILD_DIR] [CHART...]
#
# BUILD_DIR defaults to build (a RelWithDebInfo or Release build with the benchmarks built:
# cmake --build build --target benchmarks). CHART names pick some of the charts (default all):
# tweens, routines. Each run's JSON is kept beside its charts (docs/charts/<name>.json), so a
# chart can be redrawn without running again: tools/bench-chart.py docs/charts/<name>.json ...
# VANTOR_CHART_REPETITIONS (default 5) sets the repetitions whose median each point is.
#
# Another curve: add a case below that runs its benchmark into $OUT/<name>.json and calls
# tools/bench-chart.py on it (see the header of that script for its arguments).
set -eu
cd "$(dirname "$0")/.."
BUILD=${1:-build}
[ $# -gt 0 ] && shift
CHARTS=${*:-tweens routines}
OUT=docs/charts
REPS=${VANTOR_CHART_REPETITIONS:-5}
mkdir -p "$OUT"

run() {  # run BINARY NAME FILTER: the benchmarks matching FILTER into $OUT/NAME.json
  # Repetitions of all cases interleaved, so a load that comes and goes on the machine spreads over
  # the whole curve instead of bending it at one size.
  "$BUILD/$1" --benchmark_filter="$3" --benchmark_repetitions="$REPS" --benchmark_report_aggregates_only=true \
    --benchmark_enable_random_interleaving=true --benchmark_out="$OUT/$2.json" --benchmark_out_format=json
}
chart() {  # chart NAME OUTPUT-SVG ARGS...: draws from $OUT/NAME.json
  name=$1 svg=$2
  shift 2
  python3 tools/bench-chart.py "$OUT/$name.json" -o "$OUT/$svg" "$@"
  echo "wrote $OUT/$svg"
}

for c in $CHARTS; do
  case $c in
    tweens)
      run bench/tween/bench_tween tweens 'BySize'
      chart tweens tweens-warm.svg --filter 'BySize/[0-9]+/[01]/0/' --counter ns_per_tween --series-by label \
        --title 'A frame of N float tweens with an update callback (warm)' \
        --x-label 'tweens' --y-label 'ns per tween'
      chart tweens tweens-cold.svg --filter 'BySize/[0-9]+/[01]/1/' --counter ns_per_tween --series-by label \
        --title 'The same frame after a 64 MiB walk (cold)' \
        --x-label 'tweens' --y-label 'ns per tween'
      ;;
    routines)
      run bench/host/bench_routines routines 'BySize|WaitingRoutines'
      chart routines routines-stepping.svg --filter 'StepRoutinesBySize' \
        --rename 'BM_StepRoutinesBySize=routines each waiting one frame, resumed' \
        --title 'A frame resuming N routines' --x-label 'routines' --y-label 'ns per routine'
      chart routines routines-waiting.svg --filter 'FrameWithWaitingRoutines' --per-run \
        --rename 'BM_FrameWithWaitingRoutines=routines waiting on seconds' \
        --title 'A frame with N routines waiting (whole frame)' \
        --x-label 'routines waiting' --y-label 'ns per frame'
      ;;
    *) echo "bench-charts: no chart named $c" >&2; exit 2 ;;
  esac
done
