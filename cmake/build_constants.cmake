# Values fixed when the launcher is built. The defaults point at nothing real
# (".invalid" hosts); a release build passes the real values with -D.
set(SKID_VERSION "" CACHE STRING "launcher version; empty for a development build")
set(SKID_BUILTIN_SITE_URL "https://skid-online.invalid" CACHE STRING "Skid Online base address")
set(SKID_BUILTIN_FEED_URL "https://releases.invalid/skid-lan-ce/latest.json" CACHE STRING "release feed address")
set(SKID_BUILTIN_UPDATES_BASE "https://updates.invalid/skid" CACHE STRING "update file host")
set(SKID_STEAM_APP_ID "0" CACHE STRING "the game's Steam app id")

configure_file(${CMAKE_SOURCE_DIR}/src/build_constants.h.in
               ${CMAKE_BINARY_DIR}/generated/build_constants.h @ONLY)
