#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds everything and runs every test.
# Usage: scripts/test.sh [--sanitize] [ctest arguments...]
#   --sanitize  builds in build-sanitize/ with AddressSanitizer and
#               UndefinedBehaviorSanitizer and runs the suite there: any
#               finding (a bad access, a leak, undefined behaviour) fails its test.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${PACKAGES_BUILD[@]}" "${PACKAGES_TEST[@]}"

build=build
flags=()
if [ "${1:-}" = "--sanitize" ]; then
  shift
  build=build-sanitize
  flags=(-DWORKBENCH_SANITIZE=ON -DWORKBENCH_BENCH=OFF)
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:${ASAN_OPTIONS:-}"
  export UBSAN_OPTIONS="print_stacktrace=1:${UBSAN_OPTIONS:-}"
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWORKBENCH_TESTS=ON -DWORKBENCH_BENCH=ON "${flags[@]}"
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
