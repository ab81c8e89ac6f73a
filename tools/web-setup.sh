#!/usr/bin/env bash
# Installs what the web build needs on top of tools/setup.sh: Debian's emscripten (3.1.6, its cache
# frozen, no ports) and the acorn parser its optimizer loads from node. Run as root; without root it
# prints the apt-get line to run. The libraries without a web build in Debian (pugixml, Box2D) are
# fetched as Debian source packages by the web configure step itself (tools/web-sources.sh).
set -euo pipefail

PACKAGES=(emscripten node-acorn dpkg-dev)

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
