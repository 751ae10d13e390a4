#!/usr/bin/env bash
# The render benchmark's sweep: the same generated scene drawn by Brassmoth
# (render_scene) and by Irrlicht 1.8 (render_scene_irrlicht) under one virtual
# X server with Mesa's software renderer, at one rendering thread and at the
# core count of the pinned set.
#
# What each side sets, so that both do the same work:
# - Window and frame: 1024 x 768, 32-bit colour, 24-bit depth, no stencil
#   sampled, no vsync; every frame clears colour and depth, draws, presents
#   and waits for GL to finish (glFinish).
# - Meshes: N copies of one mesh of K triangles from the shared generator,
#   one 256 x 256 32-bit texture with a full mip-map chain, sampled
#   trilinearly (linear within and between levels: Brassmoth's filter 2 from
#   a material with mip-mapping, Irrlicht's EMF_TRILINEAR_FILTER on and
#   EMF_BILINEAR_FILTER off), modulated by fixed-function lighting (one
#   directional light and an ambient colour) of renormalised normals (as
#   Brassmoth does for every lit model; Irrlicht's EMF_NORMALIZE_NORMALS on),
#   depth test and depth write on, back faces culled, no blending.
# - Particles: M camera-facing quads of the generator's size and colour on
#   the generator's particle centres (the same places on both sides),
#   untextured, added to the picture (source one, destination one minus the
#   source colour), depth test on, depth write off, no culling. Brassmoth's
#   come from a particle system whose sprites are sorted far to near and
#   rebuilt every frame, as in the game; Irrlicht's are one mesh buffer
#   turned on the CPU every frame, unsorted.
# - Vertex data: Brassmoth draws its static models as the engine does;
#   Irrlicht runs twice per case, from client arrays and from static
#   hardware buffers (--hardware-buffers), and the faster of the two is the
#   one compared.
#
# Runs are interleaved, ours between Irrlicht's two modes (client arrays,
# ours, hardware buffers; then hardware buffers, ours, client arrays; ...),
# every program pinned with taskset to the same cores:
# the one-thread setting to the first two cores of the set (the main thread on
# the first, the raster thread on the second, see place_threads), the other to
# the whole set, and started without address space randomisation (setarch -R),
# so that the stack and the buffers land in the same places in every run. Each
# run gives its median frame time; per case the table shows the median of the
# runs per side, the ratio ours / Irrlicht's faster mode (median and
# interquartile range of the per-run ratios, run i of ours against run i of
# Irrlicht), and the last frames' coverage as a guard that both drew the same
# picture (flagged when they differ by more than 0.03). After each thread
# setting come the geometric means of the ratio over the particle cases
# (M > 0) and the cases whose upper quartile is above 1.10; after the sweep,
# the per-particle cost (the slope between M = 500 and M = 2000) of each side.
#
# Usage: bench/run.sh [--quick] [--runs R] [--case N/K/M ...]
#   --quick       one case (16 spheres of 200 triangles, 500 particles) per
#                 thread setting
#   --runs R      runs per side and case (9)
#   --case N/K/M  only this case of the sweep (repeatable), to split the
#                 sweep over several sittings
# MOSSGARDEN_BENCH_BUILD: the build folder (build-bench); BUILD_JOBS: the
# build's parallel jobs (3); MOSSGARDEN_BENCH_CORES: the cores to pin to, as
# taskset takes them (every core). Pinned to one core, only the one-thread
# setting runs, main and raster thread sharing that core.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MOSSGARDEN_BENCH_BUILD:-$root/build-bench}"

quick=0; runs=9; only=()
arguments=("$@")
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) quick=1 ;;
    --runs) shift; runs="${1:-}" ;;
    --case) shift
            if ! [[ "${1:-}" =~ ^[0-9]+/[0-9]+/[0-9]+$ ]]; then echo "bench/run.sh: --case wants N/K/M" >&2; exit 2; fi
            only+=("$1") ;;
    *) echo "bench/run.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done
