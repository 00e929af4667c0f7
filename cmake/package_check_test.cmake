# SPDX-FileCopyrightText: Skid LAN CE developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# ctest package_check: cpack's check of what it may package
# (package_check.cmake), run the way cpack reads it, for each kind of build.
#   cmake -P package_check_test.cmake
cmake_minimum_required(VERSION 3.25)
set(check ${CMAKE_CURRENT_LIST_DIR}/package_check.cmake)
# development build | version | release key | allowed by the test | packaged
set(cases
  "OFF|0.9.0|RWkey|OFF|yes"
  "ON|0.9.0|RWkey|OFF|no"
  "OFF||RWkey|OFF|no"
  "ON||RWkey|OFF|no"
  "OFF|0.9.0||OFF|no"
  "ON|0.9.0||OFF|no"
  "ON|||ON|yes"
  "OFF|||ON|yes")
set(failed "")
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" f "${c}")
  list(GET f 0 dev)
  list(GET f 1 version)
  list(GET f 2 key)
  list(GET f 3 allow)
  list(GET f 4 want)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DCPACK_SKID_DEVELOPMENT_BUILD=${dev} "-DCPACK_SKID_VERSION=${version}"
            "-DCPACK_SKID_RELEASE_PUBLIC_KEY=${key}"
            -DSKID_ALLOW_DEVELOPMENT_PACKAGE=${allow} -P ${check}
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(rc EQUAL 0)
    set(got yes)
  else()
    set(got no)
    if(NOT err MATCHES "refusing to package")
      string(APPEND failed "\n  ${c}: failed without saying why: ${err}")
    endif()
  endif()
  if(NOT got STREQUAL want)
    string(APPEND failed "\n  development=${dev} version='${version}' key='${key}' allowed=${allow}: packaged ${got}, want ${want}")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "package check:${failed}")
endif()
