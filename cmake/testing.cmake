include(GoogleTest)

# skid_test(NAME SOURCES a_test.cpp ... LIBS lib ... [GAME_PROCESS]): one
# GoogleTest binary per folder, each test case registered with ctest.
# GAME_PROCESS marks binaries whose tests start a process named Skid.exe or
# expect none to run: the running check sees the whole machine, so ctest
# never runs two such binaries' tests at once.
#
# In the Windows build the binaries run under Wine (CMAKE_CROSSCOMPILING_EMULATOR),
# where every start costs about a second: there each binary is one ctest entry
# that runs all its cases, and nothing is run at build time to list them.
function(skid_test name)
  cmake_parse_arguments(T "GAME_PROCESS" "" "SOURCES;LIBS" ${ARGN})
  set(lock "")
  if(T_GAME_PROCESS)
    set(lock RESOURCE_LOCK skid_game_process)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1 WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name} PROPERTIES TIMEOUT 600 ${lock})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ${lock})
  endif()
endfunction()
