#!/usr/bin/env bash
# Builds the web version with Debian's emscripten into build-web/ and runs its tests under node.
# The served site is build-web/site/ (skarvik.js, skarvik.wasm, skarvik.data and the page).
# Usage: tools/web-build.sh [--no-tests]
# CMAKE_BUILD_PARALLEL_LEVEL, when set, is the number of parallel jobs (default: every processor).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
tools/setup.sh --web
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
# The content (sprites, sounds, the release database) is made by native tools: the native build's
# content folder is what the web app packages.
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build -j "$jobs" --target content_assets
# Debian's emscripten finds its optimizer's parser (acorn) among Debian's node modules.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTOR_WEB_CONTENT_DIR="$PWD/build/content" >/dev/null
cmake --build build-web -j "$jobs"
# What a browser downloads, gzipped, against its budget.
tools/web-size.sh build-web/site
if [ "${1:-}" != "--no-tests" ]; then
  ctest --test-dir build-web --output-on-failure -j "$jobs"
fi
