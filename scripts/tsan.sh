#!/usr/bin/env bash
# Builds and runs, under ThreadSanitizer, the tests whose code runs threads of its own:
# the skinning workers (graphics and field), the sound output's owner thread that
# watches the device, and the web engine's load thread (the app's web view tests).
# Every race found stops its test.
#   ./scripts/tsan.sh            (JOBS=n limits the build's jobs)
# The build folder is build-tsan (BUILD_DIR overrides it): -O0 without debug info, as
# the AddressSanitizer build, apart from it and from the optimised build.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build-tsan}
cmake -S . -B "$build" -G Ninja -DQUENLOW_WERROR="${QUENLOW_WERROR:-OFF}" \
  -DCMAKE_BUILD_TYPE=Sanitize -DQUENLOW_TSAN=ON -DQUENLOW_ASAN=OFF -DQUENLOW_BUILD_BENCH=OFF
cmake --build "$build" ${JOBS:+-j"$JOBS"} --target graphics_tests field_tests platform_sound_tests app_tests
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export LP_NUM_THREADS=${LP_NUM_THREADS:-0}
# The system's libraries (GL, SDL, the web toolkit) are not instrumented: what they
# share between their own threads is theirs to keep; tests/tsan.supp names only them.
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp}
status=0
run() {
  local program=$1 filter=$2
  echo "== $program --gtest_filter=$filter"
  "$build/tests/$program" --gtest_filter="$filter" || status=1
}
run graphics/graphics_tests 'MeshTest.*'
run field/field_tests 'FieldModelTest.*:FieldMapTest.*Skin*:Pieces/SharedSkinTest.*'
run sound/platform_sound_tests 'SoundOutputLossTest.*:OutputReturnTest.*'
run app/app_tests 'XWebViewTest.*:NewsPageTest.*'
exit "$status"
