#!/usr/bin/env bash
# Builds every fuzz target with clang and libFuzzer in the cheapest form (-O0, no
# sanitizers, warnings as errors), as CI does, so that the clang build stays green.
# scripts/fuzz_build.sh makes the instrumented build that scripts/fuzz.sh runs.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build-fuzz-check}
CC=${CC:-clang} CXX=${CXX:-clang++} cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Sanitize \
  -DQUENLOW_FUZZ=ON -DQUENLOW_ASAN=OFF -DQUENLOW_WERROR=ON -DQUENLOW_BUILD_TESTS=OFF -DQUENLOW_BUILD_BENCH=OFF
targets=($(sed -n 's/^quenlow_fuzz(\([a-z_]*\).*/\1/p' fuzz/CMakeLists.txt))
TIMEFORMAT='%R %U %S'
{ time cmake --build "$build" --target "${targets[@]/#/fuzz_}" 2>&1; } 2>"$build/build-time.txt"
awk '{ printf "clang fuzz build cost: %.0f CPU s, %.0f wall s\n", $2 + $3, $1 }' "$build/build-time.txt"
