#!/usr/bin/env bash
# The game's start-up and frame benchmark: builds the release bench program
# (game_bench, beside the game's data in <build>/game), makes a user folder
# holding one profile, and starts the game from a copy of it five times at
# one rendering thread and five times at the machine's core count, each
# start a process of its own, under one virtual X server with Mesa's
# software renderer. Each start runs the game twice, on the scripted runs'
# manual clock (1/30 s a frame) and on the real clock (its timed animation at
# its own length, 150 level frames), and the floor program
# (bench/first_picture_floor.cpp: the engine's window and GL context
# presenting one clear) once. Prints one table of the medians of the five
# starts (see bench/game_bench.cpp for what each line measures): the manual
# clock's lines, then the real clock's timed animation, frames and work, and
# the main-thread CPU to the first picture beside the floor's.
#
# With a second game folder (another build's <build>/game, made by this
# script from another checkout), the two programs start in turns, start by
# start, so that both meet the same machine, and the table gives both.
# Each start preloads the shader compile counter (bench/compile_counter.cpp).
# The table closes with the machine's load over the whole run.
#
# Usage: bench/game.sh [starts] [other game folder]
# MOSSGARDEN_BENCH_BUILD: the build folder (build-bench); BUILD_JOBS: the
# build's parallel jobs (3); MOSSGARDEN_BENCH_KEEP: a path prefix under which
# each column's lines of "name value" pairs are kept; MOSSGARDEN_BENCH_WINDOWED=1:
# the game plays in a window of its video mode, not in desktop fullscreen
# (v_fullscreen 0 in the prepared user folder's configuration).
set -euo pipefail
bench_targets=(game_bench game_data compile_counter first_picture_floor)
source "$(dirname "$0")/preamble.sh"
starts="${1:-5}"
other="${2:-}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

LP_NUM_THREADS=1 "$build/game/game_bench" --prepare "$work/user" 2>"$work/prepare.err" ||
  { echo "bench/game.sh: the user folder could not be made: $(tail -n 1 "$work/prepare.err")" >&2; exit 1; }

display="desktop fullscreen"
if [ -n "${MOSSGARDEN_BENCH_WINDOWED:-}" ]; then
  mapfile -t inis < <(grep -rl '^v_fullscreen ' "$work/user")
  [ "${#inis[@]}" -gt 0 ] || { echo "bench/game.sh: no configuration holding v_fullscreen in the user folder" >&2; exit 1; }
  sed -i 's/^v_fullscreen .*/v_fullscreen 0/' "${inis[@]}"
  display="windowed"
fi

threads=(1 "$(nproc)")
programs=("$build/game")
[ -z "$other" ] || programs+=("$(cd "$other" && pwd)")
# Columns: one per thread count and program, named lp<threads>p<index>;
# each has a file of manual-clock lines, one of real-clock lines (.real) and
# one of the floor's lines (.floor).
columns=()
for lp in "${threads[@]}"; do
  for p in "${!programs[@]}"; do
    columns+=("lp${lp}p$p")
    : >"$work/lp${lp}p$p"
    : >"$work/lp${lp}p$p.real"
    : >"$work/lp${lp}p$p.floor"
  done
done
floor="$build/bench/first_picture_floor"
load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
for ((s = 0; s < starts; s++)); do
  for lp in "${threads[@]}"; do
    for p in "${!programs[@]}"; do
      if ! LD_PRELOAD="$build/game/libcompile_counter.so" LP_NUM_THREADS=$lp \
           "${programs[$p]}/game_bench" --user "$work/user" >>"$work/lp${lp}p$p" 2>"$work/start.err"; then
        echo "bench/game.sh: a start of ${programs[$p]} failed at LP_NUM_THREADS=$lp: $(tail -n 1 "$work/start.err")" >&2
      fi
      grep -h "^game_bench" "$work/start.err" >&2 || true
      if ! LD_PRELOAD="$build/game/libcompile_counter.so" LP_NUM_THREADS=$lp \
           "${programs[$p]}/game_bench" --user "$work/user" --frames 150 --real-clock \
           >>"$work/lp${lp}p$p.real" 2>"$work/start.err"; then
        echo "bench/game.sh: a real-clock start of ${programs[$p]} failed at LP_NUM_THREADS=$lp: $(tail -n 1 "$work/start.err")" >&2
      fi
      grep -h "^game_bench" "$work/start.err" >&2 || true
      if ! LP_NUM_THREADS=$lp "$floor" >>"$work/lp${lp}p$p.floor" 2>"$work/start.err"; then
        echo "bench/game.sh: the floor program failed at LP_NUM_THREADS=$lp: $(tail -n 1 "$work/start.err")" >&2
      fi
    done
  done
done
load_after="$(cut -d' ' -f1-3 /proc/loadavg)"

# The median of one named value over the lines of a file.
median_of() {  # file name
  awk -v key="$2" '{ for (i = 1; i < NF; i += 2) if ($i == key) print $(i + 1) }' "$1" | sort -g |
    awk '{a[NR]=$1} END { if (NR == 0) print "-"; else print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2 }'
}