if ! [[ "$runs" =~ ^[1-9][0-9]*$ ]]; then echo "bench/run.sh: --runs wants a positive count" >&2; exit 2; fi

# Build once, then run the sweep itself inside one virtual X server.
if [ -z "${MOSSGARDEN_BENCH_IN_XVFB:-}" ]; then
  "$root/scripts/deps.sh" bench
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DMOSSGARDEN_TESTS=OFF \
        -DMOSSGARDEN_BENCHMARKS=ON >/dev/null
  cmake --build "$build" -j "${BUILD_JOBS:-3}" --target render_scene render_scene_irrlicht >/dev/null
  MOSSGARDEN_BENCH_IN_XVFB=1 exec xvfb-run -a -s "-noreset -screen 0 1280x1024x24" "$0" ${arguments[@]+"${arguments[@]}"}
fi

export LIBGL_ALWAYS_SOFTWARE=1
export SDL_AUDIODRIVER=dummy
frames_dir="$(mktemp -d)"
trap 'rm -rf "$frames_dir"' EXIT

# The pinned cores, one number a line.
cores_spec="${MOSSGARDEN_BENCH_CORES:-0-$(($(nproc) - 1))}"
mapfile -t cores < <(tr ',' '\n' <<<"$cores_spec" | awk -F- 'NF == 2 { for (c = $1; c <= $2; ++c) print c; next } { print }')
if [ "${#cores[@]}" -lt 1 ]; then echo "bench/run.sh: pin to at least one core" >&2; exit 2; fi
all_cores=$(IFS=,; echo "${cores[*]}")
two_cores="${cores[0]},${cores[1]:-${cores[0]}}"

meshes=(16 64 256); triangles=(12 200 2000); particles=(0 500 2000)
threads=(1 "${#cores[@]}")
[ "${#cores[@]}" = 1 ] && threads=(1)
if [ "$quick" = 1 ]; then meshes=(16); triangles=(200); particles=(500); fi

# Quartiles of one number a line, linearly interpolated: "q1 median q3".
quartiles() {
  sort -g | awk '{a[NR] = $1}
    function q(p,  h, l) { h = 1 + (NR - 1) * p; l = int(h); return (l >= NR) ? a[NR] : a[l] + (h - l) * (a[l + 1] - a[l]) }
    END { if (NR == 0) print "- - -"; else printf "%.4f %.4f %.4f\n", q(0.25), q(0.5), q(0.75) }'
}

# In the one-thread setting on two cores, the main thread keeps the first core
# and the raster thread ("llvmpipe-0") is moved to the second as soon as it
# exists, long before the warm-up ends. Left to the scheduler, the raster
# thread lands on either core, and on a virtual machine two cores can run a
# quarter or more apart for minutes at a time: where it landed then decided a
# whole run's level. Placed alike, a run of ours and the run of Irrlicht
# after it meet the same cores.
place_threads() {
  local pid=$1 main_core=$2 raster_core=$3 task tries
  for ((tries = 0; tries < 1000; tries++)); do
    kill -0 "$pid" 2>/dev/null || return 0
    for task in /proc/"$pid"/task/*; do
      if [[ "$(cat "$task/comm" 2>/dev/null)" == llvmpipe-* ]]; then
        taskset -pc "$raster_core" "${task##*/}" >/dev/null && taskset -pc "$main_core" "$pid" >/dev/null && return 0
      fi
    done
    sleep 0.005
  done
  echo "bench/run.sh: no raster thread to place in process $pid" >&2
}

