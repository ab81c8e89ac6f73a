#!/usr/bin/env bash
# Builds the web version with Debian's emscripten into build-web/ and runs its unit tests under node.
# Usage: tools/web-build.sh [--no-tests]
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh --web
# Debian's emscripten finds its optimizer's parser (acorn) among Debian's node modules.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
# CMAKE_BUILD_PARALLEL_LEVEL, when set, bounds the build and the test runs (a shared machine).
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
cmake --build build-web -j "$jobs"
if [ "${1:-}" != "--no-tests" ]; then
  ctest --test-dir build-web --output-on-failure -j "$jobs"
fi
