# SPDX-FileCopyrightText: Skid LAN CE developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# A release build gives the same bytes from any folder, at any time: the
# source and build folders are left out of everything the compiler writes
# (__FILE__, debug and assertion texts), and the Windows linker writes no
# time into the PE header. The other half is in scripts/release
# (SOURCE_DATE_EPOCH, the locale, the umask, the packages' member order).
# A development build keeps its absolute paths for the debugger.
if(NOT SKID_DEVELOPMENT_BUILD)
  add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=>"
                      "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_BINARY_DIR}/=build/>")
  if(WIN32)
    add_link_options(-Wl,--no-insert-timestamp)
  endif()
endif()
