# SPDX-FileCopyrightText: Skid LAN CE developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

include(GoogleTest)

# skid_test(name LIBS lib... [EXCLUDE file...] [PATHS NAME=path...]
#           [PROGRAMS NAME=target...] [DEPENDS target...] [GAME_PROCESS])
#
# One GoogleTest binary per folder, of every *_test.cpp file in it (found by
# glob, as the libraries' files are) but the EXCLUDE ones; each test case is
# registered with ctest. Everything a test binary needs is said here, in the
# one call, never added to the target elsewhere:
#   PATHS     NAME=path: the macro NAME holds the path as a string literal.
#   PROGRAMS  NAME=target: a program the tests start; NAME holds its path and
#             it is built before the tests.
#   DEPENDS   programs built before the tests that they find on their own
#             (beside the test binary).
# GAME_PROCESS marks binaries whose tests start a process named Skid.exe or
# expect none to run: the running check sees the whole machine, so ctest
# never runs two such binaries' tests at once.
#
# In the Windows build the binaries run under Wine (CMAKE_CROSSCOMPILING_EMULATOR),
# where every start costs about a second: there each binary is one ctest entry
# that runs all its cases, and nothing is run at build time to list them.
function(skid_test name)
  cmake_parse_arguments(T "GAME_PROCESS" "" "LIBS;EXCLUDE;PATHS;PROGRAMS;DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS *_test.cpp)
  foreach(file IN LISTS T_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)

  foreach(entry IN LISTS T_PATHS)
    _skid_test_pair("${entry}" PATHS macro path)
    target_compile_definitions(${name} PRIVATE "${macro}=\"${path}\"")
  endforeach()
  foreach(entry IN LISTS T_PROGRAMS)
    _skid_test_pair("${entry}" PROGRAMS macro program)
    target_compile_definitions(${name} PRIVATE "${macro}=\"$<TARGET_FILE:${program}>\"")
    add_dependencies(${name} ${program})
  endforeach()
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()

  set(lock "")
  if(T_GAME_PROCESS)
    set(lock RESOURCE_LOCK skid_game_process)
  endif()
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1 WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name} PROPERTIES TIMEOUT 600 ${lock})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ${lock})
  endif()
endfunction()

# Splits "NAME=value" of the list `what` into the variables `key` and `value`.
function(_skid_test_pair entry what key value)
  if(NOT entry MATCHES "^([A-Za-z_][A-Za-z0-9_]*)=(.+)$")
    message(FATAL_ERROR "skid_test ${what}: \"${entry}\" is not NAME=value")
  endif()
  set(${key} ${CMAKE_MATCH_1} PARENT_SCOPE)
  set(${value} ${CMAKE_MATCH_2} PARENT_SCOPE)
endfunction()
