// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Where Steam keeps its libraries and games, under steamInstall: only the
// local module and its tests include this.
#include <string>
#include <vector>

#include "local/steam.h"
#include "platform/registry.h"
#include "platform/programs.h"

namespace skid::local {

// The string value (plain or expandable, unexpanded), or empty on any failure.
std::string registryString(platform::RegistryRoot root, const std::string& keyPath,
                           const std::string& valueName);

// A Steam root and which Steam keeps it (how that Steam starts a game).
using SteamRoot = platform::SteamPlace;

// The Steam roots of the current user's and the machine's registry (native
// clients), then those of Steam's desktop packages (Linux), cleaned, in a
// fixed order, without a folder named twice.
std::vector<SteamRoot> steamRootList();

// The folders of steamRootList.
std::vector<std::string> steamRoots();

// The root first, then the other libraries of its libraryfolders.vdf as
// written there: today's blocks with a "path", and the older layout's
// numbers mapping straight to a path, one folder listed once.
std::vector<std::string> steamLibraries(const std::string& root);

// The game's folder in the root's libraries, or empty.
std::string SteamGame(const std::string& root);

// The first root whose game folder is gameDir, or empty.
std::string steamRootOf(const std::vector<std::string>& roots, const std::string& gameDir);

// The root of steamRootList that owns gameDir; an empty dir when none does.
SteamRoot steamOwner(const std::string& gameDir);

// Lexically cleaned for the platform: native separators, repeated ones, "."
// and ".." resolved, no trailing separator (but a bare root keeps its own).
std::string cleanDir(const std::string& dir);

// True when dir joined with gameExe exists.
bool holdsGame(const std::string& dir);

}  // namespace skid::local
