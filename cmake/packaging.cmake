# SPDX-FileCopyrightText: Skid LAN CE developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The Linux install layout and its Debian package (cpack in the build folder
# makes skid-lan-ce-launcher_<version>_amd64.deb): the launcher, a desktop
# entry that makes it the handler of skid: links, its AppStream metainfo, its
# icon, manual page, copyright file and changelog. The package
# manager updates it; the launcher has no self-update on Linux.
include(GNUInstallDirs)

set(SKID_APP_ID net.quillon.SkidLauncher)
set(SKID_PACKAGE_NAME skid-lan-ce-launcher)
set(SKID_PACKAGE_MAINTAINER "Skid LAN CE developers <launcher@skid-lan-ce.invalid>")
if(SKID_VERSION)
  # Debian spells a pre-release with "~", so that 1.3.0~rc1 comes before 1.3.0.
  string(REPLACE "-" "~" SKID_PACKAGE_VERSION "${SKID_VERSION}")
else()
  set(SKID_PACKAGE_VERSION 0.0.0~dev)
endif()
set(linux ${CMAKE_SOURCE_DIR}/packaging/linux)
# A launcher of a game, in the games section: the program goes to /usr/games,
# its manual page to section 6. /usr/games is not on every PATH (root's, a
# service's), so the desktop entry names the program by its full path.
install(TARGETS skid-launcher RUNTIME DESTINATION games)
install(FILES ${linux}/${SKID_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${linux}/${SKID_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${linux}/${SKID_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The copyright file and the notices the About view shows are written when
# skid-launcher is linked (src/CMakeLists.txt), from what it holds.
install(FILES ${CMAKE_BINARY_DIR}/package-docs/copyright ${CMAKE_BINARY_DIR}/THIRD-PARTY-NOTICES.txt
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${SKID_PACKAGE_NAME})

# The changelog of this version (dated when configured, or at
# SOURCE_DATE_EPOCH) and the manual page, compressed as Debian wants them:
# gzip -9 without a name or time stamp of its own.
string(TIMESTAMP SKID_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${linux}/changelog.in ${CMAKE_BINARY_DIR}/package-docs/changelog @ONLY)
set(package_docs ${CMAKE_BINARY_DIR}/package-docs)
add_custom_command(OUTPUT ${package_docs}/changelog.gz ${package_docs}/skid-launcher.6.gz
  COMMAND gzip -9nc ${package_docs}/changelog > ${package_docs}/changelog.gz
  COMMAND gzip -9nc ${linux}/skid-launcher.6 > ${package_docs}/skid-launcher.6.gz
  DEPENDS ${package_docs}/changelog ${linux}/skid-launcher.6
  COMMENT "Compressing the package's changelog and manual page")
add_custom_target(skid_package_docs ALL DEPENDS ${package_docs}/changelog.gz ${package_docs}/skid-launcher.6.gz)
install(FILES ${package_docs}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${SKID_PACKAGE_NAME})
install(FILES ${package_docs}/skid-launcher.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${SKID_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "Skid LAN CE")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Launcher for the community edition of the racing game Skid")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Finds or installs Skid, brings it to version 1.2, installs the community"
    "Windows Patch, checks and repairs the game files, signs in to Skid Online"
    "and starts the game alone, on a LAN or online, through Steam or Wine."
    "Opens skid:// launch links.")
# cpack refuses a development build or one without a version
# (package_check.cmake); a test that packages one anyway gets a version
# that sorts below every release.
set(CPACK_SKID_DEVELOPMENT_BUILD ${SKID_DEVELOPMENT_BUILD})
set(CPACK_SKID_VERSION "${SKID_VERSION}")
set(CPACK_SKID_RELEASE_PUBLIC_KEY "${SKID_RELEASE_PUBLIC_KEY}")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/package_check.cmake)
set(CPACK_PACKAGE_VERSION ${SKID_PACKAGE_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SKID_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Libraries from dpkg-shlibdeps; xdg-open opens the system browser for the
# sign-in. The game itself runs through Wine or Steam's Proton, and the
# session token lives in a Secret Service keyring.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "wine | steam-installer, gnome-keyring")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

add_test(NAME package_check COMMAND ${CMAKE_COMMAND} -P ${CMAKE_SOURCE_DIR}/cmake/package_check_test.cmake)
add_test(NAME release_configure_needs_key
         COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR} -DWORK=${CMAKE_BINARY_DIR}/release-key-test
                 -P ${CMAKE_SOURCE_DIR}/cmake/release_key_test.cmake)
