#pragma once
// Steam's copies of the game: the Steam roots named in the registry, the
// library folders each root lists, and the game's folder in them. Nothing is
// cached and nothing fails: whatever can't be read leaves a result empty.
// Folders are UTF-8 text.
#include <string>
#include <vector>

#include "platform/platform.h"

namespace skid::local {

// The game's executable, whose presence marks a folder as holding the game.
inline constexpr const char* gameExe = "Skid.exe";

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
// The Steam root that owns gameDir, or empty.
std::string steamInstall(const std::string& gameDir);

// Lexically cleaned for the platform: native separators, repeated ones, "."
// and ".." resolved, no trailing separator (but a bare root keeps its own).
std::string cleanDir(const std::string& dir);
// True when dir joined with gameExe exists.
bool holdsGame(const std::string& dir);
}  // namespace skid::local
