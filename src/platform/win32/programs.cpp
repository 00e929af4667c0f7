// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/programs.h"

namespace skid::platform {

// steam.exe in the Steam root is the only Steam client on Windows, and the
// registry names every root.
std::string steamClient() { return {}; }
std::vector<SteamPlace> packagedSteamRoots() { return {}; }
std::string flatpakProgram() { return {}; }
std::string urlOpener() { return {}; }

}  // namespace skid::platform
