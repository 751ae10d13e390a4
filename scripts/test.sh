#!/usr/bin/env bash
# Builds the project with the sanitizers, on a full run (no arguments) checks
# that each source compiles alone (scripts/check-alone.sh), and runs every
# test under a virtual X server (Mesa's software renderer), then, on a full
# run, the bounded fuzzing run of scripts/fuzz.sh --ci and the loading tests under
# ThreadSanitizer (scripts/tsan.sh). A test that fails fails the run:
# nothing is run again. Each stage prints its wall time.
# Usage: scripts/test.sh [ctest args...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MOSSGARDEN_TEST_BUILD:-$root/build-test}"
# One build job, test and X server per core; MOSSGARDEN_JOBS sets fewer where
# several checkouts build and test side by side on one machine.
jobs="${MOSSGARDEN_JOBS:-$(nproc)}"

# Runs one stage and prints how long it took, also when it fails. The times
# are printed again, all together, when the script ends.
stage_times=()
tests_ran=""
stage() {
  local name="$1" start status=0 line
  shift
  start=$(date +%s)
  "$@" || status=$?
  line="== $name: $(( $(date +%s) - start )) s"
  [ "$status" -eq 0 ] || line+=" (failed)"
  echo "$line" >&2
  stage_times+=("$line")
  return "$status"
}

# The slowest tests of the last CTest run, from its log: name and seconds,
# first of CTest's tests (a suite's process or a long test's own), then of
# the single tests as GoogleTest timed them inside their processes.
slowest_tests() {
  local log="$build/Testing/Temporary/LastTest.log"
  [ -n "$tests_ran" ] && [ -f "$log" ] || return 0
  echo "== the 20 slowest of CTest's tests (a suite in one process, or one long test):" >&2
  awk '/^[0-9]+\/[0-9]+ Test: / { name = $3 }
       /^"[^"]*" end time:/ { name = "" }
       /^Test time = / && name != "" { printf "%8.1f s  %s\n", $4, name; name = "" }' "$log" |
    sort -rn | head -20 >&2 || true  # head closes the pipe early: sort's SIGPIPE is no failure
  echo "== the 20 slowest single tests:" >&2
  awk '/^\[       OK \] .* ms\)$/ { ms = $(NF - 1); sub(/^\(/, "", ms); printf "%8.1f s  %s\n", ms / 1000, $4 }' "$log" |
    sort -rn | head -20 >&2 || true
}
summary() {
  local status=$?
  stop_displays
  slowest_tests
  [ ${#stage_times[@]} -eq 0 ] || printf '%s\n' "== stage times:" "${stage_times[@]}" >&2
  return "$status"
}
servers=()
stop_displays() {
  [ ${#servers[@]} -eq 0 ] || kill "${servers[@]}" 2>/dev/null || true
}
trap summary EXIT

stage "dependencies" "$root/scripts/deps.sh" test
stage "layer check" "$root/scripts/check-layers.sh"

# A new build folder is made for Ninja, whose log (.ninja_log) gives each
# unit's compile time; a folder made before keeps the generator it has.
configure_and_build() {
  local generator=()
  [ -f "$build/CMakeCache.txt" ] || generator=(-G Ninja)
  cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DMOSSGARDEN_TESTS=ON -DMOSSGARDEN_SANITIZE=ON >/dev/null
  cmake --build "$build" -j "$jobs"
}
stage "build" configure_and_build
# A unity batch lends each source what the sources before it included; the
# default build compiles source by source.
if [ $# -eq 0 ]; then
  stage "sources alone" "$root/scripts/check-alone.sh" "$build"
fi

export LIBGL_ALWAYS_SOFTWARE=1
# Mesa's software renderer draws on the test's own thread: ctest already runs
# one test per core, and the renderer's worker threads, still winding down when
# a test ends, can crash LeakSanitizer's exit-time scan.
export LP_NUM_THREADS=0
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

# Every test runs on a virtual X server of its own (CTest's "displays"
# resource; see cmake/Layers.cmake): the pointer and the keyboard focus
# belong to a server, and tests sharing one replace each other's pointer
# warps and lie over each other's windows. One server per core, as ctest runs
# one test per core, named in a resource file. A server must not reset when
# its last client leaves (-noreset): between two tests it often has none, and
# a test whose first connection arrives while it resets is dropped (the
# window layer's "x11 not available").
start_displays() {
  local count i tries number entries=""
  count=$jobs
  mkdir -p "$build/displays"
  for ((i = 0; i < count; i++)); do
    rm -f "$build/displays/$i"
    Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x1024x24 \
      3>"$build/displays/$i" 2>"$build/displays/$i.log" &
    servers+=($!)
  done
  for ((i = 0; i < count; i++)); do
    for ((tries = 0; tries < 100; tries++)); do
      [ -s "$build/displays/$i" ] && break
      sleep 0.1
    done
    number="$(tr -dc 0-9 < "$build/displays/$i")"
    if [ -z "$number" ]; then
      echo "test.sh: X server $i did not start (see $build/displays/$i.log)" >&2
      return 1
    fi
    entries+="${entries:+,}{\"id\":\"$number\",\"slots\":1}"
  done
  printf '{"version":{"major":1,"minor":0},"local":[{"displays":[%s]}]}\n' "$entries" \
    > "$build/displays/resources.json"
}
run_tests() {
  cd "$build"
  tests_ran=1
  start_displays
  local status=0
  # The sanitizers' options are compiled into each test program
  # (tests/support/SanitizerDefaults.cpp), as for a test run by hand: none
  # from this shell reaches a test to add to them.
  env -u ASAN_OPTIONS -u LSAN_OPTIONS -u UBSAN_OPTIONS \
    ctest --output-on-failure -j "$jobs" --resource-spec-file "$build/displays/resources.json" "$@" || status=$?
  stop_displays
  servers=()
  return "$status"
}
stage "tests" run_tests "$@"

# The fuzz targets are built with clang in a folder of their own (build-fuzz),
# the ThreadSanitizer build in another (build-tsan).
if [ $# -eq 0 ]; then
  stage "fuzzing" "$root/scripts/fuzz.sh" --ci
  stage "thread sanitizer" "$root/scripts/tsan.sh"
fi
