#!/usr/bin/env bash
# Builds the game and everything it needs to run (its content: sprites, sounds, panels, the release
# database), then runs it. Arguments go to the game (for example --backend=headless; --help lists
# them).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target skarvik -j "$(nproc)"
exec build/app/skarvik "$@"
