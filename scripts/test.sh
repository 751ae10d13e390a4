#!/usr/bin/env bash
# Builds the project with the sanitizers and runs every test under a virtual
# X server (Mesa's software renderer), then, on a full run (no arguments), the
# bounded fuzzing run of scripts/fuzz.sh --ci and the loading tests under
# ThreadSanitizer (scripts/tsan.sh). A test that fails fails the run:
# nothing is run again. Each stage prints its wall time.
# Usage: scripts/test.sh [ctest args...]
#
# Time of .ci/run (this script) from a fresh clone, cold caches, 2026-12-15,
# on the 8-core development machine while other builds kept its other cores
# busy (load 20-30):
#   2 cores (taskset -c 6,7): build 1124 s; tests: 1291 of 1368 done after
#     1270 s, the tests that hold the display lock 1109 s of it one after
#     another; fuzzing and ThreadSanitizer measured apart at 2 cores: 645 s
#     (380 s of it the build) and 376 s (338 s the build). Before the
#     shortening: 1 h 46 min 38 s (build 2316 s, tests 1865 s, fuzzing
#     663 s, ThreadSanitizer 1553 s).
#   8 cores: about 28 min, reckoned from the 2-core stages (no 8-core run
#     was possible beside the other builds): the builds, the fuzzing and the
#     other tests take a quarter of their 2-core times, but the tests that
#     hold the display lock run one after another on any machine (1109 s).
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
run_tests() {
  cd "$build"
  xvfb-run -a -s "-noreset -screen 0 1280x1024x24" ctest --output-on-failure -j "$(nproc)" "$@"
}
stage "tests" run_tests "$@"

# The fuzz targets are built with clang in a folder of their own (build-fuzz),
# the ThreadSanitizer build in another (build-tsan).
if [ $# -eq 0 ]; then
  stage "fuzzing" "$root/scripts/fuzz.sh" --ci
  stage "thread sanitizer" "$root/scripts/tsan.sh"
fi
