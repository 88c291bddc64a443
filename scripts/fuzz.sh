#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and UBSan, and
# runs each for TIME seconds (default 600) on a working copy of its seed corpus.
#   ./scripts/fuzz.sh [TIME] [TARGET...]
# Findings (crash-*, leak-*, timeout-*, oom-*) are written to build-fuzz/findings/<target>/;
# the script fails when any target found something. New inputs stay in
# build-fuzz/corpus/<target>/; copy the useful ones to fuzz/corpus/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
time=${1:-600}
shift || true
build=${BUILD_DIR:-build-fuzz}
targets=("$@")
if ((${#targets[@]} == 0)); then
  targets=($(sed -n 's/^quenlow_fuzz(\([a-z_]*\).*/\1/p' fuzz/CMakeLists.txt))
fi
BUILD_DIR=$build ./scripts/fuzz_build.sh "${targets[@]}"
export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
# The sprite target draws through the system's GL stack, whose own leaks are not ours.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
failed=()
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target" findings="$build/findings/$target"
  mkdir -p "$corpus" "$findings"
  cp -n fuzz/corpus/"$target"/* "$corpus"/ 2>/dev/null || true
  echo "== $target: $time s"
  if ! "$build/fuzz/fuzz_$target" "$corpus" -max_total_time="$time" -timeout=10 -rss_limit_mb=2048 \
      -max_len=65536 -artifact_prefix="$findings/" -print_final_stats=1 >"$build/fuzz_$target.log" 2>&1; then
    failed+=("$target")
    tail -n 40 "$build/fuzz_$target.log"
  else
    grep -E '^stat::number_of_executed_units|^Done' "$build/fuzz_$target.log" || true
  fi
done
if ((${#failed[@]})); then
  echo "findings in: ${failed[*]}"
  exit 1
fi
echo "no findings"
