#!/usr/bin/env bash
# Keeps the layers apart. Includes are written from the repository root, so
# include paths cannot separate layers that share engine/; this script does.
# It fails (exit 1, one line per fault) when:
#   - an include points up the stack: game -> framework -> gametools ->
#     engine -> platform, each layer including only itself and those below;
#   - the engine core (engine/*, but the engine object Engine* and its
#     console Console*) includes engine/render|sound|gui/, Engine.h or
#     Console*.h; engine/render and engine/sound include each other or
#     engine/gui/;
#   - anything outside platform/ includes SDL or GL headers (the Irrlicht
#     comparison program, bench/render_scene_irrlicht.cpp, excepted);
#   - gametools/, framework/ or game/ include an implementation header
#     (*_D3D7.h, *_DS7.h, *_DI7.h, platform/D3D7*, platform/Audio*);
#   - a C++ file under a layer, tests/, tools/ or bench/ names a fixed-width
#     integer type without std:: (uint32_t for std::uint32_t): clang-format
#     cannot rewrite it;
#   - a .cpp or .c file under a layer or tests/ is not named in the
#     CMakeLists.txt of its folder or of the nearest folder above it that has
#     one: libraries list their sources by name, and a file left out of the
#     list would silently not be built.
# Usage: scripts/check-layers.sh [ROOT]   (ROOT: the repository; by default
# the one holding this script)
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"

layers=(platform engine gametools framework game)
faults=0
fault() {
  echo "$1" >&2
  faults=$((faults + 1))
}

# Every include line of the files under the given folders that exist: file,
# line number, included path.
includes_of() {
  local dirs=()
  for d in "$@"; do [ -d "$d" ] && dirs+=("$d"); done
  [ ${#dirs[@]} -eq 0 ] && return 0
  find "${dirs[@]}" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.c' \) -print0 |
    xargs -0 -r grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][^>"]+[>"]' |
    sed -E 's/^([^:]+):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]+)[>"].*/\1 \2 \3/' || true
}

# The include rules, in one pass over every include line.
while IFS= read -r message; do
  fault "$message"
done < <(includes_of "${layers[@]}" tests tools bench | awk '
  BEGIN { rank["platform"] = 0; rank["engine"] = 1; rank["gametools"] = 2; rank["framework"] = 3; rank["game"] = 4 }
  {
    file = $1; where = $1 ":" $2; target = $3
    layer = file; sub(/\/.*/, "", layer)
    top = target; sub(/\/.*/, "", top)
    if ((layer in rank) && (top in rank) && top != target && rank[top] > rank[layer])
      print where ": upward include of \"" target "\": " layer " may include only itself and the layers below it"
    if (file ~ /^engine\/[^\/]+$/ && file !~ /^engine\/(Engine|Console)/ &&
        target ~ /^engine\/(render\/|sound\/|gui\/|Engine\.h$|Console[^\/]*\.h$)/)
      print where ": the engine core includes \"" target "\" from above it"
    if (file ~ /^engine\/render\// && target ~ /^engine\/(sound|gui)\//)
      print where ": engine/render includes \"" target "\": render never includes sound or the GUI"
    if (file ~ /^engine\/sound\// && target ~ /^engine\/(render|gui)\//)
      print where ": engine/sound includes \"" target "\": sound never includes render or the GUI"
    if (layer ~ /^(gametools|framework|game)$/ &&
        (target ~ /_(D3D7|DS7|DI7)\.h$/ || target ~ /^platform\/(D3D7|Audio)/))
      print where ": " layer " includes the implementation header \"" target "\"; include the engine interface"
    # SDL and GL belong to the platform layer; the Irrlicht comparison program
    # includes GL for its own glFinish.
    if (layer != "platform" && file != "bench/render_scene_irrlicht.cpp" &&
        target ~ /^(SDL\.h|SDL_[^\/]*\.h|SDL2\/|GL\/|GLES[^\/]*\/|EGL\/|KHR\/)/)
      print where ": \"" target "\" is a platform header: only platform/ includes SDL or GL"
  }')

# Fixed-width integer types are the standard library's: std::uint32_t, never
# the global uint32_t.
cpp_files_of() {
  local dirs=()
  for d in "$@"; do [ -d "$d" ] && dirs+=("$d"); done
  [ ${#dirs[@]} -eq 0 ] && return 0
  find "${dirs[@]}" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' \) -print0
}
while IFS= read -r found; do
  where="${found%:*}"
  fault "$where: \"${found##*:}\" is written std::${found##*:}"
done < <(cpp_files_of "${layers[@]}" tests tools bench |
           xargs -0 -r grep -HnoP '(?<![:\w])u?int(8|16|32|64)_t\b' || true)

# Sources named in their CMakeLists.txt: the words of each list, comments
# left out, are read once.
declare -A named=()
while IFS= read -r list; do
  dir="${list%/*}"
  while IFS= read -r word; do
    [ -n "$word" ] && named["$dir/$word"]=1
  done < <(sed -E 's/#.*//' "$list" | tr -s ' \t()"' '\n')
done < <(find "${layers[@]}" tests -name CMakeLists.txt 2>/dev/null)

while IFS= read -r source; do
  dir="${source%/*}"
  while [ ! -f "$dir/CMakeLists.txt" ] && [ "$dir" != "${dir%/*}" ]; do
    dir="${dir%/*}"
  done
  if [ -z "${named["$dir/${source#"$dir"/}"]+x}" ]; then
    fault "$source: not named in $dir/CMakeLists.txt, so it is not built"
  fi
done < <(find "${layers[@]}" tests -type f \( -name '*.cpp' -o -name '*.c' \) 2>/dev/null | sort)

if [ "$faults" -gt 0 ]; then
  echo "check-layers: $faults fault(s)" >&2
  exit 1
fi
