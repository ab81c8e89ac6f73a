#!/usr/bin/env bash
# Installs every Debian 12 package the build, the tests and the game need (with --web: those of the
# web build; with --web-test: those of the browser test). Run as root; without root it prints the
# apt-get line to run.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  g++ clang-14 libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libgles2-mesa-dev libegl1-mesa-dev libgl1-mesa-dri
  libopenal-dev libpugixml-dev libbox2d-dev libstb-dev libtweeny-dev
  libfreetype-dev libharfbuzz-dev fonts-noto-core fonts-noto-cjk python3-fonttools
  fonts-dejavu-core xvfb xauth
  vorbis-tools librsvg2-bin
  ffmpeg libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
)

# --web: what the web build needs on top: Debian's emscripten (3.1.6, its cache frozen, no ports), the
# acorn parser its optimizer loads from node, and dpkg-dev for the Debian source packages of the
# libraries without a web build (pugixml, Box2D, FreeType, HarfBuzz), which the web configure step
# fetches itself (tools/web-sources.sh); the Noto fonts and fonttools, which cut the fonts down to the
# glyphs the shipped texts use for the web download; rsvg-convert renders the page's icons.
# --web-test: what the browser test needs (tools/web-test.sh): Debian's Chromium, cmake, ninja and
# rsvg-convert for the test's own small site, and node and npm for its driver library (unless a node
# with its npm is there already, which Debian's npm package would conflict with).
if [ "${1:-}" = "--web" ]; then
  PACKAGES=(emscripten node-acorn dpkg-dev librsvg2-bin fonts-noto-core fonts-noto-cjk python3-fonttools)
elif [ "${1:-}" = "--web-test" ]; then
  PACKAGES=(chromium cmake ninja-build librsvg2-bin)
  command -v node >/dev/null || PACKAGES+=(nodejs)
  command -v npm >/dev/null || PACKAGES+=(npm)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages. Run as root:" >&2
  echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
