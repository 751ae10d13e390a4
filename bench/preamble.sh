# The benchmark scripts' shared start, sourced by bench/game.sh and
# bench/load_data.sh after they set:
#   bench_targets   the build targets the benchmark needs (an array);
#   bench_prepare   optionally, a function run after the build, before the
#                   virtual X server (given the build folder).
# Sets root (the source folder) and build (MOSSGARDEN_BENCH_BUILD, else
# build-bench). Outside the virtual X server it configures the release build
# with the benchmarks, builds the targets with BUILD_JOBS parallel jobs (3),
# runs bench_prepare and starts the calling script again under xvfb-run with
# its own arguments; inside, it selects Mesa's software renderer and the
# dummy audio driver.
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MOSSGARDEN_BENCH_BUILD:-$root/build-bench}"

if [ -z "${MOSSGARDEN_BENCH_IN_XVFB:-}" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DMOSSGARDEN_TESTS=OFF \
        -DMOSSGARDEN_BENCHMARKS=ON >/dev/null
  cmake --build "$build" -j "${BUILD_JOBS:-3}" --target "${bench_targets[@]}" >/dev/null
  if declare -F bench_prepare >/dev/null; then
    bench_prepare "$build"
  fi
  MOSSGARDEN_BENCH_IN_XVFB=1 exec xvfb-run -a -s "-noreset -screen 0 1280x1024x24" "$0" "$@"
fi

export LIBGL_ALWAYS_SOFTWARE=1
export SDL_AUDIODRIVER=dummy
