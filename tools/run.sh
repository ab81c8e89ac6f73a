#!/usr/bin/env bash
# Builds the game and runs it. Arguments go to the game (for example --backend=headless).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target skarvik -j "$(nproc)"
exec build/app/skarvik "$@"
