# SPDX-FileCopyrightText: Skid LAN CE developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The Windows executable's resources: the icon made from the launcher's SVG
# at build time (packaging/windows/make-icon), the application manifest and
# the version information from SKID_VERSION. The icon is also what the
# installer shows (scripts/test-windows hands it to makensis).
#
# skid_windows_resources(target): gives the target these resources.
enable_language(RC)
find_program(SKID_RSVG_CONVERT rsvg-convert)
find_program(SKID_ICOTOOL icotool)
if(NOT SKID_RSVG_CONVERT OR NOT SKID_ICOTOOL)
  message(FATAL_ERROR "the Windows icon needs rsvg-convert (librsvg2-bin) and icotool (icoutils)")
endif()

set(SKID_PRODUCT_NAME "Skid LAN CE Launcher")
set(SKID_PUBLISHER "Skid LAN CE")
set(SKID_ICON_SVG ${CMAKE_SOURCE_DIR}/packaging/linux/net.quillon.SkidLauncher.svg)
set(SKID_ICON_FILE ${CMAKE_BINARY_DIR}/skid-launcher.ico)
set(SKID_MANIFEST_FILE ${CMAKE_SOURCE_DIR}/packaging/windows/skid-launcher.manifest)

# A release's "1.2.3" becomes 1,2,3,0; a pre-release's "1.3.0-rc1" has the
# numbers of its release (1,3,0,0) and the pre-release flag, the whole
# version in its texts (the rule scripts/release checks too). A development
# build is 0,0,0,0, marked as a private, pre-release build, with the
# PrivateBuild text that flag calls for.
set(SKID_PRIVATE_BUILD_VALUE "")
if(SKID_VERSION)
  if(NOT SKID_VERSION MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)(-[0-9A-Za-z.]+)?$")
    message(FATAL_ERROR "SKID_VERSION must be MAJOR.MINOR.PATCH with an optional -PRERELEASE, not \"${SKID_VERSION}\"")
  endif()
  foreach(n ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3})
    if(n GREATER 65535)
      message(FATAL_ERROR "SKID_VERSION \"${SKID_VERSION}\" has a number over 65535, which a Windows version can't hold")
    endif()
  endforeach()
  set(SKID_VERSION_COMMAS "${CMAKE_MATCH_1},${CMAKE_MATCH_2},${CMAKE_MATCH_3},0")
  set(SKID_VERSION_TEXT "${SKID_VERSION}")
  if(CMAKE_MATCH_4)
    set(SKID_VERSION_FLAGS "VS_FF_PRERELEASE")
  else()
    set(SKID_VERSION_FLAGS 0)
  endif()
else()
  set(SKID_VERSION_COMMAS "0,0,0,0")
  set(SKID_VERSION_TEXT "0.0.0-dev")
  set(SKID_VERSION_FLAGS "VS_FF_PRERELEASE|VS_FF_PRIVATEBUILD")
  set(SKID_PRIVATE_BUILD_VALUE "VALUE \"PrivateBuild\", \"a development build\"")
endif()

add_custom_command(OUTPUT ${SKID_ICON_FILE}
  COMMAND ${CMAKE_SOURCE_DIR}/packaging/windows/make-icon ${SKID_ICON_SVG} ${SKID_ICON_FILE}
  DEPENDS ${SKID_ICON_SVG} ${CMAKE_SOURCE_DIR}/packaging/windows/make-icon
  COMMENT "Making the Windows icon")
add_custom_target(skid_icon DEPENDS ${SKID_ICON_FILE})

function(skid_windows_resources target)
  set(rc ${CMAKE_BINARY_DIR}/generated/${target}.rc)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/skid-launcher.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  # windres doesn't see what the .rc includes by name: rebuild on changes.
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${SKID_ICON_FILE};${SKID_MANIFEST_FILE}")
  add_dependencies(${target} skid_icon)
endfunction()
