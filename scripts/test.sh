#!/usr/bin/env bash
# Configures, builds and runs every test under AddressSanitizer and UBSan (the
# first finding stops its test). The build is -O0 without debug info, the
# cheapest there is; it has a folder of its own (build-sanitize), apart from the
# optimised build of the game and the benchmarks (build).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build-sanitize}
cmake -S . -B "$build" -G Ninja -DQUENLOW_WERROR="${QUENLOW_WERROR:-OFF}" \
  -DCMAKE_BUILD_TYPE=Sanitize -DQUENLOW_ASAN=ON -DQUENLOW_BUILD_BENCH=ON
# The build's CPU seconds (user + sys of every compiler and linker): a figure, so
# that every change shows what it costs (printed before the tests run and again at the end).
TIMEFORMAT='%R %U %S'
{ time cmake --build "$build" 2>&1; } 2>"$build/build-time.txt"
cost=$(awk '{ printf "build cost: %.0f CPU s (user %.0f, sys %.0f), %.0f wall s", $2 + $3, $2, $3, $1 }' \
  "$build/build-time.txt")
echo "$cost"
# Again at the very end, passed or failed, where a reader of the log looks first.
trap 'echo "$cost"' EXIT
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
# CTest keeps every core busy with test programs, so the software renderer's own
# rasterizer threads only add switching between threads: drawing on the calling
# thread costs a sixth less CPU, and the pictures are the same.
export LP_NUM_THREADS=${LP_NUM_THREADS:-0}
# The suppressions name only leaks inside the system's GL, SDL and fontconfig libraries.
# The leak check's own walk of the dynamic TLS of the GL driver's threads can crash at
# exit (a stale entry), so that TLS is not tracked; the leak check itself stays on.
export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}
# A command given in QUENLOW_BESIDE_TESTS (CI's clang check) runs beside the tests, from
# when the build is done: the game's runs leave about a quarter of the cores idle while
# they wait on their display and clock, which the check fills. Its output follows the
# tests', and its failure fails the run.
beside=""
if [ -n "${QUENLOW_BESIDE_TESTS:-}" ]; then
  beside_log=$(cd "$build" && pwd)/beside-tests.log
  bash -c "$QUENLOW_BESIDE_TESTS" >"$beside_log" 2>&1 &
  beside=$!
fi
status=0
(cd "$build" && ctest --output-on-failure -j"$(nproc)") || status=$?
if [ -n "$beside" ]; then
  beside_status=0
  wait "$beside" || beside_status=$?
  cat "$beside_log"
  [ "$beside_status" -eq 0 ] || { echo "beside the tests: '$QUENLOW_BESIDE_TESTS' failed ($beside_status)"; status=1; }
fi
exit "$status"
