# Run by scripts/check-alone.sh (cmake -P): writes the Ninja file that checks
# alone each source a unity build compiled in a batch after another one.
# A batch is one file that includes its sources in turn, so a source
# compiles there on whatever the sources before it in the batch included or
# declared; compiled alone (the build that compiles source by source) it has
# only its own includes. The first source of each batch and a source outside
# any batch are already compiled alone by the build itself.
#
#   BUILD   the build folder (its compile_commands.json and unity batches)
#   OUTPUT  the Ninja file to write
#
# Each check is the batch's own compile command on the one source, syntax
# only, and leaves a stamp with its dependency list: Ninja checks again only
# the sources whose files, or whose command, changed.

cmake_policy(VERSION 3.25)
file(READ "${BUILD}/compile_commands.json" database)
string(JSON count LENGTH "${database}")
string(CONCAT ninja
  "rule alone\n"
  "  command = cd $dir && $compile -fsyntax-only -MD -MT $out -MF $out.d -c $in && touch $out\n"
  "  depfile = $out.d\n"
  "  deps = gcc\n"
  "  description = compiling alone $in\n")
set(checked "")
set(checks 0)
if(count GREATER 0)
  math(EXPR last "${count} - 1")
  foreach(index RANGE ${last})
    string(JSON batch GET "${database}" ${index} file)
    if(NOT batch MATCHES "/Unity/unity_[0-9]+_(c|cxx)\\.(c|cxx)$")
      continue()
    endif()
    string(JSON directory GET "${database}" ${index} directory)
    string(JSON command GET "${database}" ${index} command)
    # "<compiler and flags> -o <object> -c <batch>": the flags are kept.
    string(REGEX REPLACE " -o [^ ]+ -c [^ ]+$" "" compile "${command}")
    string(REPLACE "$" "$$" compile "${compile}")
    file(STRINGS "${batch}" includes REGEX "^#include \"")
    list(TRANSFORM includes REPLACE "^#include \"(.*)\"$" "\\1")
    list(POP_FRONT includes)
    foreach(source IN LISTS includes)
      if(source IN_LIST checked)
        continue()
      endif()
      list(APPEND checked "${source}")
      math(EXPR checks "${checks} + 1")
      string(MAKE_C_IDENTIFIER "${source}" stamp)
      string(APPEND ninja
        "build ${BUILD}/alone/${stamp}.ok: alone ${source}\n"
        "  dir = ${directory}\n"
        "  compile = ${compile}\n")
    endforeach()
  endforeach()
endif()
string(APPEND ninja "build all: phony")
foreach(source IN LISTS checked)
  string(MAKE_C_IDENTIFIER "${source}" stamp)
  string(APPEND ninja " ${BUILD}/alone/${stamp}.ok")
endforeach()
string(APPEND ninja "\ndefault all\n")
file(WRITE "${OUTPUT}" "${ninja}")
message(STATUS "${checks} sources to compile alone")
