# SPDX-FileCopyrightText: Skid LAN CE developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Every library comes from the system (Debian packages); nothing is vendored.
if(WIN32)
  # The Windows build (cmake/mingw.cmake). The same target names as on Linux,
  # so the folders' CMake files need no branch of their own for these.
  find_package(Threads REQUIRED)

  # nlohmann/json, header-only, from the host's /usr/include, reached through
  # a folder of links so the MinGW compiler never sees Linux's system headers.
  set(SKID_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
  file(MAKE_DIRECTORY ${SKID_HOST_HEADERS})
  if(NOT EXISTS /usr/include/nlohmann)
    message(FATAL_ERROR "/usr/include/nlohmann is missing: install nlohmann-json3-dev")
  endif()
  file(CREATE_LINK /usr/include/nlohmann ${SKID_HOST_HEADERS}/nlohmann SYMBOLIC)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${SKID_HOST_HEADERS})

  # cpp-httplib: Debian's library is split and built for Linux only, so the
  # single header comes from Debian's source package (scripts/test-windows
  # fetches it into the build folder).
  set(SKID_HTTPLIB_DIR ${CMAKE_BINARY_DIR}/httplib CACHE PATH "folder holding the single httplib.h")
  if(NOT EXISTS ${SKID_HTTPLIB_DIR}/httplib.h)
    message(FATAL_ERROR "${SKID_HTTPLIB_DIR}/httplib.h is missing: scripts/test-windows fetches it")
  endif()
  add_library(PkgConfig::HTTPLIB INTERFACE IMPORTED)
  target_include_directories(PkgConfig::HTTPLIB SYSTEM INTERFACE ${SKID_HTTPLIB_DIR})
  target_link_libraries(PkgConfig::HTTPLIB INTERFACE ws2_32 crypt32)

  # zlib and libgcrypt from Debian's MinGW packages, linked statically.
  add_library(PkgConfig::ZLIB INTERFACE IMPORTED)
  target_link_libraries(PkgConfig::ZLIB INTERFACE z)
  add_library(PkgConfig::GCRYPT INTERFACE IMPORTED)
  target_link_libraries(PkgConfig::GCRYPT INTERFACE gcrypt gpg-error ws2_32)
  # The static libgpg-error uses Winsock; a folder that names gcrypt and
  # gpg-error directly still links.
  string(APPEND CMAKE_CXX_STANDARD_LIBRARIES " -lws2_32")

  # GoogleTest built from Debian's sources with the cross compiler.
  if(NOT EXISTS /usr/src/googletest/CMakeLists.txt)
    message(FATAL_ERROR "/usr/src/googletest is missing: install googletest")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  foreach(t gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${t})
      add_library(GTest::${t} ALIAS ${t})
    endif()
  endforeach()
else()
  find_package(PkgConfig REQUIRED)
  find_package(Threads REQUIRED)
  find_package(nlohmann_json REQUIRED)
  find_package(GTest REQUIRED)
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
  pkg_check_modules(GTK REQUIRED IMPORTED_TARGET gtk+-3.0)
  pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
  pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
  pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
  pkg_check_modules(GCRYPT REQUIRED IMPORTED_TARGET libgcrypt gpg-error)
  pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
endif()
