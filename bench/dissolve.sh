#!/usr/bin/env bash
# The cut cascade's dissolve benchmark (bench/dissolve_bench.cpp): the time of
# one Board::DissolveMatches call over the dissolve's tables of boards and the
# comb, in the release build, pinned to one core, under one virtual X server
# (the board is built over the game's data on an engine with its window).
# Prints one line per table: the worst and the 99th-percentile call.
#
# Usage: bench/dissolve.sh [runs]
# MOSSGARDEN_BENCH_BUILD: the build folder (build-bench); BUILD_JOBS: the
# build's parallel jobs (3); MOSSGARDEN_BENCH_CORES: the one core to pin to,
# as taskset takes it (the last core).
set -euo pipefail
bench_targets=(dissolve_bench game_data)
source "$(dirname "$0")/preamble.sh"
runs="${1:-5}"
core="${MOSSGARDEN_BENCH_CORES:-$(($(nproc) - 1))}"
echo "dissolve benchmark: median of $runs runs a board, pinned to core $core, $(date -u '+%F %H:%M UTC'), load average $(cut -d' ' -f1-3 /proc/loadavg)"
LP_NUM_THREADS=1 taskset -c "$core" "$build/bench/dissolve_bench" --root "$build/game" --runs "$runs"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
