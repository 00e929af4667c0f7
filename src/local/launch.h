// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Starting the game, directly or through Steam, and telling whether it runs.
// The launcher neither waits for the game nor watches it.
#include <string>
#include <vector>

#include "base/error.h"

namespace skid::local {

// Starts the game in the folder in use with the game's own options
// ("--launch-code" CODE, "--nickname" NAME, or none) and returns once the
// process exists. A Steam copy goes through steam.exe in its Steam root, else
// through the system's own Steam client (Linux), else directly; a Windows
// program runs through Wine on Linux (platform::startDetached).
Error StartGame(const std::vector<std::string>& args);

// True while any process named Skid.exe (any letter case) runs, wherever it
// lies; false when the process list can't be read.
bool GameRunning();

}  // namespace skid::local
