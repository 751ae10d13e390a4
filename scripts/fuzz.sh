#!/usr/bin/env bash
# Builds the fuzz targets with clang in a build folder of their own and runs them.
#
#   scripts/fuzz.sh --ci [TARGET...]
#       The bounded run of the test script: each target replays its kept
#       findings and its whole seed corpus, then fuzzes for a share of the
#       stage's budget, one target a core. The budget is wall time
#       (MOSSGARDEN_FUZZ_CI_BUDGET, 90 s): each target gets
#       budget x cores / targets seconds, never fewer than
#       MOSSGARDEN_FUZZ_CI_FLOOR (5 s). The stage takes about the budget
#       plus the replays on any machine, and more cores fuzz each target
#       longer: 6 s a target at two cores, 26 s at eight (27 targets).
#       MOSSGARDEN_FUZZ_CI_SECONDS, when set, gives every target that time
#       instead.
#   scripts/fuzz.sh [--time SECONDS | --runs COUNT] [TARGET...]
#       A long campaign (default one hour per target), one target after the
#       other, at low priority. Each target's corpus grows in
#       build-fuzz/corpus/<target> and is kept between campaigns.
#   scripts/fuzz.sh --list
#
# Every run first replays the inputs kept under build-fuzz/findings/<target>/.
# A crash, a hang (10 s), a sanitizer report or a runaway allocation (one of
# more than 256 MiB, or 1 GiB in all) stops that target, and libFuzzer keeps
# its input there (crash-*, timeout-*, oom-*, leak-*): it stays a regression
# case for later runs until the reader is mended and the input becomes a
# unit test of that reader. Delete it then.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MOSSGARDEN_FUZZ_BUILD:-$root/build-fuzz}"
findings="$build/findings"

mode=campaign
limit=(-max_total_time=3600)
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --ci) mode=ci ;;
    --list) mode=list ;;
    --time) limit=(-max_total_time="$2"); shift ;;
    --runs) limit=(-runs="$2"); shift ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1") ;;
  esac
  shift
done

"$root/scripts/deps.sh" test
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMOSSGARDEN_FUZZ=ON -DMOSSGARDEN_TESTS=OFF -DMOSSGARDEN_SANITIZE=OFF >/dev/null
cmake --build "$build" --target fuzz_targets -j "$(nproc)"

[ ${#targets[@]} -eq 0 ] && mapfile -t targets < "$build/fuzz-targets.txt"
if [ "$mode" = list ]; then
  printf '%s\n' "${targets[@]}"
  exit 0
fi

export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Targets that write their input to a file write it in memory when they can:
# a busy disk would slow them a hundredfold.
[ -w /dev/shm ] && export TMPDIR=/dev/shm
common=(-timeout=10 -rss_limit_mb=1024 -malloc_limit_mb=256 -print_final_stats=1)
mkdir -p "$build/logs"

# Runs one target: kept findings, then the seeds and the fuzzing. Output goes to
# its log; one summary line goes to the terminal.
run_target() {
  local t="$1" seeds="$build/seeds/$1" kept="$findings/$1" corpus log="$build/logs/$1.log"
  rm -rf "$seeds" && mkdir -p "$seeds" "$kept"
  if ! MOSSGARDEN_FUZZ_SEEDS="$seeds" "$build/tests/fuzz/$t" >"$log" 2>&1; then
    echo "$t: FAILED writing its seeds (see $log)"
    return 1
  fi
  local fuzz=("$build/tests/fuzz/$t" "${common[@]}" -artifact_prefix="$kept/")
  local status=0
  if [ -n "$(ls -A "$kept")" ]; then
    "${fuzz[@]}" "$kept"/* >>"$log" 2>&1 || status=$?
    if [ $status -ne 0 ]; then
      echo "$t: FAILED on a kept finding in $kept (see $log)"
      return 1
    fi
  fi
  if [ "$mode" = ci ]; then
    corpus="$build/ci-corpus/$t"
    rm -rf "$corpus" && mkdir -p "$corpus"
    "${fuzz[@]}" -max_total_time="$ci_seconds" "$corpus" "$seeds" >>"$log" 2>&1 || status=$?
  else
    corpus="$build/corpus/$t"
    mkdir -p "$corpus"
    nice -n 10 "${fuzz[@]}" "${limit[@]}" "$corpus" "$seeds" >>"$log" 2>&1 || status=$?
  fi
  local runs speed
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  if [ $status -ne 0 ]; then
    echo "$t: FAILED after ${runs:-?} executions; input kept in $kept (see $log)"
    return 1
  fi
  echo "$t: ${runs:-?} executions, ${speed:-?}/s, no finding"
}

failed=0
if [ "$mode" = ci ]; then
  # One target a core: each fuzzes on one thread. A target's time counts
  # from its start, but libFuzzer checks it only after the whole seed corpus
  # has run, so every seed runs however short the share.
  jobs=$(nproc)
  budget="${MOSSGARDEN_FUZZ_CI_BUDGET:-90}" floor="${MOSSGARDEN_FUZZ_CI_FLOOR:-5}"
  ci_seconds="${MOSSGARDEN_FUZZ_CI_SECONDS:-$(( budget * jobs / ${#targets[@]} ))}"
  [ "$ci_seconds" -lt "$floor" ] && ci_seconds=$floor
  echo "fuzzing ${#targets[@]} targets, $jobs at a time, ${ci_seconds} s each"
  running=0
  for t in "${targets[@]}"; do
    if [ $running -ge "$jobs" ]; then
      wait -n || failed=1
      running=$((running - 1))
    fi
    run_target "$t" &
    running=$((running + 1))
  done
  while [ $running -gt 0 ]; do
    wait -n || failed=1
    running=$((running - 1))
  done
else
  for t in "${targets[@]}"; do run_target "$t" || failed=1; done
fi
exit $failed
