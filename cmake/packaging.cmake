# The Linux install layout and its Debian package (cpack in the build folder
# makes skid-lan-ce-launcher_<version>_amd64.deb): the launcher, a desktop
# entry that makes it the handler of skid: links, and its icon. The package
# manager updates it; the launcher has no self-update on Linux.
include(GNUInstallDirs)

set(SKID_APP_ID net.quillon.SkidLauncher)
install(TARGETS skid-launcher RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/linux/${SKID_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/linux/${SKID_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME skid-lan-ce-launcher)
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
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/package_check.cmake)
if(SKID_VERSION)
  set(CPACK_PACKAGE_VERSION ${SKID_VERSION})
else()
  set(CPACK_PACKAGE_VERSION 0.0.0~dev)
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Skid LAN CE developers <launcher@skid-lan-ce.invalid>")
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
