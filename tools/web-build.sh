#!/usr/bin/env bash
# Builds the web version with Debian's emscripten into build-web/ and runs its unit tests under node.
# Usage: tools/web-build.sh [--no-tests]
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh --web
# Debian's emscripten finds its optimizer's parser (acorn) among Debian's node modules.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-web -j "$(nproc)"
if [ "${1:-}" != "--no-tests" ]; then
  ctest --test-dir build-web --output-on-failure -j "$(nproc)"
fi