# One run: program threads cores n k m frames [flags...] -> "median_ms coverage", or nothing on failure.
run_once() {
  local program=$1 lp=$2 pin=$3 n=$4 k=$5 m=$6 frames=$7 out pid
  shift 7
  # shellcheck disable=SC2086 # frames carries the warm-up option too
  LP_NUM_THREADS=$lp setarch -R taskset -c "$pin" "$build/bench/$program" --meshes "$n" --triangles "$k" \
    --particles "$m" --frames $frames --write-frame "$frames_dir/$program.ppm" "$@" \
    >"$frames_dir/$program.out" 2>"$frames_dir/$program.err" &
  pid=$!
  if [ "$lp" = 1 ] && [[ "$pin" =~ ^([0-9]+),([0-9]+)$ ]] && [ "${BASH_REMATCH[1]}" != "${BASH_REMATCH[2]}" ]; then
    place_threads "$pid" "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"
  fi
  if ! wait "$pid"; then
    echo "bench/run.sh: $program failed on N=$n K=$k M=$m: $(tail -n 1 "$frames_dir/$program.err")" >&2
    return 0
  fi
  out=$(tail -n 1 "$frames_dir/$program.out")
  echo "$(sed -n 's/.*median_ms \([0-9.]*\).*/\1/p' <<<"$out") $(sed -n 's/.*coverage \([0-9.]*\).*/\1/p' <<<"$out")"
}

