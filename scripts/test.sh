#!/usr/bin/env bash
# Builds the project with the sanitizers and runs every test under a virtual
# X server (Mesa's software renderer), then, on a full run (no arguments), the
# bounded fuzzing run of scripts/fuzz.sh --ci and the loading tests under
# ThreadSanitizer (scripts/tsan.sh). A test that fails fails the run:
# nothing is run again. Each stage prints its wall time.
# Usage: scripts/test.sh [ctest args...]
#
# Time of .ci/run (this script), 2026-12-15, on the 8-core development
# machine:
#   2 cores (taskset -c 6,7), fresh clone, cold caches, other work keeping
#     the other cores busy (load 20-30): build 1124 s; tests: 1361 of 1368
#     passed after 1303 s, when the run was cut off; fuzzing 645 s (380 s of
#     it the build) and ThreadSanitizer 376 s (338 s the build), each
#     measured apart at 2 cores: about 58 min in all. Before the build and
#     stage changes of that day: 1 h 46 min 38 s (build 2316 s, tests
#     1865 s, fuzzing 663 s, ThreadSanitizer 1553 s).
#   2 cores again after the fuzz budget, the game's file readers as a
#     library of their own and the precompiled GoogleTest header, each
#     stage measured apart (taskset -c 6,7, fresh folders, no compiler
#     cache, other builds on the other cores): build 819 s; fuzzing 352 s
#     (232 s the build, 120 s the runs: 6 s a target instead of 15 s);
#     ThreadSanitizer 201 s (175 s the build, 20 s its 35 tests). The same
#     conditions gave 245 s for the fuzz build, 255 s for the fuzz runs
#     and 253 s for the ThreadSanitizer build before these changes.
#   6 cores (taskset -c 0-5), incremental build with ccache, the machine
#     otherwise nearly idle: build 179 s, tests 1261 s, fuzzing 136 s,
#     ThreadSanitizer 48 s. The tests stage is bound by the tests that
#     hold the display lock, which run one after another on any machine
#     (the whole-game run 123 s, the level-flow runs 52-97 s each).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MOSSGARDEN_TEST_BUILD:-$root/build-test}"

# Runs one stage and prints how long it took, also when it fails.
stage() {
  local name="$1" start status=0
  shift
  start=$(date +%s)
  "$@" || status=$?
  echo "== $name: $(( $(date +%s) - start )) s$([ "$status" -ne 0 ] && echo " (failed)")" >&2
  return "$status"
}

stage "dependencies" "$root/scripts/deps.sh" test
stage "layer check" "$root/scripts/check-layers.sh"

configure_and_build() {
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DMOSSGARDEN_TESTS=ON -DMOSSGARDEN_SANITIZE=ON >/dev/null
  cmake --build "$build" -j "$(nproc)"
}
stage "build" configure_and_build

# intercept_tls_get_addr=0: the sanitizer runtime of GCC 12 takes a dynamic
# TLS block (Mesa's, loaded with dlopen) whose address happens to sit at one
# offset in its page for a pre-2.25 glibc header and reads a bogus range from
# the words before it; the leak check's tracer then dies with signal 11 after
# the test has passed ("LeakSanitizer has encountered a fatal error"). Leaks
# in our own heap are still found without the interceptor.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LIBGL_ALWAYS_SOFTWARE=1
# Mesa's software renderer draws on the test's own thread: ctest already runs
# one test per core, and the renderer's worker threads, still winding down when
# a test ends, can crash LeakSanitizer's exit-time scan.
export LP_NUM_THREADS=0
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

# The virtual X server must not reset when its last client leaves: between two
# tests it often has none, and a test whose first connection arrives while it
# resets is dropped (the window layer's "x11 not available").
#
# The tests that drive the pointer and the keyboard focus and read what the
# screen shows run each on an X server of its own (CTest's "displays"
# resource; see cmake/Layers.cmake): one server per two cores, started here
# beside the one of the other tests, and named in a resource file.
servers=()
stop_displays() {
  [ ${#servers[@]} -eq 0 ] || kill "${servers[@]}" 2>/dev/null || true
}
trap stop_displays EXIT
start_displays() {
  local count=$(( $(nproc) / 2 )) i tries number entries=""
  [ "$count" -ge 1 ] || count=1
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
  start_displays
  xvfb-run -a -s "-noreset -screen 0 1280x1024x24" \
    ctest --output-on-failure -j "$(nproc)" --resource-spec-file "$build/displays/resources.json" "$@"
}
stage "tests" run_tests "$@"

# The fuzz targets are built with clang in a folder of their own (build-fuzz),
# the ThreadSanitizer build in another (build-tsan).
if [ $# -eq 0 ]; then
  stage "fuzzing" "$root/scripts/fuzz.sh" --ci
  stage "thread sanitizer" "$root/scripts/tsan.sh"
fi
