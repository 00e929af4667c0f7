// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The command StartGame runs: only the local module and its tests include
// this.
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "local/launch.h"
#include "local/steam_internal.h"

namespace skid::local {

// A process to start: program, its arguments, and the working folder (empty:
// the launcher's own).
struct Command {
  std::string program;
  std::vector<std::string> args;
  std::string dir;
  bool operator==(const Command&) const = default;
};

// Through steam.exe with "-applaunch" and the app id when steamRoot is set,
// else Skid.exe in gameDir with gameDir as working folder; args follow.
Command gameCommand(const std::string& gameDir, const std::string& steamRoot, const std::vector<std::string>& args);

// A start through Steam: the command, and for the log the Steam and the way
// it takes the request (the program and its leading arguments, never the
// game's own options, which may hold a launch code).
struct SteamStart {
  Command command;
  std::string way;
};

// How the Steam that keeps root starts the game with args:
//   native    steam.exe in the root, else the system's Steam client
//             (`steam`, Linux), each with "-applaunch" and the app id;
//   Flatpak   flatpak run com.valvesoftware.Steam -applaunch <id> args;
//   Snap      the steam: URL of steamURL through the desktop's opener, as
//             is a Flatpak root when no flatpak program is here.
// Nothing when none of these is here: Steam was removed while its library
// stayed behind.
std::optional<SteamStart> steamStart(const SteamRoot& root, const std::vector<std::string>& args);

// "steam://rungameid/<app id>", then, when there are options, "//" and each
// option percent-encoded, joined by "%20". Steam splits the options again
// at the spaces, as it does those of "-applaunch".
std::string steamURL(const std::vector<std::string>& args);

}  // namespace skid::local
