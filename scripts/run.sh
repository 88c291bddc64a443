#!/usr/bin/env bash
# Configures, builds and starts the game on the sample game folder (game/).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DQUENLOW_WERROR="${QUENLOW_WERROR:-OFF}"
cmake --build "$build" --target quenlow_game
export QUENLOW_PROGRAM_DIR=${QUENLOW_PROGRAM_DIR:-$PWD/game}
exec "$build/app/quenlow_game"
