#!/usr/bin/env bash
# The browser test of the web build: the site (build-web/site, made by tools/web-build.sh) served by
# tools/web-serve.js and played in Debian's headless Chromium at two phone sizes (tests/web/).
# Usage: tools/web-test.sh [--fixture] [--readme]
#   --fixture  test the page, server and service worker around the test fixture's stand-in app
#              (tests/web/fixtures/, built into build-web-fixture/) instead of the web build
#   --readme   also write docs/web-screenshot.png (390x844) and docs/web-screenshot-landscape.png (844x390)
# Screenshots of each step go to build-web/web-test-artifacts/ (build-web-fixture/... with --fixture).
set -euo pipefail
cd "$(dirname "$0")/.."

fixture=0
readme=0
for arg in "$@"; do
  case "$arg" in
    --fixture) fixture=1 ;;
    --readme) readme=1 ;;
    *) echo "usage: tools/web-test.sh [--fixture] [--readme]" >&2; exit 2 ;;
  esac
done

if [ "$fixture" = 1 ] && [ "$readme" = 1 ]; then
  echo "web-test: --readme takes its picture from the game, not from the fixture" >&2
  exit 2
fi

tools/setup.sh --web-test

if [ "$fixture" = 1 ]; then
  cmake -S tests/web/fixtures -B build-web-fixture -G Ninja >/dev/null
  cmake --build build-web-fixture
  export SKARVIK_SITE=$PWD/build-web-fixture/site SKARVIK_WEB_FIXTURE=1
  export SKARVIK_WEB_ARTIFACTS=$PWD/build-web-fixture/web-test-artifacts
else
  export SKARVIK_SITE=$PWD/build-web/site
  export SKARVIK_WEB_ARTIFACTS=$PWD/build-web/web-test-artifacts
  for f in index.html sw.js skarvik.js skarvik.wasm skarvik.data; do
    if [ ! -f "$SKARVIK_SITE/$f" ]; then
      echo "web-test: the web build's site is missing ($SKARVIK_SITE/$f): run tools/web-build.sh first" >&2
      echo "          (tools/web-test.sh --fixture tests the page, server and service worker without the game)" >&2
      exit 1
    fi
  done
fi
if [ "$readme" = 1 ]; then
  export SKARVIK_WEB_README_SHOT=$PWD/docs/web-screenshot.png
fi
rm -rf "$SKARVIK_WEB_ARTIFACTS"

# The driver library, at the version of the lock file, in the test's own folder.
if [ ! -d tests/web/node_modules/playwright-core ] ||
   [ tests/web/package-lock.json -nt tests/web/node_modules/.package-lock.json ]; then
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
fi

node --test tests/web/server.test.js
node tests/web/browser.test.js
