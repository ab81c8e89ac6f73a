#!/usr/bin/env bash
# The game's headless frame in wasm under node against the native one: the same seeded bot games
# (the same frames and scores in both, adverts between them), each run timed whole and as a
# one-frame run; the difference over the frames between is the time of the game's frames without
# the start-up (content loading, wasm compilation). Runs alternate native and wasm, so a drift of the
# machine's speed touches both; medians over the rounds.
# Usage: tools/web-bench.sh [rounds, default 7] [games, default 5] [seed, default 8]
# Needs the native app (build/app/skarvik) and the web app (build-web/site/skarvik.js).
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-7}
games=${2:-5}
seed=${3:-8}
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
  env -u DISPLAY -u WAYLAND_DISPLAY "$@" --backend=headless --bot --seed="$seed" --bot-games="$games" \
    --persistent-data-dir="$data/prefs-$RANDOM" >"$data/out" 2>&1
  end=$(date +%s%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", (b - a) / 1e9 }'
}
# Microseconds a frame: the whole game's time less the one-frame run's, over the frames between.
per_frame() { awk -v g="$1" -v s="$2" -v f="$frames" 'BEGIN { printf "%.3f\n", (g - s) / (f - 1) * 1e6 }'; }
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

run_native() { timed "$native" "$@"; }
run_web() { timed node --no-experimental-fetch "$web" "$@"; }

# The games both play, and the check that they play the same ones.
run_native >/dev/null
native_ends=$(grep -o 'game over at frame [0-9]*: score [0-9]*' "$data/out" || true)
run_web >/dev/null
web_ends=$(grep -o 'game over at frame [0-9]*: score [0-9]*' "$data/out" || true)
if [ -z "$native_ends" ] || [ "$native_ends" != "$web_ends" ]; then
  echo "The two builds did not play the same games:" >&2
  diff <(echo "$native_ends") <(echo "$web_ends") >&2 || true
  exit 1
fi
last=$(echo "$native_ends" | tail -1)
frames=$(echo "$last" | sed 's/game over at frame \([0-9]*\):.*/\1/')
echo "seed $seed, $games games, the last $last (both builds); $rounds rounds"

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
