// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Where the game is: Steam's copies, the copies in the Windows list of
// installed programs, and the folder in use. Nothing is cached and nothing
// fails; an empty result means nothing was found. Folders are UTF-8 text.
#include <string>
#include <vector>

namespace skid::local {

// The "GameDir" setting as written when it holds the game, else the first
// found folder, else empty.
std::string GameDir();

}  // namespace skid::local
