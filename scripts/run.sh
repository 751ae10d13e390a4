#!/usr/bin/env bash
# Builds the game and runs it from its build folder, where the build writes
# its data (build/game/data and build/game/ui/texts).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"

"$root/scripts/deps.sh" run
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DMOSSGARDEN_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"

if [ ! -x "$build/game/mossgarden" ]; then
  echo "The game program is not built yet: only the engine and its tests exist so far."
  exit 1
fi
exec "$build/game/mossgarden" "$@"
