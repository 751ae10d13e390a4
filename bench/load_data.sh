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
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MOSSGARDEN_BENCH_BUILD:-$root/build-bench}"
runs="${1:-5}"

if [ -z "${MOSSGARDEN_BENCH_IN_XVFB:-}" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DMOSSGARDEN_TESTS=OFF \
        -DMOSSGARDEN_BENCHMARKS=ON >/dev/null
  cmake --build "$build" -j "${BUILD_JOBS:-3}" --target load_data game_data >/dev/null
  rm -rf "$build/game-packed"
  "$build/tools/databuild/databuild" --pack "$build/game-packed" >/dev/null
  MOSSGARDEN_BENCH_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

export LIBGL_ALWAYS_SOFTWARE=1
export SDL_AUDIODRIVER=dummy
echo "loading benchmark: $runs warm runs each, $(nproc) cores, $(date -u '+%F %H:%M UTC')"
echo "loose:  $("$build/bench/load_data" --root "$build/game" --case gamedata --runs "$runs")"
echo "packed: $("$build/bench/load_data" --root "$build/game-packed" --case gamedata --runs "$runs")"
echo "level:  $("$build/bench/load_data" --root "$build/game" --case level --runs "$runs")"
