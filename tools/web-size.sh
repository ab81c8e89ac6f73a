#!/usr/bin/env bash
# Prints the download of the web app: skarvik.wasm, skarvik.js and skarvik.data as built and as
# gzip -9 sends them, and checks them against the budget (the wasm under 1 MB gzipped, the three
# together under 3 MB; MB = 1,000,000 bytes). Exit status 1 when a budget is exceeded.
# Usage: tools/web-size.sh [site folder, default build-web/site]
set -euo pipefail
cd "$(dirname "$0")/.."
site=${1:-build-web/site}
wasm_budget=1000000
total_budget=3000000

total=0
total_gz=0
status=0
printf '%-14s %12s %12s\n' file bytes gzipped
for f in skarvik.wasm skarvik.js skarvik.data; do
  if [ ! -f "$site/$f" ]; then
    echo "$site/$f is missing: build the web app first (tools/web-build.sh)" >&2
    exit 2
  fi
  bytes=$(stat -c %s "$site/$f")
  gz=$(gzip -9 -c "$site/$f" | wc -c)
  printf '%-14s %12d %12d\n' "$f" "$bytes" "$gz"
  total=$((total + bytes))
  total_gz=$((total_gz + gz))
  if [ "$f" = skarvik.wasm ] && [ "$gz" -ge "$wasm_budget" ]; then
    echo "skarvik.wasm is over its budget of $wasm_budget bytes gzipped" >&2
    status=1
  fi
done
printf '%-14s %12d %12d\n' total "$total" "$total_gz"
if [ "$total_gz" -ge "$total_budget" ]; then
  echo "The download is over its budget of $total_budget bytes gzipped" >&2
  status=1
fi
exit $status
