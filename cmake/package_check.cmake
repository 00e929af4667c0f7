# SPDX-FileCopyrightText: Skid LAN CE developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Read by cpack before it makes a package (CPACK_PROJECT_CONFIG_FILE): a
# package goes to players, so it must be a release build with a version and
# the publisher's release key (a keyless launcher trusts any feed).
# A development build honours the test and fake-world overrides, and a
# package without a version can't be told apart from any other. The package
# test packages the development build it tests, and says so with
#   cpack -D SKID_ALLOW_DEVELOPMENT_PACKAGE=ON ...
if(NOT SKID_ALLOW_DEVELOPMENT_PACKAGE)
  if(CPACK_SKID_DEVELOPMENT_BUILD)
    message(FATAL_ERROR "refusing to package a development build (SKID_DEVELOPMENT_BUILD=ON): "
                        "configure a release build, or pass -D SKID_ALLOW_DEVELOPMENT_PACKAGE=ON to cpack for a test")
  endif()
  if(CPACK_SKID_RELEASE_PUBLIC_KEY STREQUAL "")
    message(FATAL_ERROR "refusing to package a build without the release key: configure with "
                        "-DSKID_RELEASE_PUBLIC_KEY=<minisign public key>, "
                        "or pass -D SKID_ALLOW_DEVELOPMENT_PACKAGE=ON to cpack for a test")
  endif()
  if(CPACK_SKID_VERSION STREQUAL "")
    message(FATAL_ERROR "refusing to package a build without a version: configure with -DSKID_VERSION=<version>, "
                        "or pass -D SKID_ALLOW_DEVELOPMENT_PACKAGE=ON to cpack for a test")
  endif()
endif()
