#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and UBSan, as
# scripts/fuzz.sh runs them, without fuzzing: CI builds them so that the clang build
# stays green.
#   ./scripts/fuzz_build.sh [TARGET...]      (default: every target)
# The build folder is build-fuzz (BUILD_DIR overrides it); the shared ccache keeps
# a second build cheap.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build-fuzz}
targets=("$@")
if ((${#targets[@]} == 0)); then
  targets=($(sed -n 's/^quenlow_fuzz(\([a-z_]*\).*/\1/p' fuzz/CMakeLists.txt))
fi
CC=${CC:-clang} CXX=${CXX:-clang++} cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUENLOW_FUZZ=ON -DQUENLOW_ASAN=ON -DQUENLOW_WERROR="${QUENLOW_WERROR:-OFF}" \
  -DQUENLOW_BUILD_TESTS=OFF -DQUENLOW_BUILD_BENCH=OFF
cmake --build "$build" ${JOBS:+-j"$JOBS"} --target "${targets[@]/#/fuzz_}"
