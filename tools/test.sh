#!/usr/bin/env bash
# Builds and runs the whole test suite: the normal build, then the same suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, then a short run of every fuzz target.
# Usage: tools/test.sh [--quick]   (--quick: the normal build only)
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup.sh
JOBS=$(nproc)
PASSED=0
LOG=$(mktemp)
trap 'rm -f "$LOG"' EXIT

# Runs ctest on a build folder and adds its count of passed tests.
run_suite() {
  local dir=$1
  shift
  "$@" ctest --test-dir "$dir" --output-on-failure -j "$JOBS" | tee "$LOG"
  local n
  n=$(sed -n 's/.*tests passed, 0 tests failed out of \([0-9][0-9]*\).*/\1/p' "$LOG")
  PASSED=$((PASSED + ${n:-0}))
}

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$JOBS"
run_suite build

if [ "${1:-}" != "--quick" ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVANTOR_SANITIZE=ON -DVANTOR_BUILD_BENCH=OFF >/dev/null
  cmake --build build-asan -j "$JOBS"
  run_suite build-asan env ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

  tools/fuzz.sh 20
fi

echo
echo "tests: $PASSED passed, 0 failed"
