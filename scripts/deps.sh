#!/usr/bin/env bash
# Installs from Debian's packages what one job needs and is missing. Quiet and
# quick when everything is there.
#
#   scripts/deps.sh [PROFILE]        installs the profile (default: test)
#   scripts/deps.sh --list PROFILE   prints the profile's packages, one a line
#
# Profiles:
#   run    building the game and generating its data (scripts/run.sh)
#   test   run + the tests, the fuzzing and the AVI check (scripts/test.sh,
#          scripts/fuzz.sh)
#   bench  run + the benchmarks, the Irrlicht comparison and their virtual
#          display (bench/run.sh)
# A dependency joins the profile of the job that needs it.
set -euo pipefail

run=(
  build-essential cmake pkg-config
  libsdl2-dev libx11-dev libgl-dev libjpeg62-turbo-dev libogg-dev libvorbis-dev
  libspeexdsp-dev
  libcairo2-dev libfreetype-dev fonts-dejavu-core
)
test=(
  "${run[@]}"
  libgtest-dev ninja-build
  xvfb xauth
  ffmpeg
  clang libclang-rt-14-dev lld
)
bench=(
  "${run[@]}"
  libbenchmark-dev libirrlicht-dev
  xvfb xauth
)

profile_packages() {
  case "$1" in
    run) printf '%s\n' "${run[@]}" ;;
    test) printf '%s\n' "${test[@]}" ;;
    bench) printf '%s\n' "${bench[@]}" ;;
    *) echo "deps.sh: unknown profile \"$1\" (run, test or bench)" >&2; return 2 ;;
  esac
}

if [ "${1:-}" = --list ]; then
  [ $# -eq 2 ] || { echo "usage: deps.sh --list run|test|bench" >&2; exit 2; }
  profile_packages "$2"
  exit
fi
[ $# -le 1 ] || { echo "usage: deps.sh [run|test|bench]" >&2; exit 2; }
mapfile -t packages < <(profile_packages "${1:-test}")
[ ${#packages[@]} -gt 0 ] || exit 2

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
