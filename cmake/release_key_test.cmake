# SPDX-FileCopyrightText: Skid LAN CE developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# ctest release_configure_needs_key: configuring a release build (no
# development switch) without the publisher's release key fails, and says
# how to give it, before anything is built; a keyless launcher would trust
# any feed.
#   cmake -DSOURCE=<tree> -DWORK=<folder> -P release_key_test.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK} -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKID_VERSION=1.0.0
  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
file(REMOVE_RECURSE ${WORK})
if(rc EQUAL 0)
  message(FATAL_ERROR "a release build was configured without SKID_RELEASE_PUBLIC_KEY")
endif()
if(NOT err MATCHES "a release build needs the publisher's release key")
  message(FATAL_ERROR "the keyless release configure failed without saying why:\n${err}")
endif()
