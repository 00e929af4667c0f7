# SPDX-FileCopyrightText: Skid LAN CE developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Cross build for Windows x64 with Debian's MinGW-w64:
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw.cmake
# The -posix compilers: the default (win32) thread model has no std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(SKID_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${SKID_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SKID_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${SKID_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${SKID_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Windows 10 APIs; one self-contained executable per program (no MinGW DLLs
# to ship). GCC 12's static libstdc++ and GoogleTest both define some
# type_info members, hence --allow-multiple-definition.
set(CMAKE_C_FLAGS_INIT "-D_WIN32_WINNT=0x0A00 -DWINVER=0x0A00")
set(CMAKE_CXX_FLAGS_INIT "-D_WIN32_WINNT=0x0A00 -DWINVER=0x0A00")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -Wl,--allow-multiple-definition")

# ctest runs the test programs through Wine; scripts/test-windows sets up
# the private WINEPREFIX.
find_program(SKID_WINE NAMES wine wine64)
if(SKID_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SKID_WINE})
endif()
