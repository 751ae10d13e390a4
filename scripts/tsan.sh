#!/usr/bin/env bash
# Builds the loading tests with ThreadSanitizer in a build folder of their own
# (build-tsan) and runs them under a virtual X server: the worker threads of
# the resource keepers and of the loading screen, and everything they share
# with the main thread. Their sources make one program there, named with its
# suites in tests/CMakeLists.txt; only it and the libraries it links are built.
# Any report fails the run; reports inside third-party libraries may be
# suppressed by library name in scripts/tsan.supp.
#
#   scripts/tsan.sh [ctest args...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MOSSGARDEN_TSAN_BUILD:-$root/build-tsan}"
jobs="${MOSSGARDEN_TSAN_JOBS:-$(nproc)}"

"$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DMOSSGARDEN_TESTS=ON -DMOSSGARDEN_SANITIZE=OFF -DMOSSGARDEN_FUZZ=OFF -DMOSSGARDEN_TSAN=ON >/dev/null
cmake --build "$build" -j "$jobs" --target test_threads

export LIBGL_ALWAYS_SOFTWARE=1
export LP_NUM_THREADS=0
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

cd "$build"
# -noreset: see scripts/test.sh. The options are compiled into the test
# program (tests/support/SanitizerDefaults.cpp), as for a test run by hand.
env -u TSAN_OPTIONS xvfb-run -a -s "-noreset -screen 0 1280x1024x24" \
  ctest --output-on-failure -j "$jobs" "$@"
