#!/usr/bin/env bash
# The render benchmark's sweep: the same generated scene drawn by Brassmoth
# (render_scene) and by Irrlicht 1.8 (render_scene_irrlicht) under one virtual
# X server with Mesa's software renderer, at one rendering thread and at the
# machine's core count. Prints one table: per case our median frame time,
# Irrlicht's, and their ratio, with the last frames' coverage as a guard that
# both drew the same picture (flagged when they differ by more than 0.03).
#
# Usage: bench/run.sh [--quick] [--hardware-buffers]
#   --quick             one case (16 spheres of 200 triangles, 500 particles)
#                       per thread setting
#   --hardware-buffers  Irrlicht draws from static hardware buffers
# MOSSGARDEN_BENCH_BUILD: the build folder (build-bench); BUILD_JOBS: the
# build's parallel jobs (3).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MOSSGARDEN_BENCH_BUILD:-$root/build-bench}"

quick=0; irrlicht_flags=()
for arg in "$@"; do
  case "$arg" in
    --quick) quick=1 ;;
    --hardware-buffers) irrlicht_flags+=(--hardware-buffers) ;;
    *) echo "bench/run.sh: unknown argument $arg" >&2; exit 2 ;;
  esac
done

# Build once, then run the sweep itself inside one virtual X server.
if [ -z "${MOSSGARDEN_BENCH_IN_XVFB:-}" ]; then
  "$root/scripts/deps.sh" bench
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DMOSSGARDEN_TESTS=OFF \
        -DMOSSGARDEN_BENCHMARKS=ON >/dev/null
  cmake --build "$build" -j "${BUILD_JOBS:-3}" --target render_scene render_scene_irrlicht >/dev/null
  MOSSGARDEN_BENCH_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

export LIBGL_ALWAYS_SOFTWARE=1
export SDL_AUDIODRIVER=dummy
frames_dir="$(mktemp -d)"
trap 'rm -rf "$frames_dir"' EXIT

meshes=(16 64 256); triangles=(12 200 2000); particles=(0 500 2000)
threads=(1 "$(nproc)")
if [ "$quick" = 1 ]; then meshes=(16); triangles=(200); particles=(500); fi

# Median of the per-run medians.
median() { sort -g | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

run_case() {  # program threads n k m runs frames [flags...] -> "median coverage"
  local program=$1 lp=$2 n=$3 k=$4 m=$5 runs=$6 frames=$7 out medians="" coverage="-"
  shift 7
  for ((r = 0; r < runs; r++)); do
    if ! out=$(LP_NUM_THREADS=$lp "$build/bench/$program" --meshes "$n" --triangles "$k" --particles "$m" \
               --frames "$frames" --write-frame "$frames_dir/$program.ppm" "$@" 2>"$frames_dir/$program.err"); then
      echo "bench/run.sh: $program failed on N=$n K=$k M=$m: $(tail -n 1 "$frames_dir/$program.err")" >&2
      continue
    fi
    out=$(tail -n 1 <<<"$out")
    medians+="$(sed -n 's/.*median_ms \([0-9.]*\).*/\1/p' <<<"$out")"$'\n'
    coverage="$(sed -n 's/.*coverage \([0-9.]*\).*/\1/p' <<<"$out")"
  done
  local m_ms="-"
  [ -n "$medians" ] && m_ms=$(printf '%s' "$medians" | median)
  echo "$m_ms $coverage"
}

echo "render benchmark: median ms per frame (median of the runs), Mesa llvmpipe under Xvfb, $(date -u '+%F %H:%M UTC')"
printf '%-8s %-5s %-5s %-5s %-10s %-9s %-11s %-6s %-8s %-8s %s\n' \
  threads N K M triangles ours_ms irrlicht_ms ratio cov_ours cov_irr note
for lp in "${threads[@]}"; do
  for n in "${meshes[@]}"; do
    for k in "${triangles[@]}"; do
      for m in "${particles[@]}"; do
        tris=$((n * k + 2 * m)); runs=5; frames=600; note=""
        if [ "$tris" -gt 100000 ]; then runs=3; frames=300; note="[3 runs, 300 frames]"; fi
        read -r ours cov_ours < <(run_case render_scene "$lp" "$n" "$k" "$m" "$runs" "$frames")
        read -r irr cov_irr < <(run_case render_scene_irrlicht "$lp" "$n" "$k" "$m" "$runs" "$frames" \
                                  ${irrlicht_flags[@]+"${irrlicht_flags[@]}"})
        ratio=$(awk -v a="$ours" -v b="$irr" 'BEGIN { if (a + 0 > 0 && b + 0 > 0) printf "%.2f", a / b; else print "-" }')
        guard=$(awk -v a="$cov_ours" -v b="$cov_irr" 'BEGIN { d = a - b; if (d < 0) d = -d;
                  print (a == "-" || b == "-") ? "NO FRAME" : (d > 0.03) ? "COVERAGE DIFFERS" : "" }')
        printf '%-8s %-5s %-5s %-5s %-10s %-9s %-11s %-6s %-8s %-8s %s\n' \
          "$lp" "$n" "$k" "$m" "$tris" "$ours" "$irr" "$ratio" "$cov_ours" "$cov_irr" "$note $guard"
      done
    done
  done
done
echo "sweep time: $((SECONDS / 60)) min $((SECONDS % 60)) s"
