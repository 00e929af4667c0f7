#pragma once
// Where the game is: Steam's copies, the copies in the Windows list of
// installed programs, and the folder in use. Nothing is cached and nothing
// fails; an empty result means nothing was found. Folders are UTF-8 text.
#include <string>
#include <vector>

namespace skid::local {

// Folders of uninstall entries named "Skid" (any letter case) that hold the
// game, cleaned; one install may be listed more than once.
std::vector<std::string> registeredGames();
// Every folder found, Steam's first, none named twice.
std::vector<std::string> gameDirs();
// The "GameDir" setting as written when it holds the game, else the first
// found folder, else empty.
std::string GameDir();

}  // namespace skid::local
