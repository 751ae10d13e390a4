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
# Tests that hold the display lock (the pointer and the keyboard focus of an
# X server, and what its screen shows) for their whole run ask CTest for a
# display of their own: a "displays" resource, one slot each, which
# scripts/test.sh backs with X servers of their own beside the one of the
# other tests. The program runs through tests/support/on_display.sh, which
# points DISPLAY at the server CTest gave the test. So such tests run side by
# side, one per server, and no other test's window lies over theirs. Run
# without a resource file, they share the one display and take its lock one
# after another. DISPLAY marks every test of the program, DISPLAY_SUITES the
# tests of the suites named. These tests also start first (a higher COST than
# the others'): they are the longest, and begun last they would end the run
# on one core while the others stand idle. SUITES keeps
# only the tests of the suites named (the ThreadSanitizer build's program of
# the tests that run threads).
#
# In the sanitized build the test programs' own sources compile without
# optimisation: they are about half of what is compiled there, and with the
# sanitizers' checks -O0 compiles them in half the time of -O1, while the
# tests run as fast (the time goes to the code under test, which keeps -O1).
# There the test programs are also linked as fixed-address executables
# (-no-pie): every test is a process of its own, and a position-independent
# program spends a third of a second of each start relocating the
# sanitizer's eight hundred thousand global descriptors and vtable pointers.
#
# Every test source includes GoogleTest's header: it is precompiled once
# (test_pch, with the test programs' own flags) and every test program reuses
# it, which takes a tenth off compiling the test sources. Not with a compiler
# cache (CMAKE_CXX_COMPILER_LAUNCHER): ccache cannot cache a source that
# includes a precompiled header, so the cached rebuilds would compile every
# test source again.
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
  cmake_parse_arguments(T "DISPLAY" "" "SOURCES;DEPENDS;DISPLAY_SUITES;SUITES" ${ARGN})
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
  target_link_libraries(${name} PRIVATE ${T_DEPENDS} test_support GTest::gtest GTest::gtest_main)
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
  elseif(T_DISPLAY)
    mossgarden_on_display(${name})
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 RESOURCE_GROUPS displays:1 COST 1000)
  elseif(T_DISPLAY_SUITES)
    mossgarden_on_display(${name})
    list(TRANSFORM T_DISPLAY_SUITES APPEND ".*" OUTPUT_VARIABLE patterns)
    list(JOIN patterns ":" filter)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "${filter}"
                         PROPERTIES TIMEOUT 300 RESOURCE_GROUPS displays:1 COST 1000)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "-${filter}" PROPERTIES TIMEOUT 300)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
  endif()
endfunction()
