#!/usr/bin/env bash
# The game's headless frame in wasm under node against the native one: the same seeded bot game
# (one whole game, the same frames and score in both), each timed whole and as a one-frame run; the
# difference over the frames between is the time of the game's frames without the start-up (content
# loading, wasm compilation). Runs alternate native and wasm, so a drift of the machine's speed
# touches both; medians over the rounds.
# Usage: tools/web-bench.sh [rounds, default 7] [seed, default 8]
# Needs the native app (build/app/skarvik) and the web app (build-web/site/skarvik.js).
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-7}
seed=${2:-8}
native=build/app/skarvik
web=build-web/site/skarvik.js
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
for f in "$native" "$web"; do
  [ -f "$f" ] || { echo "$f is missing: build it first (cmake --build build; tools/web-build.sh)" >&2; exit 2; }
done

# Wall seconds of one run; its output goes to $data/out.
timed() {
  local start end
  start=$(date +%s%N)
  env -u DISPLAY -u WAYLAND_DISPLAY "$@" --backend=headless --bot --seed="$seed" \
    --persistent-data-dir="$data/prefs-$RANDOM" >"$data/out" 2>&1
  end=$(date +%s%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", (b - a) / 1e9 }'
}
# Microseconds a frame: the whole game's time less the one-frame run's, over the frames between.
per_frame() { awk -v g="$1" -v s="$2" -v f="$frames" 'BEGIN { printf "%.3f\n", (g - s) / (f - 1) * 1e6 }'; }
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

run_native() { timed "$native" "$@"; }
run_web() { timed node --no-experimental-fetch "$web" "$@"; }

# The game both play, and the check that they play the same one.
run_native >/dev/null
native_end=$(grep -o 'game over at frame [0-9]*: score [0-9]*' "$data/out")
run_web >/dev/null
web_end=$(grep -o 'game over at frame [0-9]*: score [0-9]*' "$data/out")
if [ -z "$native_end" ] || [ "$native_end" != "$web_end" ]; then
  echo "The two builds did not play the same game: native \"$native_end\", wasm \"$web_end\"" >&2
  exit 1
fi
frames=$(echo "$native_end" | sed 's/game over at frame \([0-9]*\):.*/\1/')
echo "seed $seed: $native_end (both builds), $rounds rounds"

: >"$data/native"
: >"$data/web"
: >"$data/ratio"
: >"$data/native-start"
: >"$data/web-start"
for ((r = 0; r < rounds; ++r)); do
  ng=$(run_native)
  ns=$(run_native --frames=1)
  wg=$(run_web)
  ws=$(run_web --frames=1)
  n=$(per_frame "$ng" "$ns")
  w=$(per_frame "$wg" "$ws")
  echo "$n" >>"$data/native"
  echo "$w" >>"$data/web"
  awk -v w="$w" -v n="$n" 'BEGIN { printf "%.4f\n", w / n }' >>"$data/ratio"
  echo "$ns" >>"$data/native-start"
  echo "$ws" >>"$data/web-start"
done
printf 'frame, native:   %8.1f us (median)\n' "$(median <"$data/native")"
printf 'frame, wasm:     %8.1f us (median)\n' "$(median <"$data/web")"
printf 'wasm / native:   %8.2f (median of the rounds'"'"' ratios)\n' "$(median <"$data/ratio")"
printf 'start-up to the first frame, native: %.3f s, wasm under node: %.3f s (medians)\n' \
  "$(median <"$data/native-start")" "$(median <"$data/web-start")"
