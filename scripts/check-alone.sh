#!/usr/bin/env bash
# Compiles alone (syntax only, in parallel) every source that the given unity
# build compiled in a batch after another one, and fails naming each that
# does not compile alone. The checked builds compile in batches, where a
# source that misses an include of its own still compiles on what the
# sources before it included; the default build, which compiles source by
# source, then fails on it (cmake/AloneChecks.cmake). Run it after the build
# (the test programs' precompiled header comes from there); a second run
# checks only the sources whose files changed.
#
#   scripts/check-alone.sh [BUILD]   (BUILD: by default build-test)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-${MOSSGARDEN_TEST_BUILD:-$root/build-test}}" && pwd)"
jobs="${MOSSGARDEN_JOBS:-$(nproc)}"

mkdir -p "$build/alone"
cmake -D "BUILD=$build" -D "OUTPUT=$build/alone/build.ninja" -P "$root/cmake/AloneChecks.cmake"
if ! ninja -C "$build/alone" --quiet -k 0 -j "$jobs"; then
  echo "check-alone.sh: the sources above do not compile alone: include what they use" >&2
  exit 1
fi
