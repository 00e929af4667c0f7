#pragma once
// Where Steam keeps its libraries and games, under steamInstall: only the
// local module and its tests include this.
#include <string>
#include <vector>

#include "local/steam.h"
#include "platform/platform.h"

namespace skid::local {

// The string value (plain or expandable, unexpanded), or empty on any failure.
std::string registryString(platform::RegistryRoot root, const std::string& keyPath,
                           const std::string& valueName);

// The Steam roots of the current user's and the machine's registry, cleaned,
// in a fixed order, without a folder named twice.
std::vector<std::string> steamRoots();

// The root first, then the other libraries of its libraryfolders.vdf as
// written there.
std::vector<std::string> steamLibraries(const std::string& root);

// The game's folder in the root's libraries, or empty.
std::string SteamGame(const std::string& root);

// The first root whose game folder is gameDir, or empty.
std::string steamRootOf(const std::vector<std::string>& roots, const std::string& gameDir);

// Lexically cleaned for the platform: native separators, repeated ones, "."
// and ".." resolved, no trailing separator (but a bare root keeps its own).
std::string cleanDir(const std::string& dir);

// True when dir joined with gameExe exists.
bool holdsGame(const std::string& dir);

}  // namespace skid::local
