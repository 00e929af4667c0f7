// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Steam's copies of the game: the Steam roots named in the registry, the
// library folders each root lists, and the game's folder in them. Nothing is
// cached and nothing fails: whatever can't be read leaves a result empty.
// Folders are UTF-8 text.
#include <string>
#include <vector>

namespace skid::local {

// The game's executable, whose presence marks a folder as holding the game.
inline constexpr const char* gameExe = "Skid.exe";

// The Steam root that owns gameDir, or empty.
std::string steamInstall(const std::string& gameDir);

}  // namespace skid::local
