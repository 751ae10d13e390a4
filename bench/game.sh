#!/usr/bin/env bash
# The game's start-up and frame benchmark: builds the release bench program
# (game_bench, beside the game's data in <build>/game), makes a user folder
# holding one profile, and starts the game from a copy of it five times at
# one rendering thread and five times at the machine's core count, each
# start a process of its own, under one virtual X server with Mesa's
# software renderer. Prints one table of the medians of the five starts
# (see bench/game_bench.cpp for what each line measures).
#
# Usage: bench/game.sh [starts]
# MOSSGARDEN_BENCH_BUILD: the build folder (build-bench); BUILD_JOBS: the
# build's parallel jobs (3).
set -euo pipefail
bench_targets=(game_bench game_data)
source "$(dirname "$0")/preamble.sh"
starts="${1:-5}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

LP_NUM_THREADS=1 "$build/game/game_bench" --prepare "$work/user" 2>"$work/prepare.err" ||
  { echo "bench/game.sh: the user folder could not be made: $(tail -n 1 "$work/prepare.err")" >&2; exit 1; }

threads=(1 "$(nproc)")
for lp in "${threads[@]}"; do
  : >"$work/lp$lp"
  for ((s = 0; s < starts; s++)); do
    if ! LP_NUM_THREADS=$lp "$build/game/game_bench" --user "$work/user" >>"$work/lp$lp" 2>"$work/start.err"; then
      echo "bench/game.sh: a start failed at LP_NUM_THREADS=$lp: $(tail -n 1 "$work/start.err")" >&2
    fi
    grep -h "^game_bench" "$work/start.err" >&2 || true
  done
done

# The median of one named value over the lines of a file.
median_of() {  # file name
  awk -v key="$2" '{ for (i = 1; i < NF; i += 2) if ($i == key) print $(i + 1) }' "$1" | sort -g |
    awk '{a[NR]=$1} END { if (NR == 0) print "-"; else print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2 }'
}

echo "game benchmark: medians of $starts starts, release build, Mesa llvmpipe under Xvfb, $(nproc) cores, $(date -u '+%F %H:%M UTC')"
printf '%-58s' "measure"
for lp in "${threads[@]}"; do printf '%18s' "LP_NUM_THREADS=$lp"; done
echo
rows=(
  "first_present_ms|process start to the first presented frame (ms)"
  "main_menu_ms|process start to the first frame of the main menu (ms)"
  "level_ms|process start to the first frame of level 1-1 (ms)"
  "game_load_ms|game-loading screen, shown to answered (ms)"
  "level_load_ms|level-loading screen, shown to answered (ms)"
  "frame_ms|level 1-1 frame time, median (ms)"
  "frame_p95_ms|level 1-1 frame time, 95th percentile (ms)"
  "engine_cpu_ms|engine frame steps, main-thread CPU per frame (ms)"
  "engine_nodraw_cpu_ms|  the same without draw and present (ms)"
  "game_cpu_ms|game update, main-thread CPU per frame (ms)"
  "rss_kib|resident memory in level 1-1 (KiB)"
  "frames|level 1-1 frames measured"
  "player_faults|scripted player's give-ups"
)
for row in "${rows[@]}"; do
  printf '%-58s' "${row#*|}"
  for lp in "${threads[@]}"; do printf '%18s' "$(median_of "$work/lp$lp" "${row%%|*}")"; done
  echo
done
for lp in "${threads[@]}"; do
  echo "LP_NUM_THREADS=$lp: $(wc -l <"$work/lp$lp") of $starts starts measured"
done