echo "game benchmark: medians of $starts starts, $display, release build, Mesa llvmpipe under Xvfb, $(nproc) cores, $(date -u '+%F %H:%M UTC')"
for p in "${!programs[@]}"; do echo "program $p: ${programs[$p]}/game_bench"; done
printf '%-58s' "measure"
for column in "${columns[@]}"; do
  lp="${column#lp}"
  printf '%18s' "threads=${lp%p*}$([ ${#programs[@]} -gt 1 ] && echo " p${lp#*p}")"
done
echo
rows=(
  "first_present_ms|process start to the first presented frame (ms)"
  "main_menu_ms|process start to the first frame of the main menu (ms)"
  "level_ms|process start to the first frame of level 1-1 (ms)"
  "game_load_ms|game-loading screen, shown to answered (ms)"
  "level_load_ms|level-loading screen, shown to answered (ms)"
  "game_load_frame_ms|  game data load, the screen's longest frame (ms)"
  "level_load_frame_ms|  level load, the screen's longest frame (ms)"
  "frame_ms|level 1-1 frame time, median (ms)"
  "frame_p95_ms|level 1-1 frame time, 95th percentile (ms)"
  "frame_worst_ms|level 1-1 frame time, worst (ms)"
  "frames_over_50_ms|  frames over 50 ms"
  "long_frames_compiling|  of them, frames with a shader compile"
  "compiles|shader compiles (LLVM calls) over the frames"
  "compile_ms|  main-thread CPU in them (ms)"
  "level_load_compiles|shader compiles (LLVM calls) while the level loads"
  "raster_wait_ms|raster threads' run-queue wait per frame, mean (ms)"
  "raster_wait_max_ms|  the thread that waited most (ms)"
  "raster_cpu_ms|raster threads' CPU per frame, summed (ms)"
  "first_present_cpu_ms|main-thread CPU to the first presented frame (ms)"
  "engine_cpu_ms|engine frame steps, main-thread CPU per frame (ms)"
  "engine_nodraw_cpu_ms|  the same without draw and present (ms)"
  "game_cpu_ms|game update, main-thread CPU per frame (ms)"
  "rss_kib|resident memory in level 1-1 (KiB)"
  "load_start|machine load (1 min) at the start"
  "load_end|machine load (1 min) after the frames"
  "frames|level 1-1 frames measured"
  "player_faults|scripted player's give-ups"
)
print_rows() {  # file suffix, rows...
  local suffix="$1" row column
  shift
  for row in "$@"; do
    printf '%-58s' "${row#*|}"
    for column in "${columns[@]}"; do printf '%18s' "$(median_of "$work/$column$suffix" "${row%%|*}")"; done
    echo
  done
}
print_rows "" "${rows[@]}"
echo "on the real clock:"
print_rows .real \
  "logos_ms|timed animation: the logos, shown to gone (ms)" \
  "menu_intro_ms|timed animation: the menu intro, logos gone to main menu (ms)" \
  "first_present_ms|process start to the first presented frame (ms)" \
  "main_menu_ms|process start to the first frame of the main menu (ms)" \
  "level_ms|process start to the first frame of level 1-1 (ms)" \
  "game_load_ms|work: game-loading screen, shown to answered (ms)" \
  "level_load_ms|work: level-loading screen, shown to answered (ms)" \
  "game_load_frame_ms|work: game data load, the screen's longest frame (ms)" \
  "game_load_cpu_ms|work: game data load, main-thread CPU over the screen (ms)" \
  "level_load_frame_ms|work: level load, the screen's longest frame (ms)" \
  "level_load_cpu_ms|work: level load, main-thread CPU over the screen (ms)" \
  "first_present_cpu_ms|work: main-thread CPU to the first presented frame (ms)" \
  "frame_ms|level 1-1 frame time, median (ms)" \
  "frame_p95_ms|level 1-1 frame time, 95th percentile (ms)" \
  "frame_worst_ms|level 1-1 frame time, worst (ms)" \
  "raster_wait_ms|raster threads' run-queue wait per frame, mean (ms)" \
  "raster_cpu_ms|raster threads' CPU per frame, summed (ms)" \
  "rss_kib|resident memory in level 1-1 (KiB)" \
  "frames|level 1-1 frames measured"
echo "the floor (one clear presented by the engine's window and GL context):"
print_rows .floor \
  "floor_cpu_ms|main-thread CPU to its first presented frame (ms)" \
  "floor_wall_ms|process start to its first presented frame (ms)"
printf '%-58s' "main-thread CPU to the first picture above the floor (ms)"
for column in "${columns[@]}"; do
  game_cpu="$(median_of "$work/$column" first_present_cpu_ms)"
  floor_cpu="$(median_of "$work/$column.floor" floor_cpu_ms)"
  printf '%18s' "$(awk -v g="$game_cpu" -v f="$floor_cpu" 'BEGIN { if (g == "-" || f == "-") print "-"; else printf "%.1f", g - f }')"
done
echo
for column in "${columns[@]}"; do
  echo "$column: $(wc -l <"$work/$column") of $starts starts measured, $(wc -l <"$work/$column.real") on the real clock, $(wc -l <"$work/$column.floor") floors"
done
echo "machine load (1, 5, 15 min): $load_before before, $load_after after"
if [ -n "${MOSSGARDEN_BENCH_KEEP:-}" ]; then
  for column in "${columns[@]}"; do
    for suffix in "" .real .floor; do cp "$work/$column$suffix" "$MOSSGARDEN_BENCH_KEEP.$column$suffix"; done
  done
fi
