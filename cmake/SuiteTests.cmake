# Run after a test program is linked (cmake -P): lists the program's tests
# and writes one CTest test per suite into OUTPUT, each running every test of
# its suite in one process through tests/support/run_suite.sh.
#
#   PROGRAM    the test program
#   OUTPUT     the CTest script to write
#   FILTER     GoogleTest filter of the tests to group ("" for all)
#   ON_DISPLAY tests/support/on_display.sh, RUN_SUITE tests/support/run_suite.sh
#   DIRECTORY  the tests' working directory
#   COST       added to each suite's test count for CTest's order (the
#              costliest start first)
#   SECONDS    the time one test may take (the suite's process ends the test
#              that runs longer, naming it)

set(filter "")
if(FILTER)
  set(filter "--gtest_filter=${FILTER}")
endif()
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests ${filter} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} could not list its tests (exit ${status}):\n${listing}")
endif()

# "Suite." lines start at the margin, the suite's tests follow indented; a
# parameter's value follows a "#".
set(suites "")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  string(REGEX REPLACE " *#.*" "" line "${line}")
  if(line MATCHES "^([^ ].*)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(count_${suite} 0)
  elseif(line MATCHES "^  [^ ]" AND DEFINED suite)
    math(EXPR count_${suite} "${count_${suite}} + 1")
  endif()
endforeach()

set(runner "sh [=[${ON_DISPLAY}]=] sh [=[${RUN_SUITE}]=]")
set(script "")
foreach(suite IN LISTS suites)
  set(count ${count_${suite}})
  if(count EQUAL 0)
    continue()
  endif()
  # The whole suite's limit is each test's, the process itself ends a test
  # that overruns its own; the larger suites are started first. The margin
  # lets the process's own watchdog, which names the test, end it before
  # CTest does.
  math(EXPR limit "${SECONDS} * ${count} + 30")
  math(EXPR cost "${COST} + ${count}")
  string(APPEND script
    "add_test([=[${suite}]=] ${runner} [=[${PROGRAM}]=] [=[${suite}]=])\n"
    "set_tests_properties([=[${suite}]=] PROPERTIES WORKING_DIRECTORY [=[${DIRECTORY}]=] "
    "TIMEOUT ${limit} COST ${cost} RESOURCE_GROUPS displays:1 "
    "ENVIRONMENT MOSSGARDEN_TEST_SECONDS=${SECONDS})\n")
endforeach()
file(WRITE "${OUTPUT}" "${script}")