declare -A case_ours case_irr
echo "render benchmark: median ms per frame, $runs interleaved runs per side, Mesa llvmpipe under Xvfb, pinned to cores $all_cores, $(date -u '+%F %H:%M UTC'), load average $(cut -d' ' -f1-3 /proc/loadavg)"
header() {
  printf '%-7s %-4s %-5s %-5s %-7s %-8s %-8s %-8s %-4s %-6s %-13s %-7s %-7s %s\n' \
    threads N K M tris ours_ms irr_ca irr_hw irr ratio ratio_iqr cov_ours cov_irr note
}
for lp in "${threads[@]}"; do
  pin=$all_cores
  [ "$lp" = 1 ] && pin=$two_cores
  header
  log_sum=0; log_sum_q3=0; count=0; above=""
  for n in "${meshes[@]}"; do
    for k in "${triangles[@]}"; do
      for m in "${particles[@]}"; do
        if [ "${#only[@]}" -gt 0 ] && ! printf '%s\n' "${only[@]}" | grep -qx "$n/$k/$m"; then continue; fi
        # 1458 runs in the full sweep: short runs keep it within 90 minutes
        # on a quiet machine (the sweep time is printed at the end).
        tris=$((n * k + 2 * m)); frames="150 --warmup 30"; note=""
        if [ "$tris" -gt 100000 ]; then frames="40 --warmup 10"; note="[40 frames]"; fi
        ours=(); ca=(); hw=(); cov_ours="-"; cov_ca="-"; cov_hw="-"
        run_ca() {
          read -r t c < <(run_once render_scene_irrlicht "$lp" "$pin" "$n" "$k" "$m" "$frames"; echo) || true
          ca+=("${t:--}"); [ -n "${c:-}" ] && cov_ca=$c
        }
        run_hw() {
          read -r t c < <(run_once render_scene_irrlicht "$lp" "$pin" "$n" "$k" "$m" "$frames" --hardware-buffers; echo) || true
          hw+=("${t:--}"); [ -n "${c:-}" ] && cov_hw=$c
        }
        for ((r = 0; r < runs; r++)); do
          # Ours runs between the two Irrlicht modes, which swap places every
          # round: whichever mode is compared, run i of ours has its partner
          # right beside it, before it in half the rounds and after it in the
          # other half, so a machine slowly speeding up or slowing down tilts
          # neither side.
          if ((r % 2 == 0)); then run_ca; else run_hw; fi
          read -r t c < <(run_once render_scene "$lp" "$pin" "$n" "$k" "$m" "$frames"; echo) || true
          ours+=("${t:--}"); [ -n "${c:-}" ] && cov_ours=$c
          if ((r % 2 == 0)); then run_hw; else run_ca; fi
        done
        median_of() { printf '%s\n' "$@" | grep -v '^-$' | quartiles | cut -d' ' -f2; }
        m_ours=$(median_of "${ours[@]}"); m_ca=$(median_of "${ca[@]}"); m_hw=$(median_of "${hw[@]}")
        # Irrlicht's faster mode by its median; the ratios pair run i with run i.
        mode=$(awk -v a="$m_ca" -v b="$m_hw" 'BEGIN { if (b == "-" || (a != "-" && a + 0 <= b + 0)) print "ca"; else print "hw" }')
        if [ "$mode" = ca ]; then irr=("${ca[@]}"); cov_irr=$cov_ca; else irr=("${hw[@]}"); cov_irr=$cov_hw; fi
        read -r q1 q2 q3 < <(for ((r = 0; r < runs; r++)); do
                               awk -v a="${ours[r]}" -v b="${irr[r]}" 'BEGIN { if (a + 0 > 0 && b + 0 > 0) printf "%.6f\n", a / b }'
                             done | quartiles)
        guard=$(awk -v a="$cov_ours" -v b="$cov_irr" 'BEGIN { d = a - b; if (d < 0) d = -d;
                  print (a == "-" || b == "-") ? "NO FRAME" : (d > 0.03) ? "COVERAGE DIFFERS" : "" }')
        printf '%-7s %-4s %-5s %-5s %-7s %-8s %-8s %-8s %-4s %-6s %-13s %-7s %-7s %s\n' \
          "$lp" "$n" "$k" "$m" "$tris" "$m_ours" "$m_ca" "$m_hw" "$mode" \
          "$(awk -v x="$q2" 'BEGIN { if (x == "-") print "-"; else printf "%.3f", x }')" \
          "$(awk -v a="$q1" -v b="$q3" 'BEGIN { if (a == "-") print "-"; else printf "%.3f-%.3f", a, b }')" \
          "$cov_ours" "$cov_irr" "$note $guard"
        case_ours["$lp $n $k $m"]=$m_ours
        case_irr["$lp $n $k $m"]=$(if [ "$mode" = ca ]; then echo "$m_ca"; else echo "$m_hw"; fi)
        if [ "$m" -gt 0 ] && [ "$q2" != "-" ]; then
          log_sum=$(awk -v s="$log_sum" -v x="$q2" 'BEGIN { printf "%.9f", s + log(x) }')
          log_sum_q3=$(awk -v s="$log_sum_q3" -v x="$q3" 'BEGIN { printf "%.9f", s + log(x) }')
          count=$((count + 1))
          if awk -v x="$q3" 'BEGIN { exit !(x > 1.10) }'; then above+=" N=$n/K=$k/M=$m"; fi
        fi
      done
    done
  done
  if [ "$count" -gt 0 ]; then
    awk -v s="$log_sum" -v s3="$log_sum_q3" -v c="$count" -v lp="$lp" 'BEGIN {
      printf "geometric mean of the ratio over the %d particle cases at %s thread(s): %.3f (of the upper quartiles: %.3f)\n",
             c, lp, exp(s / c), exp(s3 / c) }'
    echo "particle cases above 1.10 by the upper quartile at $lp thread(s):${above:- none}"
  fi
  echo
done

# The per-particle cost: ms per 1000 particles between M = 500 and M = 2000.
if [ "$quick" = 0 ]; then
  echo "per-particle cost, ms per 1000 particles (slope between M = 500 and 2000, from the run medians):"
  printf '%-7s %-4s %-5s %-8s %-8s\n' threads N K ours irrlicht
  for lp in "${threads[@]}"; do
    for n in "${meshes[@]}"; do
      for k in "${triangles[@]}"; do
        slope() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "-" || b == "-" || a == "" || b == "") print "-"; else printf "%.3f", (b - a) / 1.5 }'; }
        printf '%-7s %-4s %-5s %-8s %-8s\n' "$lp" "$n" "$k" \
          "$(slope "${case_ours["$lp $n $k 500"]:-}" "${case_ours["$lp $n $k 2000"]:-}")" \
          "$(slope "${case_irr["$lp $n $k 500"]:-}" "${case_irr["$lp $n $k 2000"]:-}")"
      done
    done
  done
fi
echo "sweep time: $((SECONDS / 60)) min $((SECONDS % 60)) s"
