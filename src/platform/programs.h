// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The desktop's programs the launcher hands work to.
//
//   steamClient()          the system's own Steam client (Linux)
//   packagedSteamRoots()   the Flatpak's and the Snap's Steam roots
//   flatpakProgram()       `flatpak` on the PATH
//   urlOpener()            `xdg-open` on the PATH
#include <string>
#include <vector>

namespace skid::platform {

// The system's own Steam client, which takes "-applaunch" requests when a
// Steam root holds no steam.exe: `steam` on the PATH on Linux. Empty on
// Windows, where steam.exe is the client, and where none is installed.
std::string steamClient();

// Which Steam keeps a root, and so how it takes a request to start a game:
// a native client (steam.exe, or `steam` on Linux), the Flatpak from
// Flathub, or the Snap.
enum class SteamKind { native, flatpak, snap };

struct SteamPlace {
  std::string dir;
  SteamKind kind = SteamKind::native;
  bool operator==(const SteamPlace&) const = default;
};

// The roots of Steam's desktop packages in the user's home, in this order:
// the Flatpak's (~/.var/app/com.valvesoftware.Steam/.local/share/Steam, then
// .../data/Steam of older installs), the Snap's
// (~/snap/steam/common/.local/share/Steam); each only when it holds a
// steamapps folder. None on Windows, where the registry names every root.
std::vector<SteamPlace> packagedSteamRoots();

// `flatpak` on the PATH; empty when there is none, and on Windows.
std::string flatpakProgram();

// The desktop's opener of addresses (`xdg-open` on the PATH), which hands a
// steam: URL to whichever Steam the desktop has; empty when there is none,
// and on Windows.
std::string urlOpener();

}  // namespace skid::platform
