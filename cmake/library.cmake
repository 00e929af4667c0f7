# SPDX-FileCopyrightText: Skid LAN CE developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# skid_library(name [FOLDERS dir...] [EXCLUDE file...] [LIBS lib...] [PRIVATE_LIBS lib...])
#
# A static library of every .cpp file in this folder (and in the FOLDERS
# below it) but the *_test.cpp files and the EXCLUDE ones (a program's main).
# The files are found by glob, never listed: adding, moving or renaming one
# needs no edit here, and CONFIGURE_DEPENDS makes the next build notice.
# LIBS are linked PUBLIC, PRIVATE_LIBS privately.
function(skid_library name)
  cmake_parse_arguments(L "" "" "FOLDERS;EXCLUDE;LIBS;PRIVATE_LIBS" ${ARGN})
  set(patterns *.cpp)
  foreach(dir IN LISTS L_FOLDERS)
    list(APPEND patterns ${dir}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  list(FILTER sources EXCLUDE REGEX "_test\\.cpp$")
  foreach(file IN LISTS L_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC ${L_LIBS} PRIVATE ${L_PRIVATE_LIBS})
endfunction()
