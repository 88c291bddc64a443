#!/usr/bin/env bash
# Configures, builds and starts the game on the sample game folder: game/ copied into
# the build tree with its data built from game/data-src (the target sample_game).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DQUENLOW_WERROR="${QUENLOW_WERROR:-OFF}"
cmake --build "$build" --target quenlow_game sample_game
case "$build" in /*) built_game=$build/game ;; *) built_game=$PWD/$build/game ;; esac
export QUENLOW_PROGRAM_DIR=${QUENLOW_PROGRAM_DIR:-$built_game}
exec "$build/app/quenlow_game"
