// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What the build fixed: the launcher's version and the development switches.
#include <string>

namespace skid {

// "0.9.0", or empty when the build was given no version.
const std::string& version();
// True in a build configured with SKID_DEVELOPMENT_BUILD=ON, whatever its
// version.
bool devBuild();
// The environment variable's value in a development build when it is
// non-empty; otherwise the built-in value. Release builds never read it.
std::string devEnv(const char* name, const std::string& builtIn);

}  // namespace skid
