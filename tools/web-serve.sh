#!/usr/bin/env bash
# Serves the web build's site (build-web/site, made by tools/web-build.sh) on http://127.0.0.1:8080/.
# Usage: tools/web-serve.sh [--port=8080] [--root=build-web/site] [--host=127.0.0.1] [--verbose]
set -euo pipefail
exec node "$(dirname "$0")/web-serve.js" "$@"
