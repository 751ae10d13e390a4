# One static library per layer, made of the sources it names (paths from its
# folder; a subfolder that is no layer of its own is named in the paths, as
# screens/X.cpp). scripts/check-layers.sh fails when a source file is left
# out. A layer with no sources yet is an interface library, so the layers
# above can already link it.
function(mossgarden_layer name)
  cmake_parse_arguments(L "" "" "SOURCES;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  if(L_SOURCES)
    list(TRANSFORM L_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    add_library(${name} STATIC ${L_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${L_DEPENDS} PRIVATE ${L_PRIVATE_DEPENDS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${L_DEPENDS})
  endif()
endfunction()

# One test program per source folder under tests/, made of the sources it
# names and linked with the layers it names; every TEST in it becomes a CTest
# test.
#
# Every test asks CTest for an X server of its own: a "displays" resource,
# one slot each, which scripts/test.sh backs with one server per core. The
# program runs through tests/support/on_display.sh, which points DISPLAY at
# the server CTest gave the test. The pointer and the keyboard focus belong
# to a server, so a test that warps the pointer on a shared server can have
# its warp replaced by another test's before it reads it back (a click then
# misses its button), and another test's window can lie over one whose
# screen a test reads. Run without a resource file (ctest by hand), the tests
# share the one display, and those that warp the pointer or read the screen
# take its lock (tests/support/DisplayLock.h) one after another; a window
# shown meanwhile, which takes the focus, waits for the lock.
# DISPLAY marks the programs whose every test plays a screen for many frames,
# DISPLAY_SUITES such tests by their suites: each is a process of its own,
# and they start first (a higher COST than the others'), being the longest;
# begun last they would end the run on one core while the others stand idle.
# SLOW_SUITES marks the programs whose tests take seconds each (the screens
# over the game's data): their suites start first too.
# Every other suite is one CTest test that runs all the suite's tests in one
# process (cmake/SuiteTests.cmake, tests/support/run_suite.sh): most tests
# take well under a second, less than starting a sanitized process, making a
# GL context in it and LeakSanitizer's check of its heap at exit. The suite's
# process holds each test to the time a test alone has (TestSeconds) and
# names the test it crashed or stopped in; after a leak each test runs
# again alone to name those that leak. SUITES keeps only the tests of the
# suites named (the ThreadSanitizer build's program of the tests that run
# threads), one process each, which run on the display the caller gives.
#
# In the sanitized build the test programs' own sources compile without
# optimisation: they are about half of what is compiled there, and with the
# sanitizers' checks -O0 compiles them in half the time of -O1, while the
# tests run as fast (the time goes to the code under test, which keeps -O1).
# There the test programs are also linked as fixed-address executables
# (-no-pie): every suite, every long test and every death test starts the
# program anew, and a position-independent program spends a third of a
# second of each start relocating the sanitizer's eight hundred thousand
# global descriptors and vtable pointers.
#
# Every test source includes GoogleTest's header: it is precompiled once
# (test_pch, with the test programs' own flags) and every test program reuses
# it, which takes a tenth off compiling the test sources. Not with a compiler
# cache (CMAKE_CXX_COMPILER_LAUNCHER): ccache cannot cache a source that
# includes a precompiled header, so the cached rebuilds would compile every
# test source again.
# The time one test may take, alone or inside its suite's process.
set(TestSeconds 300)

# The sanitizers' options and suppressions are compiled into every test
# program of a checked build (tests/support/SanitizerDefaults.cpp): CTest
# gives a test no variable for them, and a program run by hand behaves as
# under CTest.

function(mossgarden_test_flags target)
  if(MOSSGARDEN_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

function(mossgarden_on_display target)
  set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR
               sh ${PROJECT_SOURCE_DIR}/tests/support/on_display.sh)
endfunction()

function(mossgarden_tests name)
  cmake_parse_arguments(T "DISPLAY;SLOW_SUITES" "" "SOURCES;DEPENDS;DISPLAY_SUITES;SUITES" ${ARGN})
  if(NOT T_SOURCES)
    return()
  endif()
  if(NOT CMAKE_CXX_COMPILER_LAUNCHER AND NOT TARGET test_pch)
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/test_pch.cpp CONTENT "")
    add_library(test_pch OBJECT ${CMAKE_BINARY_DIR}/test_pch.cpp)
    target_link_libraries(test_pch PRIVATE GTest::gtest)
    target_precompile_headers(test_pch PRIVATE <gtest/gtest.h>)
    mossgarden_test_flags(test_pch)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_DEPENDS} test_support test_main GTest::gtest)
  if(TARGET test_pch)
    target_precompile_headers(${name} REUSE_FROM test_pch)
  endif()
  mossgarden_test_flags(${name})
  if(MOSSGARDEN_SANITIZE)
    target_link_options(${name} PRIVATE -no-pie)
  endif()
  if(T_SUITES)
    list(TRANSFORM T_SUITES APPEND ".*" OUTPUT_VARIABLE patterns)
    list(JOIN patterns ":" filter)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "${filter}" PROPERTIES TIMEOUT 300)
    return()
  endif()
  mossgarden_on_display(${name})
  set(own_display TIMEOUT ${TestSeconds} RESOURCE_GROUPS displays:1)
  if(T_DISPLAY)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${own_display} COST 1000)
  elseif(T_DISPLAY_SUITES)
    list(TRANSFORM T_DISPLAY_SUITES APPEND ".*" OUTPUT_VARIABLE patterns)
    list(JOIN patterns ":" filter)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "${filter}" PROPERTIES ${own_display} COST 1000)
    mossgarden_suite_tests(${name} "-${filter}" 0)
  elseif(T_SLOW_SUITES)
    mossgarden_suite_tests(${name} "" 1000)
  else()
    mossgarden_suite_tests(${name} "" 0)
  endif()
endfunction()

# One CTest test per suite of the program's tests the filter keeps, written
# when the program is linked (as gtest_discover_tests writes one per test).
function(mossgarden_suite_tests name filter cost)
  set(suites "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake")
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D "PROGRAM=$<TARGET_FILE:${name}>" -D "OUTPUT=${suites}" -D "FILTER=${filter}"
            -D "ON_DISPLAY=${PROJECT_SOURCE_DIR}/tests/support/on_display.sh"
            -D "RUN_SUITE=${PROJECT_SOURCE_DIR}/tests/support/run_suite.sh"
            -D "DIRECTORY=${CMAKE_CURRENT_BINARY_DIR}" -D "SECONDS=${TestSeconds}" -D "COST=${cost}"
            -P ${PROJECT_SOURCE_DIR}/cmake/SuiteTests.cmake
    BYPRODUCTS ${suites}
    VERBATIM)
  set(include "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites_include.cmake")
  file(WRITE ${include} "if(EXISTS [=[${suites}]=])\n  include([=[${suites}]=])\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()
