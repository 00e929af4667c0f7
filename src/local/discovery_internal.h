// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The places GameDir looks in: only the local module and its tests include
// this.
#include <string>
#include <vector>

#include "local/discovery.h"

namespace skid::local {

// Folders of uninstall entries named "Skid" (any letter case) that hold the
// game, cleaned; one install may be listed more than once.
std::vector<std::string> registeredGames();

// Every folder found, Steam's first, none named twice.
std::vector<std::string> gameDirs();

}  // namespace skid::local
