#!/usr/bin/env bash
# Builds the game and starts it in a real window with sound. It can be run
# from any working folder: the build writes the game's data beside the
# program (build/game/data, build/game/ui/texts), and the game finds its data
# from the program's own folder. Without an audio device the game runs
# silent. Arguments are passed on to the game.
set -euo pipefail

# A window needs a display; say so before installing or building anything.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "The game needs a display: neither DISPLAY nor WAYLAND_DISPLAY is set." >&2
  exit 1
fi

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"

"$root/scripts/deps.sh" run
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DMOSSGARDEN_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target mossgarden

exec "$build/game/mossgarden" "$@"
