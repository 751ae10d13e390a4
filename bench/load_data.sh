#!/usr/bin/env bash
# The loading benchmark's runs: the game's shared resource set (GameData)
# from the data builder's folder loose and packed, and the level data
# (GameLogicData) of the largest board, each in a process of its own (so each
# peak resident size is its own), under one virtual X server. Prints one line
# per case from load_data (cold and warm milliseconds, peak KiB).
#
# Usage: bench/load_data.sh [runs]
# MOSSGARDEN_BENCH_BUILD: the build folder (build-bench); BUILD_JOBS: the
# build's parallel jobs (3).
set -euo pipefail
bench_targets=(load_data game_data)
# The packed copy of the data builder's folder.
bench_prepare() {
  rm -rf "$1/game-packed"
  "$1/tools/databuild/databuild" --pack "$1/game-packed" >/dev/null
}
source "$(dirname "$0")/preamble.sh"
runs="${1:-5}"
echo "loading benchmark: $runs warm runs each, $(nproc) cores, $(date -u '+%F %H:%M UTC')"
echo "loose:  $("$build/bench/load_data" --root "$build/game" --case gamedata --runs "$runs")"
echo "packed: $("$build/bench/load_data" --root "$build/game-packed" --case gamedata --runs "$runs")"
echo "level:  $("$build/bench/load_data" --root "$build/game" --case level --runs "$runs")"
