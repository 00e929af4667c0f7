# SPDX-FileCopyrightText: Skid LAN CE developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Values fixed when the launcher is built. The defaults point at nothing real
# (".invalid" hosts, an all-zero digest nothing matches); a release build
# passes the real values with -D, for example
#   cmake -B build -DSKID_VERSION=0.9.0 -DSKID_BUILTIN_SITE_URL=https://... \
#         -DSKID_BUILTIN_FEED_URL=https://.../latest-windows.json \
#         -DSKID_BUILTIN_UPDATES_BASE=http://... -DSKID_UPDATE12_SHA256=<64 hex> \
#         -DSKID_STEAM_APP_ID=<id> -DSKID_RELEASE_PUBLIC_KEY=<minisign public key>
set(SKID_VERSION "" CACHE STRING "launcher version (0.9.0); packages need one")
# A development build honours what tests and the demo need and players must
# never meet: the dialogs' scripted answers (SKID_TEST_DIALOGS) and the
# release feed, update host and 1.2 update overrides. Only an explicit
# -DSKID_DEVELOPMENT_BUILD=ON makes one, and cpack refuses to package it.
option(SKID_DEVELOPMENT_BUILD "development build: honours the test and fake-world overrides; never packaged" OFF)
if(SKID_DEVELOPMENT_BUILD)
  set(SKID_DEVELOPMENT_BUILD_CXX true)
else()
  set(SKID_DEVELOPMENT_BUILD_CXX false)
endif()
set(SKID_BUILTIN_SITE_URL "https://skid-online.invalid" CACHE STRING "Skid Online base address")
set(SKID_BUILTIN_FEED_URL "https://releases.skid-lan-ce.invalid/latest-windows.json" CACHE STRING "release feed address")
set(SKID_BUILTIN_UPDATES_BASE "http://updates.skid-lan-ce.invalid" CACHE STRING "update file host (release files and the 1.2 update)")
set(SKID_BUILTIN_UPDATE12_URL "" CACHE STRING "hosted 1.2 update; empty: <update file host>/skid-1.2-update/1.2/skid-1.2-update.zip")
set(SKID_UPDATE12_SHA256 "" CACHE STRING "pinned SHA-256 of the hosted 1.2 update (64 lower-case hex digits)")
set(SKID_STEAM_APP_ID "0" CACHE STRING "the game's Steam app id")
set(SKID_SOURCE_URL "https://source.skid-lan-ce.invalid/launcher" CACHE STRING "where the launcher's source is published (the About view)")
# The publisher's minisign public key (its base64 line, "RW..."): the release
# feed must carry its signature. A release build can't be configured without
# one: a keyless launcher would run whatever installer the feed host names.
# A development build may have none (its feed is then taken unsigned,
# checked only by the sizes and digests it names), and also takes the key
# from the environment (SKID_RELEASE_PUBLIC_KEY), so that the tests sign
# their fake feed with a key of their own without a build of their own.
set(SKID_RELEASE_PUBLIC_KEY "" CACHE STRING "minisign public key the release feed must be signed with (a release build needs one)")
if(NOT SKID_RELEASE_PUBLIC_KEY STREQUAL "" AND NOT SKID_RELEASE_PUBLIC_KEY MATCHES "^RW[A-Za-z0-9+/]+$")
  message(FATAL_ERROR "SKID_RELEASE_PUBLIC_KEY is not a minisign public key (the base64 line, RW...)")
endif()
if(NOT SKID_DEVELOPMENT_BUILD AND SKID_RELEASE_PUBLIC_KEY STREQUAL "")
  message(FATAL_ERROR "a release build needs the publisher's release key: configure with "
                      "-DSKID_RELEASE_PUBLIC_KEY=<minisign public key, RW...> (scripts/release passes it), "
                      "or make a development build with -DSKID_DEVELOPMENT_BUILD=ON")
endif()

configure_file(${CMAKE_SOURCE_DIR}/src/build_constants.h.in
               ${CMAKE_BINARY_DIR}/generated/build_constants.h @ONLY)
